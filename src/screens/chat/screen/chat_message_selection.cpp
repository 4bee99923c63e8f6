/*
 * Keeps the chosen ids in a list beside a mode flag and announces changes to both through one
 * signal. Ids come and go as double, and zero or less is not added.
 */
#include "screens/chat/screen/chat_message_selection.h"

#include "screens/chat/bubble_keys.h"
#include "screens/chat/screen/chat_screen_rules.h"

ChatMessageSelection::ChatMessageSelection(QObject* parent)
    : QObject(parent)
{
}

QVariantList ChatMessageSelection::selectedIds() const
{
    QVariantList ids;
    for (qint64 id : m_selectedIds)
        ids.append(double(id));
    return ids;
}

QString ChatMessageSelection::selectionTitle() const
{
    return ChatScreenRules::selectionTitle(selectedCount());
}

QStringList ChatMessageSelection::selectedKeys() const
{
    QStringList keys;
    for (qint64 id : m_selectedIds)
        keys.append(BubbleKeys::keyOfServerId(id));
    return keys;
}

void ChatMessageSelection::enterSelection(double messageId)
{
    m_selectionMode = true;
    m_selectedIds.clear();
    if (qint64(messageId) > 0)
        m_selectedIds.append(qint64(messageId));
    emit selectionChanged();
}

void ChatMessageSelection::selectKey(const QString& key)
{
    // A key without a server id becomes 0, so the mode turns on with nothing selected.
    enterSelection(double(BubbleKeys::serverIdOfKey(key).value_or(0)));
}

void ChatMessageSelection::toggleSelected(double messageIdNumber)
{
    const qint64 id = qint64(messageIdNumber);
    if (id <= 0)
        return;
    // Removing is tried first, so one call does either: from 5, 9, toggling 5 leaves 9, and
    // toggling it again gives 9, 5. The mode stays on even when the list empties.
    if (!m_selectedIds.removeOne(id))
        m_selectedIds.append(id);
    emit selectionChanged();
}

void ChatMessageSelection::exitSelection()
{
    m_selectionMode = false;
    m_selectedIds.clear();
    emit selectionChanged();
}
