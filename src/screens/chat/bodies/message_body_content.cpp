/*
 * Works out from a message's raw fields what its bubble shows. A setter stores its value and runs
 * rebuild, which gathers the fields into a Message, derives the body kind, addresses, labels and
 * link card from it, and announces them together with one changed signal. Between classBegin and
 * componentComplete rebuild does nothing, so creation from QML takes a single pass once the
 * services are in place. Apart from this, the class opens a link preview's address and asks for
 * the viewer of an HTML report, telling the server first when the report is another user's.
 */
#include "screens/chat/bodies/message_body_content.h"

#include "core/async/detached.h"
#include "core/providers/qml_services.h"
#include "core/text/sanitize.h"
#include "data/http/server_base_url.h"
#include "data/links/link_opener.h"
#include "data/links/link_opener_provider.h"
#include "features/chat/data/messages_api_provider.h"
#include "features/chat/domain/attachment_kinds.h"
#include "features/chat/domain/message_media.h"
#include "features/link_preview/domain/link_preview_card_data.h"

#include <QJSValue>
#include <QJsonObject>

#include <QPointer>

#include <exception>

namespace {

// Undefined and null become none; an empty text is still a value and stays "".
std::optional<QString> bodyOptionalText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

// Zero and negative numbers pass, since this also reads the file size; whether an id is one the
// server holds is decided later by hasServerId. Text that is no number gives none.
std::optional<qint64> bodyOptionalNumber(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

// The report's opening told to the server; what it answers does not stop the viewer.
QCoro::Task<> reportHtmlOpened(std::shared_ptr<MessagesApi> api, qint64 id, QPointer<MessageBodyContent> self,
                               QString html, QString title)
{
    // Without a client the report to the server is left out and the viewer still opens.
    if (api) {
        try {
            auto reporting = api->markHtmlOpened(id);
            co_await reporting;
        } catch (const std::exception& error) {
            appLog().w(QStringLiteral("[corpo] abertura do relatório não registrada"), LoggedError(error));
        }
    }
    // The body may be gone after the wait. The html and title are copies from the moment of the
    // click, so a row that has since been given another message still opens the report that was
    // asked for.
    if (self)
        emit self->htmlReportRequested(html, title);
}

} // namespace

MessageBodyContent::MessageBodyContent(QObject* parent) : QObject(parent)
{
    // m_complete starts as true, so an object made in C++ has its values at once; for one made by
    // QML, classBegin then holds further passes back.
    rebuild();
}

MessageBodyContent::~MessageBodyContent() = default;

void MessageBodyContent::componentComplete()
{
    // Must be set before the rebuild at the end, which would otherwise return without doing
    // anything.
    m_complete = true;
    // The base of every media address is the one the HTTP client talks to.
    if (m_serverBase.isEmpty())
        m_serverBase = serverBaseUrl();
    ProviderContainer* container = QmlServices::container(this);
    // Each service is read in its own try, so a failure of one does not cost the other, and a
    // service set beforehand is kept.
    if (container && !m_api) {
        try {
            m_api = container->read(messagesApiProvider);
        } catch (const std::exception& error) {
            appLog().w(QStringLiteral("[corpo] sem cliente do servidor"), LoggedError(error));
        }
    }
    if (container && !m_opener) {
        try {
            m_opener = container->read(linkOpenerProvider);
        } catch (const std::exception& error) {
            appLog().w(QStringLiteral("[corpo] sem abertura de links"), LoggedError(error));
        }
    }
    rebuild();
}

void MessageBodyContent::setServerBase(const QUrl& base)
{
    m_serverBase = base;
    // The image, video and card addresses are built on the base, so they are worked out again.
    rebuild();
}

// An equal value is ignored and causes no signal. Otherwise inputChanged goes out before the pass,
// so what is derived from the fields is up to date only when changed follows. Every setter runs
// the whole pass because the results depend on several fields together.
#define KOVA_BODY_SETTER(setter, member, type)                                                                      \
    void MessageBodyContent::setter(type value)                                                                      \
    {                                                                                                                \
        if (member == value)                                                                                         \
            return;                                                                                                  \
        member = value;                                                                                              \
        emit inputChanged();                                                                                         \
        rebuild();                                                                                                   \
    }

KOVA_BODY_SETTER(setMessageId, m_messageId, const QVariant&)
KOVA_BODY_SETTER(setMsgType, m_msgType, const QString&)
KOVA_BODY_SETTER(setBody, m_body, const QString&)
KOVA_BODY_SETTER(setCaption, m_caption, const QVariant&)
KOVA_BODY_SETTER(setFileName, m_fileName, const QVariant&)
KOVA_BODY_SETTER(setFileMime, m_fileMime, const QVariant&)
KOVA_BODY_SETTER(setFileSize, m_fileSize, const QVariant&)
KOVA_BODY_SETTER(setLocalPath, m_localPath, const QVariant&)
KOVA_BODY_SETTER(setOutgoing, m_outgoing, bool)
KOVA_BODY_SETTER(setLinkPreview, m_linkPreview, const QVariant&)

#undef KOVA_BODY_SETTER

Message MessageBodyContent::message() const
{
    Message m;
    m.id = bodyOptionalNumber(m_messageId);
    m.type = messageTypeFromName(m_msgType);
    m.body = m_body;
    m.caption = bodyOptionalText(m_caption);
    m.fileName = bodyOptionalText(m_fileName);
    m.fileMime = bodyOptionalText(m_fileMime);
    m.fileSize = bodyOptionalNumber(m_fileSize);
    m.localPath = bodyOptionalText(m_localPath);
    // QML hands the role's map over as a map; none arrives undefined or null.
    const QVariantMap preview = m_linkPreview.metaType() == QMetaType::fromType<QJSValue>()
                                    ? m_linkPreview.value<QJSValue>().toVariant().toMap()
                                    : m_linkPreview.toMap();
    // An empty map counts as no preview and leaves the field unset.
    if (!preview.isEmpty())
        m.linkPreview = Message::parseLinkPreview(QJsonObject::fromVariantMap(preview));
    return m;
}

void MessageBodyContent::rebuild()
{
    if (!m_complete)
        return;
    const Message m = message();
    m_kind = chooseMessageBodyKind(m);
    m_hasServerId = MessageMedia::hasServerId(m);
    // Cleared on every pass, because only an image fills them below; a reused row would otherwise
    // keep the previous picture. At most one of the two addresses is then set, and the local file
    // comes first.
    m_imageUrl.clear();
    m_localImageUrl.clear();
    m_imageCaption.clear();
    if (m_kind == MessageBodyKind::image) {
        if (const std::optional<QString> local = MessageMedia::localPreviewFile(m)) {
            m_localImageUrl = QUrl::fromLocalFile(*local);
        } else if (m_hasServerId) {
            // Only a picture the server has is asked of it: one whose upload has not finished
            // shows its local file, or the plain picture icon. (A list that reuses a row sets
            // the new message's fields one at a time, in no fixed order: the row may hold the
            // new id and file name before it holds the local path.)
            m_imageUrl = (m.type == MessageType::file ? MessageMedia::inlineImageFileUrl(m, m_serverBase)
                                                      : MessageMedia::imageUrlForMessage(m, m_serverBase))
                             .value_or(QString());
        }
        // A picture can also arrive as a message of type file, and its caption then follows the
        // rules for files.
        const std::optional<QString> caption = m.type == MessageType::file ? MessageMedia::fileCaptionForMessage(m)
                                                                          : MessageMedia::imageCaptionForMessage(m);
        m_imageCaption = sanitizeForText(caption);
    }
    m_isPdf = AttachmentKinds::isPdfLike(m.fileName, m.fileMime);
    m_isHtml = AttachmentKinds::isHtmlAttachment(m.fileName, m.fileMime);
    m_isVideo = m_kind == MessageBodyKind::video;
    // The first match wins: a file that counts as both HTML and video gets "html".
    m_fileIcon = m_isPdf ? QStringLiteral("pdf")
               : m_isHtml ? QStringLiteral("html")
               : m_isVideo ? QStringLiteral("video")
                           : QStringLiteral("file");
    const QString name = sanitizeForText(m.fileName);
    // Tested after cleaning, so a name of which nothing is left also becomes "Arquivo".
    m_fileTitle = name.isEmpty() ? QStringLiteral("Arquivo") : name;
    m_sizeLabel = MessageMedia::fileSizeLabel(m.fileSize);
    m_videoThumbUrl = MessageMedia::videoThumbUrlForMessage(m, m_serverBase).value_or(QString());
    m_fileCaption = sanitizeForText(MessageMedia::fileCaptionForMessage(m));
    const QString title = m.caption.value_or(QString()).trimmed();
    // Decided on the trimmed caption: " Vendas " gives the title "Vendas", while a caption of
    // spaces alone counts as none and gives "Relatório".
    m_htmlHasCaption = !title.isEmpty();
    m_htmlTitle = m_htmlHasCaption ? sanitizeForText(title) : QStringLiteral("Relatório");
    // Only a text body carries the card, and only a preview with something to show.
    m_linkPreviewCard.clear();
    if (m_kind == MessageBodyKind::text && m.linkPreview && m.linkPreview->hasContent()) {
        m_linkPreviewCard = linkPreviewCardData(*m.linkPreview, m_serverBase.toString());
        // These three are drawn as text and so are cleaned; the card's addresses stay as they are,
        // since changing them could break them.
        for (const char* key : {"siteName", "title", "description"})
            m_linkPreviewCard[QLatin1String(key)] = sanitizeForText(m_linkPreviewCard.value(QLatin1String(key)).toString());
    }
    // Sent after every pass, even when the results are the same as before.
    emit changed();
}

QString MessageBodyContent::openLinkPreview(const QString& url)
{
    // A blank address is not tried and gives no error text.
    if (url.trimmed().isEmpty())
        return {};
    const std::optional<QString> failure = m_opener ? m_opener->open(url.trimmed()) : std::optional<QString>(LinkOpener::failureText());
    return failure.value_or(QString());
}

void MessageBodyContent::openHtmlReport()
{
    const Message m = message();
    const QString html = m.body;
    // The viewer gets the caption as it was set, or "" without one, and not the label kept in
    // m_htmlTitle.
    const QString title = m.caption.value_or(QString());
    // The user's own report, or one without a server id, has no opening to register. This test
    // also ensures that the id used below has a value.
    if (!MessageMedia::hasServerId(m) || m_outgoing) {
        emit htmlReportRequested(html, title);
        return;
    }
    // Runs on after this method returns, which is why it gets the body only as a weak pointer.
    detached(reportHtmlOpened(m_api, *m.id, QPointer<MessageBodyContent>(this), html, title),
             QStringLiteral("[corpo] abrir relatório"));
}
