// File names and addresses that the server or other users choose ("../", drive prefixes,
// control characters, other hosts): the local name of a file is always one plain path
// component inside its folder, and a message's media address never leaves https.

#include "fuzz_common.h"

#include "data/media/media_file_names.h"
#include "features/chat/domain/message.h"
#include "features/chat/domain/message_body_kind.h"
#include "features/chat/domain/message_media.h"

#include <QDir>
#include <QUrl>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startApp();
    if (size < 1)
        return 0;
    const uint8_t selector = data[0];
    const QString name = fuzz::text(data + 1, size - 1);

    // Local names.
    const QString local = MediaFileNames::safeLocalName(name);
    FUZZ_CHECK(MediaFileNames::isPlainFileName(local));
    const QString folder = QStringLiteral("/srv/kova/media");
    const QString joined = QDir::cleanPath(QDir(folder).filePath(local));
    if (!joined.startsWith(folder + QLatin1Char('/')) || joined.mid(folder.size() + 1).contains(QLatin1Char('/')))
        fuzz::fail("a local name leaves its folder", local);
    if (MediaFileNames::isPlainFileName(name))
        FUZZ_CHECK(local == name);
    const QString extension = MediaFileNames::cleanExtension(name);
    for (const QChar c : extension)
        FUZZ_CHECK((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')));
    FUZZ_CHECK(MediaFileNames::isPlainFileName(MediaFileNames::attachmentFileName(selector, name)));
    FUZZ_CHECK(MediaFileNames::isPlainFileName(MediaFileNames::audioFileName(-selector, name)));

    // Addresses of a message that has no server id yet: only from its file name, and only
    // https (the base is https).
    Message message;
    message.id = (selector & 1) ? std::optional<qint64>(-5) : std::nullopt;
    message.conversationId = 7;
    message.sender = QStringLiteral("bruno");
    message.type = static_cast<MessageType>((selector >> 1) % 5);
    message.fileName = name;
    message.body = name;
    message.caption = name;
    const QUrl base(QStringLiteral("https://chat.kova.example/"));
    const auto checkAddress = [](const std::optional<QString>& address) {
        if (address && QUrl(*address).scheme() != QLatin1String("https"))
            fuzz::fail("a media address that is not https", *address);
    };
    for (const auto kind : {MessageMedia::UploadKind::chatImages, MessageMedia::UploadKind::voice, MessageMedia::UploadKind::files})
        checkAddress(MessageMedia::absoluteUploadUrl(message, kind, base));
    checkAddress(MessageMedia::imageUrlForMessage(message, base));
    checkAddress(MessageMedia::inlineImageFileUrl(message, base));
    checkAddress(MessageMedia::videoThumbUrlForMessage(message, base));
    (void)MessageMedia::imageCaptionForMessage(message);
    (void)MessageMedia::fileCaptionForMessage(message);
    (void)MessageMedia::looksLikeFileName(name);
    message.fileMime = name;
    (void)chooseMessageBodyKind(message);
    return 0;
}
