/*
 * Downloads a picture and puts its bytes on the clipboard. copyImage goes through fetching,
 * checking the content and writing, and a failure at a step ends it with a result that resultText
 * turns into a message for the user. Standard exceptions from the download and the write are
 * caught and logged, so callers tell those failures by the result.
 */
#include "features/viewers/data/image_clipboard_service.h"

#include "core/errors/http_error.h"
#include "core/logger/app_logger.h"
#include "data/http/api_client.h"
#include "features/viewers/domain/image_clipboard_kind.h"
#include "platform/media/clipboard.h"

#include <QMimeData>

ImageClipboardService::ImageClipboardService(std::shared_ptr<ApiClient> api, std::shared_ptr<Clipboard> clipboard)
    : m_api(std::move(api))
    , m_clipboard(std::move(clipboard))
{
}

QCoro::Task<CopyImageResult> ImageClipboardService::copyImage(QString url)
{
    // Both are copied before the first suspension, so the rest of the coroutine does not depend on
    // this object still existing.
    const std::shared_ptr<ApiClient> api = m_api;
    const std::shared_ptr<Clipboard> clipboard = m_clipboard;
    HttpResponse reply;
    try {
        auto fetching = api->get(url);
        reply = co_await fetching;
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("copyImage: falha ao baixar"), LoggedError(error));
        co_return CopyImageResult::falhaAoBaixar;
    }
    // An empty body counts as a failed download even with a success status, as there is nothing to
    // copy.
    if (!reply.isSuccess() || reply.body.isEmpty()) {
        appLog().w(QStringLiteral("copyImage: HTTP %1 em %2").arg(reply.statusCode).arg(url));
        co_return CopyImageResult::falhaAoBaixar;
    }
    // A reply that is not a picture (an error or sign-in page served with 200) never
    // reaches the clipboard as one.
    const std::optional<ImageClipboardKind> sniffed = sniffImageKind(reply.body);
    // The kind comes from the bytes; the declared content type is read just for the log.
    if (!sniffed) {
        const QByteArray declared = reply.headerValues("content-type").value(0);
        appLog().w(QStringLiteral("copyImage: resposta não é uma imagem (%1) em %2")
                       .arg(QString::fromLatin1(declared), url));
        co_return CopyImageResult::falhaAoBaixar;
    }
    try {
        auto data = std::make_unique<QMimeData>();
        // The type is named after the detected kind and the bytes go in as received, without
        // decoding or converting.
        data->setData(imageClipboardMime(*sniffed), reply.body);
        clipboard->setMimeData(std::move(data));
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("copyImage: falha ao escrever no clipboard"), LoggedError(error));
        co_return CopyImageResult::falhaAoCopiar;
    }
    co_return CopyImageResult::ok;
}

QString ImageClipboardService::resultText(CopyImageResult result)
{
    switch (result) {
    case CopyImageResult::ok:
        return QStringLiteral("Imagem copiada");
    case CopyImageResult::naoSuportado:
        return QStringLiteral("Copiar imagem não é suportado nesta plataforma");
    case CopyImageResult::falhaAoBaixar:
        return QStringLiteral("Não foi possível baixar a imagem");
    case CopyImageResult::falhaAoCopiar:
        return QStringLiteral("Não foi possível copiar a imagem");
    }
    // Reached only by a value outside the enumerators; the text is then null.
    return {};
}
