/*
 * Keeps a number within a fixed range, whether it comes from the user or the store. Both routes
 * clamp it and end in publish(), which signals only real changes.
 */
#include "data/sync/page_size_notifier.h"

#include "data/storage/storage_keys.h"

#include <algorithm>

PageSizeNotifier::PageSizeNotifier(std::shared_ptr<SecureStorageService> storage, QObject* parent)
    : StoredSettingNotifier(std::move(storage), StorageKeys::chatPageSize, parent)
{
}

QCoro::Task<> PageSizeNotifier::set(int size)
{
    const int clamped = _clamp(size);
    // Both calls come before the await, so a read still running can no longer replace the choice.
    publish(clamped);
    publishChosen();
    co_await store(QString::number(clamped));
}

int PageSizeNotifier::_parse(const std::optional<QString>& text)
{
    if (!text)
        return kDefault;
    bool ok = false;
    // A number too long for 64 bits is not a whole number here either.
    const qint64 size = text->toLongLong(&ok);
    // "3000000000" fits in 64 bits and is clamped to 200, "3" becomes 5 and "abc" gives 20.
    return ok ? _clamp(size) : kDefault;
}

int PageSizeNotifier::_clamp(qint64 size)
{
    return int(std::clamp<qint64>(size, kMinimum, kMaximum));
}

void PageSizeNotifier::applyStored(const std::optional<QString>& text)
{
    publish(_parse(text));
}

void PageSizeNotifier::publish(int size)
{
    if (size == m_value)
        return;
    m_value = size;
    emit valueChanged();
}
