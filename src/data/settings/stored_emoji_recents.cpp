/*
 * Gives QML the recent emoji from one of two sources: the shared notifier once attached, otherwise
 * a list of its own. Reads and picks both choose by whether m_notifier is set.
 */
#include "data/settings/stored_emoji_recents.h"

#include "core/async/detached.h"
#include "core/logger/app_logger.h"
#include "core/providers/qml_services.h"
#include "data/settings/emoji_recents_provider.h"
#include "shared/emoji/emoji_recents.h"

StoredEmojiRecents::StoredEmojiRecents(QObject* parent)
    : QObject(parent)
{
}

StoredEmojiRecents::~StoredEmojiRecents() = default;

void StoredEmojiRecents::componentComplete()
{
    // An attach made before the component completes is kept.
    if (!m_notifier)
        attach(QmlServices::container(this));
}

void StoredEmojiRecents::attach(ProviderContainer* container)
{
    if (!container || m_notifier)
        return;
    try {
        m_notifier = container->read(emojiRecentsProvider);
    } catch (const std::exception& error) {
        // m_notifier stays null here, so the local list remains in use and a later attach can try
        // again.
        appLog().w(QStringLiteral("[emoji] recentes indisponíveis"), LoggedError(error));
        return;
    }
    connect(m_notifier.get(), &EmojiRecentsNotifier::valueChanged, this, &StoredEmojiRecents::recentsChanged);
    // The source has just switched from m_local to the notifier, so bindings must read recents
    // again.
    emit recentsChanged();
}

QStringList StoredEmojiRecents::recents() const
{
    return m_notifier ? m_notifier->value() : m_local;
}

void StoredEmojiRecents::remember(const QString& emoji)
{
    if (m_notifier) {
        // No signal is emitted here, because the connection made in attach forwards the notifier's
        // own.
        detached(m_notifier->remember(emoji), QStringLiteral("[emoji] guardar recentes"));
        return;
    }
    const QStringList next = EmojiRecents::remember(m_local, emoji);
    if (next == m_local)
        return;
    m_local = next;
    emit recentsChanged();
}
