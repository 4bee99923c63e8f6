#pragma once

#include "data/settings/stored_setting_notifier.h"

/// The chat page size the offline settings page offers, stored under "chat_page_size" as
/// a whole number between 5 and 200. History requests keep their own fixed sizes.
class PageSizeNotifier : public StoredSettingNotifier {
    Q_OBJECT
    Q_PROPERTY(int value READ value NOTIFY valueChanged)

public:
    static constexpr int kMinimum = 5;
    static constexpr int kMaximum = 200;
    static constexpr int kDefault = 20;

    PageSizeNotifier(std::shared_ptr<SecureStorageService> storage, QObject* parent = nullptr);

    /// The published size: the default until the stored one is read, or when that failed.
    int value() const { return m_value; }

    /// Clamps the size, publishes it at once, then stores it. A failed write fails the
    /// call and leaves the size published for this run.
    QCoro::Task<> set(int size);

    /// Stored text to size: not a whole number gives the default, anything else is clamped.
    static int _parse(const std::optional<QString>& text);
    /// Into 5 to 200.
    static int _clamp(qint64 size);

protected:
    void applyStored(const std::optional<QString>& text) override;

private:
    void publish(int size);

    int m_value = kDefault;
};
