#pragma once

#include "bubble_footer.h"
#include "bubble_look.h"
#include "features/chat/domain/message.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

/// What `MessageBubble` draws around a body, worked out from the message's fields (named as
/// the timeline model's roles) and the bubble's place: colours and corners, margins, the
/// forwarded label, the sender line, the footer with its delivery label, and the keys.
///
/// Made by QML, it takes the theme of its engine (the `AppTheme` singleton) as it starts, so
/// a body's bindings that ask for the bubble's colours before QML has set the frame's own
/// inputs already read the theme's look, and follows the theme's changes. The theme inputs
/// give another theme by hand (a frame made without an engine).
class BubbleFrame : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    // The message.
    Q_PROPERTY(QVariant messageId READ messageId WRITE setMessageId NOTIFY messageIdChanged)
    Q_PROPERTY(QString sender READ sender WRITE setSender NOTIFY inputChanged)
    Q_PROPERTY(QString msgType READ msgType WRITE setMsgType NOTIFY inputChanged)
    Q_PROPERTY(QDateTime timestamp READ timestamp WRITE setTimestamp NOTIFY inputChanged)
    Q_PROPERTY(QString status READ status WRITE setStatus NOTIFY inputChanged)
    Q_PROPERTY(bool isRead READ isRead WRITE setIsRead NOTIFY inputChanged)
    Q_PROPERTY(bool audioPlayed READ audioPlayed WRITE setAudioPlayed NOTIFY inputChanged)
    Q_PROPERTY(bool isFavorite READ isFavorite WRITE setIsFavorite NOTIFY inputChanged)
    Q_PROPERTY(QVariant editedFromId READ editedFromId WRITE setEditedFromId NOTIFY inputChanged)
    Q_PROPERTY(QString forwardedFrom READ forwardedFrom WRITE setForwardedFrom NOTIFY inputChanged)
    Q_PROPERTY(QString forwardedFromDisplayName READ forwardedFromDisplayName WRITE setForwardedFromDisplayName NOTIFY inputChanged)
    Q_PROPERTY(QString clientNonce READ clientNonce WRITE setClientNonce NOTIFY inputChanged)
    // The bubble's place and theme.
    Q_PROPERTY(bool isMine READ isMine WRITE setIsMine NOTIFY isMineChanged)
    Q_PROPERTY(bool startsRun READ startsRun WRITE setStartsRun NOTIFY inputChanged)
    Q_PROPERTY(QString senderName READ senderName WRITE setSenderName NOTIFY inputChanged)
    Q_PROPERTY(bool canRetry READ canRetry WRITE setCanRetry NOTIFY inputChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY inputChanged)
    Q_PROPERTY(QColor surfaceContainerHighest READ surfaceContainerHighest WRITE setSurfaceContainerHighest NOTIFY inputChanged)
    Q_PROPERTY(QColor onSurface READ onSurface WRITE setOnSurface NOTIFY inputChanged)
    Q_PROPERTY(QColor primary READ primary WRITE setPrimary NOTIFY inputChanged)

    // What follows from them.
    Q_PROPERTY(QColor fill READ fill NOTIFY lookChanged)
    Q_PROPERTY(QColor foreground READ foreground NOTIFY lookChanged)
    /// The foreground at 70 % (time, star, forwarded label) and at 60 % (edited mark, menu arrow).
    Q_PROPERTY(QColor softForeground READ softForeground NOTIFY lookChanged)
    Q_PROPERTY(QColor faintForeground READ faintForeground NOTIFY lookChanged)
    Q_PROPERTY(QColor borderColor READ borderColor NOTIFY lookChanged)
    Q_PROPERTY(qreal borderWidth READ borderWidth NOTIFY lookChanged)
    Q_PROPERTY(QColor shadowColor READ shadowColor NOTIFY lookChanged)
    Q_PROPERTY(QColor highlightColor READ highlightColor NOTIFY lookChanged)
    Q_PROPERTY(QColor selectedColor READ selectedColor NOTIFY lookChanged)
    Q_PROPERTY(qreal shadowOffsetY READ shadowOffsetY NOTIFY lookChanged)
    Q_PROPERTY(qreal shadowBlur READ shadowBlur NOTIFY lookChanged)
    Q_PROPERTY(qreal radiusTopLeft READ radiusTopLeft NOTIFY lookChanged)
    Q_PROPERTY(qreal radiusTopRight READ radiusTopRight NOTIFY lookChanged)
    Q_PROPERTY(qreal radiusBottomRight READ radiusBottomRight NOTIFY lookChanged)
    Q_PROPERTY(qreal radiusBottomLeft READ radiusBottomLeft NOTIFY lookChanged)
    Q_PROPERTY(qreal marginLeft READ marginLeft NOTIFY lookChanged)
    Q_PROPERTY(qreal marginTop READ marginTop NOTIFY lookChanged)
    Q_PROPERTY(qreal marginRight READ marginRight NOTIFY lookChanged)
    Q_PROPERTY(qreal marginBottom READ marginBottom NOTIFY lookChanged)
    Q_PROPERTY(qreal paddingLeft READ paddingLeft CONSTANT)
    Q_PROPERTY(qreal paddingTop READ paddingTop CONSTANT)
    Q_PROPERTY(qreal paddingRight READ paddingRight CONSTANT)
    Q_PROPERTY(qreal paddingBottom READ paddingBottom CONSTANT)
    Q_PROPERTY(qreal maxWidth READ maxWidth CONSTANT)
    Q_PROPERTY(bool showForwarded READ showForwarded NOTIFY changed)
    Q_PROPERTY(QString forwardedFirstLine READ forwardedFirstLine NOTIFY changed)
    Q_PROPERTY(QString forwardedGroupLine READ forwardedGroupLine NOTIFY changed)
    Q_PROPERTY(bool showSender READ showSender NOTIFY changed)
    Q_PROPERTY(QString senderText READ senderText NOTIFY changed)
    Q_PROPERTY(QString avatarName READ avatarName NOTIFY changed)
    /// The sender's picture on the server, for other people's messages; "" for own ones and
    /// for system lines.
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    Q_PROPERTY(bool showStar READ showStar NOTIFY changed)
    Q_PROPERTY(bool showEdited READ showEdited NOTIFY changed)
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed)
    Q_PROPERTY(bool showDelivery READ showDelivery NOTIFY changed)
    Q_PROPERTY(bool showRetry READ showRetry NOTIFY changed)
    Q_PROPERTY(QString tickStatus READ tickStatus NOTIFY changed)
    Q_PROPERTY(QString messageKey READ messageKey NOTIFY changed)
    Q_PROPERTY(QString swipeKey READ swipeKey NOTIFY changed)

public:
    explicit BubbleFrame(QObject* parent = nullptr);

    QVariant messageId() const;
    void setMessageId(const QVariant& id);
    QString sender() const { return m_message.sender; }
    void setSender(const QString& sender);
    QString msgType() const;
    void setMsgType(const QString& type);
    QDateTime timestamp() const { return m_message.timestamp; }
    void setTimestamp(const QDateTime& timestamp);
    QString status() const;
    void setStatus(const QString& status);
    bool isRead() const { return m_message.isRead; }
    void setIsRead(bool read);
    bool audioPlayed() const { return m_message.audioPlayed; }
    void setAudioPlayed(bool played);
    bool isFavorite() const { return m_message.isFavorite; }
    void setIsFavorite(bool favorite);
    QVariant editedFromId() const;
    void setEditedFromId(const QVariant& id);
    QString forwardedFrom() const { return m_message.forwardedFrom.value_or(QString()); }
    void setForwardedFrom(const QString& origin);
    QString forwardedFromDisplayName() const { return m_message.forwardedFromDisplayName.value_or(QString()); }
    void setForwardedFromDisplayName(const QString& name);
    QString clientNonce() const { return m_message.clientNonce; }
    void setClientNonce(const QString& nonce);
    bool isMine() const { return m_isMine; }
    void setIsMine(bool mine);
    bool startsRun() const { return m_startsRun; }
    void setStartsRun(bool starts);
    QString senderName() const { return m_senderName; }
    void setSenderName(const QString& name);
    bool canRetry() const { return m_canRetry; }
    void setCanRetry(bool can);
    bool dark() const { return m_theme.dark; }
    void setDark(bool dark);
    QColor surfaceContainerHighest() const { return m_theme.surfaceContainerHighest; }
    void setSurfaceContainerHighest(const QColor& colour);
    QColor onSurface() const { return m_theme.onSurface; }
    void setOnSurface(const QColor& colour);
    QColor primary() const { return m_primary; }
    void setPrimary(const QColor& colour);

    void classBegin() override;
    void componentComplete() override {}

    /// The message as the frame reads it (the fields it was given).
    const Message& message() const { return m_message; }

    QColor fill() const { return look().look.fill; }
    QColor foreground() const { return look().look.foreground; }
    QColor softForeground() const { return look().softForeground; }
    QColor faintForeground() const { return look().faintForeground; }
    QColor borderColor() const { return look().look.border; }
    qreal borderWidth() const { return look().look.borderWidth; }
    QColor shadowColor() const { return look().look.shadow; }
    QColor highlightColor() const;
    QColor selectedColor() const;
    qreal shadowOffsetY() const { return look().look.shadowOffsetY; }
    qreal shadowBlur() const { return look().look.shadowBlur; }
    qreal radiusTopLeft() const { return look().look.corners.topLeft; }
    qreal radiusTopRight() const { return look().look.corners.topRight; }
    qreal radiusBottomRight() const { return look().look.corners.bottomRight; }
    qreal radiusBottomLeft() const { return look().look.corners.bottomLeft; }
    qreal marginLeft() const { return look().look.margins.left(); }
    qreal marginTop() const { return look().look.margins.top(); }
    qreal marginRight() const { return look().look.margins.right(); }
    qreal marginBottom() const { return look().look.margins.bottom(); }
    // Constant: reading them asks to hear of no change.
    qreal paddingLeft() const { return worked().look.padding.left(); }
    qreal paddingTop() const { return worked().look.padding.top(); }
    qreal paddingRight() const { return worked().look.padding.right(); }
    qreal paddingBottom() const { return worked().look.padding.bottom(); }
    qreal maxWidth() const { return worked().look.maxWidth; }
    bool showForwarded() const { return !shown().forwardedFirstLine.isEmpty(); }
    QString forwardedFirstLine() const { return shown().forwardedFirstLine; }
    QString forwardedGroupLine() const { return shown().forwardedGroupLine; }
    bool showSender() const { return !shown().senderText.isEmpty(); }
    QString senderText() const { return shown().senderText; }
    QString avatarName() const { return shown().avatarName; }
    QString avatarUrl() const { return shown().avatarUrl; }
    bool showStar() const { return shown().footer.star; }
    bool showEdited() const { return shown().footer.edited; }
    QString timeText() const { return shown().footer.time; }
    bool showDelivery() const { return shown().footer.delivery != BubbleFooter::Delivery::none; }
    bool showRetry() const { return shown().footer.delivery == BubbleFooter::Delivery::retry; }
    /// The delivery label's status by name ("delivered"); empty when the bubble shows none.
    QString tickStatus() const;
    QString messageKey() const { return shown().messageKey; }
    QString swipeKey() const { return shown().swipeKey; }

signals:
    void inputChanged();
    void messageIdChanged();
    void isMineChanged();
    // The look (colours, corners, margins) follows the bubble's place and the theme; the
    // rest (labels, footer, keys) follows the message. Apart, setting a message field does
    // not make every binding on the look read it again.
    void lookChanged();
    void changed();

private slots:
    // The engine's theme changed: its colours become the theme inputs.
    void followTheme();

private:
    // What the inputs give, worked out when first read after a change: QML sets the inputs
    // one by one while it makes a bubble, and the bubble's bindings read the results once.
    struct Shown {
        BubbleLook look;
        BubbleFooter footer;
        QColor softForeground;
        QColor faintForeground;
        QString forwardedFirstLine;
        QString forwardedGroupLine;
        QString senderText;
        QString avatarName;
        QString avatarUrl;
        QString messageKey;
        QString swipeKey;
    };
    const Shown& shown() const;
    const Shown& look() const;
    const Shown& worked() const;
    // An input changed: what was read of the results before is told to read again (the
    // look only when the input is one it follows).
    void inputWasSet(bool lookInput, bool contentInput);

    QPointer<QObject> m_appTheme;
    Message m_message;
    bool m_isMine = false;
    bool m_startsRun = true;
    QString m_senderName;
    bool m_canRetry = false;
    BubbleLook::Theme m_theme;
    QColor m_primary;

    mutable Shown m_shown;
    mutable bool m_stale = true;
    mutable bool m_read = false;
    mutable bool m_lookRead = false;
};
