#pragma once

#include "data/settings/stored_setting_notifier.h"

#include <QList>

/// How many months of history the offline full sync is asked to cover, stored under
/// "sync_window_months" as a whole number. Only 1, 2, 3, 6 and 12 are valid.
class SyncWindowNotifier : public StoredSettingNotifier {
    Q_OBJECT
    Q_PROPERTY(int value READ value NOTIFY valueChanged)

public:
    static constexpr int kDefault = 3;

    SyncWindowNotifier(std::shared_ptr<SecureStorageService> storage, QObject* parent = nullptr);

    /// The published number of months: the default until the stored one is read, or when
    /// that failed.
    int value() const { return m_value; }

    /// A value outside the allowed ones changes nothing. Otherwise it is published at once
    /// and stored; a failed write fails the call and leaves the value published for this run.
    QCoro::Task<> set(int months);

    /// The value once the stored one has been read (at once when it already was); the
    /// default when the read failed.
    QCoro::Task<int> loaded();

    static const QList<int>& allowed();
    /// Stored text to months: a whole number among the allowed ones, else the default.
    static int parse(const std::optional<QString>& text);

protected:
    void applyStored(const std::optional<QString>& text) override;

private:
    void publish(int months);

    int m_value = kDefault;
};
