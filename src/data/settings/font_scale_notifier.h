#pragma once

#include "data/settings/stored_setting_notifier.h"

/// The user's text scale factor, stored under "font_scale" as decimal text.
class FontScaleNotifier : public StoredSettingNotifier {
    Q_OBJECT
    Q_PROPERTY(double value READ value NOTIFY valueChanged)

public:
    static constexpr double kMinimum = 0.8;
    static constexpr double kMaximum = 1.4;
    static constexpr double kDefault = 1.0;

    FontScaleNotifier(std::shared_ptr<SecureStorageService> storage, QObject* parent = nullptr);

    /// The published scale: the default until the stored one is read, or when that failed.
    double value() const { return m_value; }

    /// Clamps the scale, publishes it at once, then stores it. A failed write fails the
    /// call and leaves the new scale published for this run.
    QCoro::Task<> set(double scale);

    /// Stored text to scale: absent or not a number gives the default, anything else is clamped.
    static double parse(const std::optional<QString>& text);
    /// Into 0.8 to 1.4; not a number gives the default.
    static double clamp(double scale);
    /// The shortest decimal text that reads back as the same number; a whole number keeps
    /// one decimal ("1.0").
    static QString format(double scale);

protected:
    void applyStored(const std::optional<QString>& text) override;

private:
    void publish(double scale);

    double m_value = kDefault;
};
