/*
 * Holds the sidebar width and converts it to and from stored text. Chosen and stored widths are
 * both clamped before publish, which signals only a real change.
 */
#include "data/settings/sidebar_width_notifier.h"

#include "data/storage/storage_keys.h"

#include <algorithm>
#include <cmath>

SidebarWidthNotifier::SidebarWidthNotifier(std::shared_ptr<SecureStorageService> storage, QObject* parent)
    : StoredSettingNotifier(std::move(storage), StorageKeys::sidebarWidth, parent)
{
}

QCoro::Task<> SidebarWidthNotifier::set(double width)
{
    const double clamped = clamp(width);
    // A width of 400.4 is published as it is but stored as "400", so the fraction is gone after a
    // restart.
    publish(clamped);
    publishChosen();
    co_await store(format(clamped));
}

double SidebarWidthNotifier::parse(const std::optional<QString>& text)
{
    if (!text)
        return kDefault;
    bool ok = false;
    const double width = text->toDouble(&ok);
    if (!ok || std::isnan(width))
        return kDefault;
    return clamp(width);
}

double SidebarWidthNotifier::clamp(double width)
{
    if (std::isnan(width))
        return kDefault;
    return std::clamp(width, kMinimum, kMaximum);
}

QString SidebarWidthNotifier::format(double width)
{
    // Clamping first keeps NaN and huge values away from llround: 359.5 gives "360" and 900 gives
    // "760".
    return QString::number(std::llround(clamp(width)));
}

void SidebarWidthNotifier::applyStored(const std::optional<QString>& text)
{
    publish(parse(text));
}

void SidebarWidthNotifier::publish(double width)
{
    if (width == m_value)
        return;
    m_value = width;
    emit valueChanged();
}
