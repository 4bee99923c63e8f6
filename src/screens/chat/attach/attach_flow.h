#pragma once

#include "features/chat/data/picked_media.h"
#include "features/media/domain/media_kind.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ChatController;
class ProviderContainer;

/// The chat screen's paste-and-attach flow: the attach menu's entries (each a picker and a
/// send), media pasted into the composer, and the preview sheet in between, whose caption
/// starts as the composer's draft. An empty caption is handed on as none, so the
/// controller sends the draft as the caption.
///
/// A picked or pasted file becomes `pending` and `previewRequested` asks the screen for the
/// sheet; `confirm(caption)` sends it through the conversation's controller (not awaited:
/// failures land in the controller's `lastError`), `cancel()` drops it.
class AttachFlow : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(qint64 conversationId READ conversationId WRITE setConversationId NOTIFY conversationIdChanged)
    Q_PROPERTY(QVariantList menuEntries READ menuEntries CONSTANT)
    Q_PROPERTY(bool hasPending READ hasPending NOTIFY pendingChanged)
    Q_PROPERTY(bool pendingIsImage READ pendingIsImage NOTIFY pendingChanged)
    Q_PROPERTY(QUrl pendingUrl READ pendingUrl NOTIFY pendingChanged)
    Q_PROPERTY(QString pendingName READ pendingName NOTIFY pendingChanged)
    Q_PROPERTY(QString pendingSize READ pendingSize NOTIFY pendingChanged)
    Q_PROPERTY(QString sheetTitle READ sheetTitle NOTIFY pendingChanged)
    Q_PROPERTY(QString initialCaption READ initialCaption NOTIFY pendingChanged)

public:
    /// How a confirmed file is sent.
    enum class SendAs {
        image,
        video,
        file,
    };
    /// One entry of the attach menu.
    struct MenuEntry {
        QString label;
        QString icon;
        MediaKind shownAs;
        SendAs sendAs;
    };

    explicit AttachFlow(QObject* parent = nullptr);
    ~AttachFlow() override;

    qint64 conversationId() const { return m_conversationId; }
    void setConversationId(qint64 id);
    QVariantList menuEntries() const;
    bool hasPending() const { return m_pending.has_value(); }
    bool pendingIsImage() const { return m_pending && m_pendingKind == MediaKind::image; }
    QUrl pendingUrl() const;
    QString pendingName() const;
    QString pendingSize() const;
    QString sheetTitle() const;
    QString initialCaption() const { return m_initialCaption; }

    /// Runs the picker of the menu entry `index` and, when it gives a file, asks for the
    /// preview.
    Q_INVOKABLE void attach(int index);
    /// Sends the pending file with the caption (trimmed; empty: none, the draft is used).
    Q_INVOKABLE void confirm(const QString& caption);
    /// Drops the pending file, and closes the camera's page if a pick of the flow opened it.
    Q_INVOKABLE void cancel();

    void classBegin() override {}
    void componentComplete() override;

    /// For tests: the controller to use instead of the container's.
    void setController(std::shared_ptr<ChatController> controller);

    /// The attach menu, in its order.
    static const QList<MenuEntry>& entries();
    /// What a confirmed caption becomes: trimmed, and none when nothing is left.
    static std::optional<QString> captionToSend(const QString& caption);
    /// How a pasted file of this kind is sent.
    static SendAs sendAsForPaste(MediaKind kind);
    /// The sheet's title for a kind.
    static QString titleFor(MediaKind kind);
    /// The size line of the preview ("" for none).
    static QString sizeText(qint64 bytes);

signals:
    void conversationIdChanged();
    void pendingChanged();
    /// A file waits for its preview sheet.
    void previewRequested();

private:
    void connectController();
    void offer(const PickedMedia& media, MediaKind kind, SendAs sendAs);
    QCoro::Task<> runAttach(int index);

    qint64 m_conversationId = 0;
    bool m_complete = false;
    bool m_controllerInjected = false;
    QPointer<ProviderContainer> m_container;
    std::shared_ptr<ChatController> m_controller;
    QMetaObject::Connection m_pasteConnection;
    std::optional<PickedMedia> m_pending;
    MediaKind m_pendingKind = MediaKind::file;
    SendAs m_pendingSendAs = SendAs::file;
    QString m_initialCaption;
    int m_generation = 0;
};
