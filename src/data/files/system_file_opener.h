#pragma once

#include "platform/links/url_opener.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

/// The one way the client opens a local file with the system's default application (the
/// file body's download, the PDF and video viewers' "open with another application").
///
/// Programs, scripts, installers and shortcuts are never handed to the system, and nothing
/// here ever changes a file's permissions: such a file is judged by the attachment's name
/// and MIME type, by the name on disk, by its permission bits and by its first bytes, and
/// the answer is false, as when the system cannot open it, so the caller tells the user
/// where the file was saved.
class SystemFileOpener {
public:
    explicit SystemFileOpener(std::shared_ptr<UrlOpener> system);

    /// True when the system reports that it opened the file. False for a blank path, a
    /// program or script (see above), a failure of the system, or an error on the way
    /// (logged as "abrirArquivoNoSistema falhou (<path>): <error>").
    QCoro::Task<bool> abrirArquivoNoSistema(QString path, QString attachmentName = {}, QString mime = {});

private:
    std::shared_ptr<UrlOpener> m_system;
};
