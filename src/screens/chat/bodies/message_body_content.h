#pragma once

#include "features/chat/domain/message.h"
#include "features/chat/domain/message_body_kind.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>

class LinkOpener;
class MessagesApi;

/// What `MessageBody` shows for one message: the body kind chosen in C++ (the key of the
/// QML body table) and the addresses, captions and labels of that body. Its inputs mirror
/// the timeline model's roles (an absent value is `undefined`); it reads the server's base
/// address and the messages API from the container when QML completes it.
///
/// `openHtmlReport()` reports the opening of another user's report to the server (its
/// failure is ignored) and then asks for the viewer with `htmlReportRequested`.
class MessageBodyContent : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(QVariant messageId READ messageId WRITE setMessageId NOTIFY inputChanged)
    Q_PROPERTY(QString msgType READ msgType WRITE setMsgType NOTIFY inputChanged)
    Q_PROPERTY(QString body READ body WRITE setBody NOTIFY inputChanged)
    Q_PROPERTY(QVariant caption READ caption WRITE setCaption NOTIFY inputChanged)
    Q_PROPERTY(QVariant fileName READ fileName WRITE setFileName NOTIFY inputChanged)
    Q_PROPERTY(QVariant fileMime READ fileMime WRITE setFileMime NOTIFY inputChanged)
    Q_PROPERTY(QVariant fileSize READ fileSize WRITE setFileSize NOTIFY inputChanged)
    Q_PROPERTY(QVariant localPath READ localPath WRITE setLocalPath NOTIFY inputChanged)
    Q_PROPERTY(bool outgoing READ outgoing WRITE setOutgoing NOTIFY inputChanged)
    /// The timeline's map of the preview; undefined or null for none.
    Q_PROPERTY(QVariant linkPreview READ linkPreview WRITE setLinkPreview NOTIFY inputChanged)

    Q_PROPERTY(QString kind READ kind NOTIFY changed)
    Q_PROPERTY(bool hasServerId READ hasServerId NOTIFY changed)
    Q_PROPERTY(QString imageUrl READ imageUrl NOTIFY changed)
    Q_PROPERTY(QUrl localImageUrl READ localImageUrl NOTIFY changed)
    Q_PROPERTY(QString imageCaption READ imageCaption NOTIFY changed)
    Q_PROPERTY(QString fileTitle READ fileTitle NOTIFY changed)
    Q_PROPERTY(QString sizeLabel READ sizeLabel NOTIFY changed)
    Q_PROPERTY(QString fileIcon READ fileIcon NOTIFY changed)
    Q_PROPERTY(bool isPdf READ isPdf NOTIFY changed)
    Q_PROPERTY(bool isHtml READ isHtml NOTIFY changed)
    Q_PROPERTY(bool isVideo READ isVideo NOTIFY changed)
    Q_PROPERTY(QString videoThumbUrl READ videoThumbUrl NOTIFY changed)
    Q_PROPERTY(QString fileCaption READ fileCaption NOTIFY changed)
    Q_PROPERTY(QString htmlTitle READ htmlTitle NOTIFY changed)
    Q_PROPERTY(bool htmlHasCaption READ htmlHasCaption NOTIFY changed)
    Q_PROPERTY(QVariantMap linkPreviewCard READ linkPreviewCard NOTIFY changed)
    Q_PROPERTY(bool hasLinkPreview READ hasLinkPreview NOTIFY changed)

public:
    explicit MessageBodyContent(QObject* parent = nullptr);
    ~MessageBodyContent() override;

    /// The base of media addresses (QML-created contents read the HTTP client's).
    void setServerBase(const QUrl& base);
    void setMessagesApi(std::shared_ptr<MessagesApi> api) { m_api = std::move(api); }
    void setLinkOpener(std::shared_ptr<LinkOpener> opener) { m_opener = std::move(opener); }

    QVariant messageId() const { return m_messageId; }
    void setMessageId(const QVariant& id);
    QString msgType() const { return m_msgType; }
    void setMsgType(const QString& type);
    QString body() const { return m_body; }
    void setBody(const QString& body);
    QVariant caption() const { return m_caption; }
    void setCaption(const QVariant& caption);
    QVariant fileName() const { return m_fileName; }
    void setFileName(const QVariant& name);
    QVariant fileMime() const { return m_fileMime; }
    void setFileMime(const QVariant& mime);
    QVariant fileSize() const { return m_fileSize; }
    void setFileSize(const QVariant& size);
    QVariant localPath() const { return m_localPath; }
    void setLocalPath(const QVariant& path);
    bool outgoing() const { return m_outgoing; }
    void setOutgoing(bool outgoing);
    QVariant linkPreview() const { return m_linkPreview; }
    void setLinkPreview(const QVariant& preview);

    QString kind() const { return messageBodyKindName(m_kind); }
    bool hasServerId() const { return m_hasServerId; }
    QString imageUrl() const { return m_imageUrl; }
    QUrl localImageUrl() const { return m_localImageUrl; }
    QString imageCaption() const { return m_imageCaption; }
    QString fileTitle() const { return m_fileTitle; }
    QString sizeLabel() const { return m_sizeLabel; }
    QString fileIcon() const { return m_fileIcon; }
    bool isPdf() const { return m_isPdf; }
    bool isHtml() const { return m_isHtml; }
    bool isVideo() const { return m_isVideo; }
    QString videoThumbUrl() const { return m_videoThumbUrl; }
    QString fileCaption() const { return m_fileCaption; }
    QString htmlTitle() const { return m_htmlTitle; }
    bool htmlHasCaption() const { return m_htmlHasCaption; }
    /// The card of the preview the server attached to a text message (the preview card's
    /// data: "url", "siteName", "title", "description", "imageUrl", "hasContent"); empty
    /// for other kinds and for a message without a preview.
    QVariantMap linkPreviewCard() const { return m_linkPreviewCard; }
    /// Whether there is such a card to draw.
    bool hasLinkPreview() const { return !m_linkPreviewCard.isEmpty(); }

    /// The message as the inputs describe it.
    Message message() const;

    /// Opens the HTML report: reports the opening first when the report is another user's
    /// and the server holds it, then emits htmlReportRequested.
    Q_INVOKABLE void openHtmlReport();

    /// Opens a link preview's address with the system; answers the text to show when it
    /// could not be opened, "" when it opened.
    Q_INVOKABLE QString openLinkPreview(const QString& url);

    // While QML sets the inputs one by one nothing is worked out; componentComplete does it once.
    void classBegin() override { m_complete = false; }
    void componentComplete() override;

signals:
    void inputChanged();
    void changed();
    void htmlReportRequested(const QString& html, const QString& title);

private:
    void rebuild();

    QUrl m_serverBase;
    std::shared_ptr<MessagesApi> m_api;
    std::shared_ptr<LinkOpener> m_opener;
    bool m_complete = true;

    QVariant m_messageId;
    QString m_msgType = QStringLiteral("text");
    QString m_body;
    QVariant m_caption;
    QVariant m_fileName;
    QVariant m_fileMime;
    QVariant m_fileSize;
    QVariant m_localPath;
    bool m_outgoing = false;
    QVariant m_linkPreview;

    MessageBodyKind m_kind = MessageBodyKind::text;
    bool m_hasServerId = false;
    QString m_imageUrl;
    QUrl m_localImageUrl;
    QString m_imageCaption;
    QString m_fileTitle;
    QString m_sizeLabel;
    QString m_fileIcon;
    bool m_isPdf = false;
    bool m_isHtml = false;
    bool m_isVideo = false;
    QString m_videoThumbUrl;
    QString m_fileCaption;
    QString m_htmlTitle;
    bool m_htmlHasCaption = false;
    QVariantMap m_linkPreviewCard;
};
