#pragma once

#include "bubble_footer.h"
#include "bubble_look.h"
#include "features/chat/domain/message.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

/// What `MessageBubble` draws around a body, worked out from the message's fields (named as
/// the timeline model's roles) and the bubble's place: colours and corners, margins, the
/// forwarded label, the sender line, the footer with its delivery label, and the keys.
class BubbleFrame : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    // The message.
    Q_PROPERTY(QVariant messageId READ messageId WRITE setMessageId NOTIFY inputChanged)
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
    Q_PROPERTY(bool isMine READ isMine WRITE setIsMine NOTIFY inputChanged)
    Q_PROPERTY(bool startsRun READ startsRun WRITE setStartsRun NOTIFY inputChanged)
    Q_PROPERTY(QString senderName READ senderName WRITE setSenderName NOTIFY inputChanged)
    Q_PROPERTY(bool canRetry READ canRetry WRITE setCanRetry NOTIFY inputChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY inputChanged)
    Q_PROPERTY(QColor surfaceContainerHighest READ surfaceContainerHighest WRITE setSurfaceContainerHighest NOTIFY inputChanged)
    Q_PROPERTY(QColor onSurface READ onSurface WRITE setOnSurface NOTIFY inputChanged)
    Q_PROPERTY(QColor primary READ primary WRITE setPrimary NOTIFY inputChanged)

    // What follows from them.
    Q_PROPERTY(QColor fill READ fill NOTIFY changed)
    Q_PROPERTY(QColor foreground READ foreground NOTIFY changed)
    Q_PROPERTY(QColor borderColor READ borderColor NOTIFY changed)
    Q_PROPERTY(qreal borderWidth READ borderWidth NOTIFY changed)
    Q_PROPERTY(QColor shadowColor READ shadowColor NOTIFY changed)
    Q_PROPERTY(QColor highlightColor READ highlightColor NOTIFY changed)
    Q_PROPERTY(QColor selectedColor READ selectedColor NOTIFY changed)
    Q_PROPERTY(qreal shadowOffsetY READ shadowOffsetY NOTIFY changed)
    Q_PROPERTY(qreal shadowBlur READ shadowBlur NOTIFY changed)
    Q_PROPERTY(qreal radiusTopLeft READ radiusTopLeft NOTIFY changed)
    Q_PROPERTY(qreal radiusTopRight READ radiusTopRight NOTIFY changed)
    Q_PROPERTY(qreal radiusBottomRight READ radiusBottomRight NOTIFY changed)
    Q_PROPERTY(qreal radiusBottomLeft READ radiusBottomLeft NOTIFY changed)
    Q_PROPERTY(qreal marginLeft READ marginLeft NOTIFY changed)
    Q_PROPERTY(qreal marginTop READ marginTop NOTIFY changed)
    Q_PROPERTY(qreal marginRight READ marginRight NOTIFY changed)
    Q_PROPERTY(qreal marginBottom READ marginBottom NOTIFY changed)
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
    /// The sender's picture on the server, for other people's messages; "" for own ones.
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

    /// The message as the frame reads it (the fields it was given).
    const Message& message() const { return m_message; }

    QColor fill() const { return m_look.fill; }
    QColor foreground() const { return m_look.foreground; }
    QColor borderColor() const { return m_look.border; }
    qreal borderWidth() const { return m_look.borderWidth; }
    QColor shadowColor() const { return m_look.shadow; }
    QColor highlightColor() const { return BubbleLook::highlightColour(m_primary, m_theme.dark); }
    QColor selectedColor() const { return BubbleLook::selectedColour(m_primary, m_theme.dark); }
    qreal shadowOffsetY() const { return m_look.shadowOffsetY; }
    qreal shadowBlur() const { return m_look.shadowBlur; }
    qreal radiusTopLeft() const { return m_look.corners.topLeft; }
    qreal radiusTopRight() const { return m_look.corners.topRight; }
    qreal radiusBottomRight() const { return m_look.corners.bottomRight; }
    qreal radiusBottomLeft() const { return m_look.corners.bottomLeft; }
    qreal marginLeft() const { return m_look.margins.left(); }
    qreal marginTop() const { return m_look.margins.top(); }
    qreal marginRight() const { return m_look.margins.right(); }
    qreal marginBottom() const { return m_look.margins.bottom(); }
    qreal paddingLeft() const { return m_look.padding.left(); }
    qreal paddingTop() const { return m_look.padding.top(); }
    qreal paddingRight() const { return m_look.padding.right(); }
    qreal paddingBottom() const { return m_look.padding.bottom(); }
    qreal maxWidth() const { return m_look.maxWidth; }
    bool showForwarded() const { return !m_forwardedFirstLine.isEmpty(); }
    QString forwardedFirstLine() const { return m_forwardedFirstLine; }
    QString forwardedGroupLine() const { return m_forwardedGroupLine; }
    bool showSender() const { return !m_senderText.isEmpty(); }
    QString senderText() const { return m_senderText; }
    QString avatarName() const { return m_avatarName; }
    QString avatarUrl() const { return m_avatarUrl; }
    bool showStar() const { return m_footer.star; }
    bool showEdited() const { return m_footer.edited; }
    QString timeText() const { return m_footer.time; }
    bool showDelivery() const { return m_footer.delivery != BubbleFooter::Delivery::none; }
    bool showRetry() const { return m_footer.delivery == BubbleFooter::Delivery::retry; }
    /// The delivery label's status by name ("delivered"); empty when the bubble shows none.
    QString tickStatus() const;
    QString messageKey() const { return m_messageKey; }
    QString swipeKey() const { return m_swipeKey; }

    void classBegin() override { m_building = true; }
    void componentComplete() override;

signals:
    void inputChanged();
    void changed();

private:
    void refresh();

    Message m_message;
    bool m_isMine = false;
    bool m_startsRun = true;
    QString m_senderName;
    bool m_canRetry = false;
    BubbleLook::Theme m_theme;
    QColor m_primary;
    bool m_building = false;

    BubbleLook m_look;
    BubbleFooter m_footer;
    QString m_forwardedFirstLine;
    QString m_forwardedGroupLine;
    QString m_senderText;
    QString m_avatarName;
    QString m_avatarUrl;
    QString m_messageKey;
    QString m_swipeKey;
};
