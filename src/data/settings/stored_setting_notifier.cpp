/*
 * Reads a stored setting once and lets a choice by the user overtake that read. load() starts a
 * coroutine that hands the text or the exception to finishLoading(), which acts only while the
 * status is still Loading. publishChosen() ends that state early, so a late result is dropped.
 */
#include "data/settings/stored_setting_notifier.h"

#include "data/storage/secure_storage_service.h"

StoredSettingNotifier::StoredSettingNotifier(std::shared_ptr<SecureStorageService> storage, QString key, QObject* parent)
    : QObject(parent)
    , m_storage(std::move(storage))
    , m_key(std::move(key))
{
}

void StoredSettingNotifier::load()
{
    if (m_started)
        return;
    m_started = true;
    readStored(this, m_storage, m_key); // runs on; guarded by the QPointer
}

// Static, with its own copies of the arguments, because the coroutine may outlive the notifier:
// after the await, only the QPointer tells whether it still exists.
QCoro::Task<> StoredSettingNotifier::readStored(QPointer<StoredSettingNotifier> self,
                                                std::shared_ptr<SecureStorageService> storage, QString key)
{
    std::optional<QString> text;
    std::exception_ptr error;
    try {
        text = co_await storage->read(key);
    } catch (...) {
        error = std::current_exception();
    }
    if (self)
        self->finishLoading(text, error);
}

void StoredSettingNotifier::finishLoading(const std::optional<QString>& text, std::exception_ptr error)
{
    if (m_status != Status::Loading)
        return; // the user chose a value meanwhile
    if (error) {
        m_error = error;
        setStatus(Status::Failed);
        return;
    }
    // Value before status, so a listener that sees Ready already reads the stored value.
    applyStored(text);
    setStatus(Status::Ready);
}

void StoredSettingNotifier::publishChosen()
{
    m_error = nullptr;
    setStatus(Status::Ready);
}

QCoro::Task<> StoredSettingNotifier::store(QString text)
{
    auto storage = m_storage; // the write completes even if this notifier goes first
    co_await storage->write(m_key, std::move(text));
}

void StoredSettingNotifier::setStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}
