/*
 * Keeps a month count that must be on a short list. Nothing is rounded to a neighbour: set()
 * ignores an unlisted number and parse() replaces it with the default. loaded() lets a coroutine
 * wait until the store or the user has settled the value.
 */
#include "data/sync/sync_window_notifier.h"

#include "data/storage/storage_keys.h"

#include <QCoro/QCoroSignal>

SyncWindowNotifier::SyncWindowNotifier(std::shared_ptr<SecureStorageService> storage, QObject* parent)
    : StoredSettingNotifier(std::move(storage), StorageKeys::syncWindowMonths, parent)
{
}

const QList<int>& SyncWindowNotifier::allowed()
{
    static const QList<int> months{1, 2, 3, 6, 12};
    return months;
}

QCoro::Task<> SyncWindowNotifier::set(int months)
{
    if (!allowed().contains(months))
        co_return;
    publish(months);
    publishChosen();
    co_await store(QString::number(months));
}

QCoro::Task<int> SyncWindowNotifier::loaded()
{
    // The notifier may be destroyed during the wait, so self is tested again after each await.
    QPointer<SyncWindowNotifier> self(this);
    while (self && self->isLoading()) {
        auto changed = qCoro(self.data(), &StoredSettingNotifier::statusChanged);
        co_await changed;
    }
    co_return self ? self->value() : kDefault;
}

int SyncWindowNotifier::parse(const std::optional<QString>& text)
{
    if (!text)
        return kDefault;
    bool ok = false;
    const int months = text->toInt(&ok);
    // "6" gives 6, while "4" and "abc" both give 3.
    return ok && allowed().contains(months) ? months : kDefault;
}

void SyncWindowNotifier::applyStored(const std::optional<QString>& text)
{
    publish(parse(text));
}

void SyncWindowNotifier::publish(int months)
{
    if (months == m_value)
        return;
    m_value = months;
    emit valueChanged();
}
