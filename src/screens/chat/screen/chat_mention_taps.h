#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <QCoro/QCoroTask>

class ProviderContainer;
class TimelineModel;

/// A mention tapped in a message of the history: nothing for the user's own name; for an
/// accepted contact, the message becomes the reply target of the direct conversation with
/// that user, which opens; anyone else is offered an invitation (`inviteAsked`), which
/// `inviteContact` sends once confirmed.
class ChatMentionTaps : public QObject {
    Q_OBJECT
public:
    explicit ChatMentionTaps(const TimelineModel& timeline, QObject* parent = nullptr);

    void attach(ProviderContainer* container, const QString& me);

    void tapMention(const QString& username, const QString& messageKey);
    /// Asks the server to add the user as a contact; then `inviteSent`, or the error text.
    void inviteContact(const QString& username);

signals:
    void inviteAsked(const QString& username);
    void inviteSent(const QString& username);
    void snackBar(const QString& text);
    void navigateRequested(const QString& location, const QVariant& extra, bool replace);

private:
    bool isAcceptedContact(const QString& username) const;
    QCoro::Task<> runInvite(QString username);

    const TimelineModel& m_timeline;
    QPointer<ProviderContainer> m_container;
    QString m_me;
};
