/*
 * Holds the session's key and user name and tells listeners when either changes.
 */
#include "features/conversations/data/conversations_session.h"

ConversationsSession::ConversationsSession(QString stateKey, QString username, QObject* parent)
    : QObject(parent)
    , m_stateKey(std::move(stateKey))
    , m_username(std::move(username))
{
}

void ConversationsSession::setState(QString stateKey, QString username)
{
    if (stateKey == m_stateKey && username == m_username)
        return;
    // Both are stored before the signal, so slots read a matching pair.
    m_stateKey = std::move(stateKey);
    m_username = std::move(username);
    emit changed();
}
