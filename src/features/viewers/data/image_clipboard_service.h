#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

class ApiClient;
class Clipboard;

/// How copying a picture to the clipboard ended.
enum class CopyImageResult {
    ok,
    /// This platform has no clipboard for pictures (not produced here).
    naoSuportado,
    /// The picture could not be downloaded, or what came back is no picture.
    falhaAoBaixar,
    /// The clipboard refused the write.
    falhaAoCopiar,
};

/// Copies a server picture to the system clipboard: downloads it again with the session,
/// checks that the bytes are a picture, and puts them, unchanged, on the clipboard under the
/// picture's own MIME type (the type the bytes are, whatever the reply claims). Never throws;
/// failures are logged and answered.
class ImageClipboardService {
public:
    ImageClipboardService(std::shared_ptr<ApiClient> api, std::shared_ptr<Clipboard> clipboard);

    QCoro::Task<CopyImageResult> copyImage(QString url);

    /// The text a result shows in the viewer's snack bar.
    static QString resultText(CopyImageResult result);

private:
    std::shared_ptr<ApiClient> m_api;
    std::shared_ptr<Clipboard> m_clipboard;
};
