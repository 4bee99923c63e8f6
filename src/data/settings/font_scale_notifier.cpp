/*
 * Holds the text scale and converts it to and from stored text. Chosen and stored values are both
 * clamped before publish, which signals only a real change.
 */
#include "data/settings/font_scale_notifier.h"

#include "data/storage/storage_keys.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

FontScaleNotifier::FontScaleNotifier(std::shared_ptr<SecureStorageService> storage, QObject* parent)
    : StoredSettingNotifier(std::move(storage), StorageKeys::fontScale, parent)
{
}

QCoro::Task<> FontScaleNotifier::set(double scale)
{
    const double clamped = clamp(scale);
    publish(clamped);
    publishChosen();
    co_await store(format(clamped));
}

double FontScaleNotifier::parse(const std::optional<QString>& text)
{
    if (!text)
        return kDefault;
    bool ok = false;
    const double scale = text->toDouble(&ok);
    if (!ok || std::isnan(scale))
        return kDefault;
    return clamp(scale);
}

double FontScaleNotifier::clamp(double scale)
{
    // std::clamp would hand NaN back unchanged, because every comparison with it is false.
    if (std::isnan(scale))
        return kDefault;
    return std::clamp(scale, kMinimum, kMaximum);
}

QString FontScaleNotifier::format(double scale)
{
    QString text = QString::number(scale, 'g', QLocale::FloatingPointShortest);
    // 1 becomes "1.0", while 1.15 has its point already and stays "1.15".
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

void FontScaleNotifier::applyStored(const std::optional<QString>& text)
{
    publish(parse(text));
}

void FontScaleNotifier::publish(double scale)
{
    if (scale == m_value)
        return;
    m_value = scale;
    emit valueChanged();
}
