#pragma once

#include "core/providers/provider_container.h"
#include "features/viewers/data/report_browser_file.h"

/// The report files written for the browser; they go with the container (at exit), and
/// earlier runs' files a day old go when it is first read.
extern const Provider<ReportBrowserFile> reportBrowserFileProvider;
