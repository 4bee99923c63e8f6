#pragma once

#include "data/settings/stored_setting_notifier.h"

/// The width of the desktop sidebar in logical pixels, stored under "sidebar_width" as a
/// whole number. The published width keeps its fraction; only the stored one is rounded.
class SidebarWidthNotifier : public StoredSettingNotifier {
    Q_OBJECT
    Q_PROPERTY(double value READ value NOTIFY valueChanged)

public:
    static constexpr double kMinimum = 280;
    static constexpr double kMaximum = 760;
    static constexpr double kDefault = 360;

    SidebarWidthNotifier(std::shared_ptr<SecureStorageService> storage, QObject* parent = nullptr);

    /// The published width: the default until the stored one is read, or when that failed.
    double value() const { return m_value; }

    /// Clamps the width, publishes it at once, then stores it rounded. A failed write
    /// fails the call and leaves the new width published for this run.
    QCoro::Task<> set(double width);

    /// Stored text to width: absent or not a number gives the default, anything else is clamped.
    static double parse(const std::optional<QString>& text);
    /// Into 280 to 760; not a number gives the default.
    static double clamp(double width);
    /// Rounded to the nearest whole number (halves away from zero), without decimals.
    static QString format(double width);

protected:
    void applyStored(const std::optional<QString>& text) override;

private:
    void publish(double width);

    double m_value = kDefault;
};
