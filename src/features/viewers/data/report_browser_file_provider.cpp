/*
 * Creates the writer on its default folder and sweeps out old reports before handing it over.
 */
#include "features/viewers/data/report_browser_file_provider.h"

#include <QDateTime>

const Provider<ReportBrowserFile> reportBrowserFileProvider("reportBrowserFileProvider", [](Ref&) {
    auto file = std::make_shared<ReportBrowserFile>();
    file->removeStale(QDateTime::currentDateTime());
    return file;
});
