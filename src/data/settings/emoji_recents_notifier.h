#pragma once

#include "data/settings/stored_setting_notifier.h"

#include <QStringList>

/// The emoji picked last, newest first, at most 28, stored under "emoji_recents_v1" so
/// that every picker opens on the same list, across restarts.
class EmojiRecentsNotifier : public StoredSettingNotifier {
    Q_OBJECT
    Q_PROPERTY(QStringList value READ value NOTIFY valueChanged)

public:
    explicit EmojiRecentsNotifier(std::shared_ptr<SecureStorageService> storage, QObject* parent = nullptr);

    QStringList value() const { return m_value; }

    /// Moves `emoji` to the front, publishes the list at once, then stores it. A failed
    /// write fails the call and leaves the list published for this run.
    QCoro::Task<> remember(QString emoji);

protected:
    void applyStored(const std::optional<QString>& text) override;

private:
    void publish(const QStringList& list);

    QStringList m_value;
};
