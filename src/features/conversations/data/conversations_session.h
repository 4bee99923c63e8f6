#pragma once

#include <QObject>
#include <QString>

/// The session as the sidebar data sees it. The sidebar repository lives as long as one
/// session state: `stateKey` tells states apart (equal states have equal keys, for
/// example the state's text form) and `username` is the signed-in user's name, empty
/// unless a user is signed in.
///
/// The provider of this object is where the session controller is plugged in: its
/// factory follows the controller's state and calls `setState` on every change.
class ConversationsSession : public QObject {
    Q_OBJECT
public:
    static inline const QString unknownState = QStringLiteral("SessionUnknown()");

    explicit ConversationsSession(QString stateKey = unknownState, QString username = {}, QObject* parent = nullptr);

    const QString& stateKey() const { return m_stateKey; }
    const QString& username() const { return m_username; }

    /// Emits `changed` when the key or the user name differs from the current ones.
    void setState(QString stateKey, QString username);

signals:
    void changed();

private:
    QString m_stateKey;
    QString m_username;
};
