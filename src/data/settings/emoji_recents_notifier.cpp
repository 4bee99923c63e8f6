/*
 * Turns picks and stored text into one published list. A pick is published before it is written,
 * and both paths go through publish, which stays silent when the list is equal.
 */
#include "data/settings/emoji_recents_notifier.h"

#include "data/storage/storage_keys.h"
#include "shared/emoji/emoji_recents.h"

EmojiRecentsNotifier::EmojiRecentsNotifier(std::shared_ptr<SecureStorageService> storage, QObject* parent)
    : StoredSettingNotifier(std::move(storage), StorageKeys::emojiRecents, parent)
{
}

QCoro::Task<> EmojiRecentsNotifier::remember(QString emoji)
{
    const QStringList next = EmojiRecents::remember(m_value, emoji);
    // An unchanged list ends here, with neither a signal nor a write.
    if (next == m_value)
        co_return;
    publish(next);
    publishChosen();
    co_await store(EmojiRecents::format(next));
}

void EmojiRecentsNotifier::applyStored(const std::optional<QString>& text)
{
    publish(text ? EmojiRecents::parse(*text) : QStringList());
}

void EmojiRecentsNotifier::publish(const QStringList& list)
{
    if (list == m_value)
        return;
    m_value = list;
    emit valueChanged();
}
