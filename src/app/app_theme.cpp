/*
 * Turns a theme mode, the system's dark preference and a font scale into the colours and fonts
 * that QML binds to. A change of mode or system preference rebuilds the whole data set through
 * update(); a new scale leaves the data alone, because fonts are computed at every read. Both
 * paths end in the same changed() signal, so bound colours and fonts are evaluated again together.
 * attachTo() leaves the theme on the engine as a property for create() to find, so it has to run
 * first.
 */
#include "app/app_theme.h"

#include "app/theme_mode_notifier.h"
#include "data/settings/font_scale_notifier.h"

#include <QJSEngine>
#include <QQmlEngine>

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kEngineProperty = "_kova_app_theme";

// Sets the colours only: the family, sizes and layout metrics keep the defaults of AppThemeData
// and are equal in both themes. QColor ignores the alpha byte of a plain RGB number, so these
// colours are opaque.
AppThemeData build(bool dark)
{
    AppThemeData t;
    t.dark = dark;
    t.primary = QColor(0x20A078);
    t.onPrimary = QColor(Qt::white);
    if (dark) {
        t.surface = QColor(0x1A1D29);
        t.onSurface = QColor(0xE8EAF6);
        t.surfaceContainer = QColor(0x20243A);
        t.surfaceContainerHighest = QColor(0x2A2F45);
        t.outline = QColor(0x6E7591);
        t.onSurfaceVariant = QColor(0xA5ABC2);
        t.background = QColor(0x12141C);
        t.divider = QColor(0x2A2F45);
        t.error = QColor(0xFFB4AB);
        t.errorContainer = QColor(0x93000A);
        t.primaryContainer = QColor(0x0F5A43);
    } else {
        t.surface = QColor(Qt::white);
        t.onSurface = QColor(0x1A1E3A);
        t.surfaceContainer = QColor(0xF4F6FD);
        t.surfaceContainerHighest = QColor(0xF0F3FF);
        t.outline = QColor(0x9FA8C8);
        t.onSurfaceVariant = QColor(0x5B6380);
        t.background = QColor(0xEEF1FB);
        t.divider = QColor(0xDDE3F5);
        t.error = QColor(0xBA1A1A);
        t.errorContainer = QColor(0xFFDAD6);
        t.primaryContainer = QColor(0xC8F0E0);
    }
    return t;
}

} // namespace

AppTheme::AppTheme(QObject* parent)
    : QObject(parent)
    , m_data(build(false))
{
}

AppThemeData AppTheme::light()
{
    return build(false);
}

AppThemeData AppTheme::dark()
{
    return build(true);
}

void AppTheme::setThemeMode(ThemeMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    update();
}

void AppTheme::setSystemDark(bool dark)
{
    if (dark == m_systemDark)
        return;
    m_systemDark = dark;
    update();
}

void AppTheme::setFontScale(qreal scale)
{
    // NaN needs its own test, since it compares false with everything and would pass the other
    // two.
    if (!std::isfinite(scale) || scale <= 0 || scale == m_fontScale)
        return;
    m_fontScale = scale;
    emit changed();
}

void AppTheme::update()
{
    // An explicit Light or Dark wins over the system: with Light and a dark system this is false.
    const bool dark = m_mode == ThemeMode::Dark || (m_mode == ThemeMode::System && m_systemDark);
    m_data = build(dark);
    emit changed();
}

int AppTheme::scaledPixels(int size) const
{
    // Size 15 at scale 1.25 is 18.75 and gives 19. The floor of one keeps a tiny scale from
    // producing 0, which QFont rejects as a pixel size.
    return std::max(1, int(std::lround(size * m_fontScale)));
}

QFont AppTheme::font(int size, int weight) const
{
    QFont f(m_data.fontFamily);
    f.setPixelSize(scaledPixels(size));
    f.setWeight(QFont::Weight(weight));
    return f;
}

QFont AppTheme::captionItalic() const
{
    QFont f = textStyle(m_data.captionSize);
    f.setItalic(true);
    return f;
}

QFont AppTheme::captionDemiBold() const { return font(m_data.captionSize, QFont::DemiBold); }

QFont AppTheme::captionBold() const { return font(m_data.captionSize, QFont::Bold); }

QFont AppTheme::textStyle(int size) const
{
    QFont f;
    f.setFamily(m_data.fontFamily);
    f.setPixelSize(scaledPixels(size));
    return f;
}

QFont AppTheme::listTitleFont() const
{
    return font(m_data.listTitleSize, m_data.listTitleWeight);
}

QFont AppTheme::listSubtitleFont() const
{
    return font(m_data.listSubtitleSize);
}

void AppTheme::follow(ThemeModeNotifier* themeMode, FontScaleNotifier* fontScale)
{
    connect(themeMode, &StoredSettingNotifier::valueChanged, this,
            [this, themeMode] { setThemeMode(themeMode->value()); });
    connect(fontScale, &StoredSettingNotifier::valueChanged, this,
            [this, fontScale] { setFontScale(fontScale->value()); });
    // The connections report later changes only, so the present values are taken over here.
    setThemeMode(themeMode->value());
    setFontScale(fontScale->value());
}

void AppTheme::attachTo(QQmlEngine* engine, AppTheme* theme)
{
    engine->setProperty(kEngineProperty, QVariant::fromValue<QObject*>(theme));
}

AppTheme* AppTheme::create(QQmlEngine* engine, QJSEngine*)
{
    if (auto* theme = qobject_cast<AppTheme*>(engine->property(kEngineProperty).value<QObject*>())) {
        // The engine would otherwise own what a singleton factory returns and delete a theme that
        // C++ still holds.
        QJSEngine::setObjectOwnership(theme, QJSEngine::CppOwnership);
        return theme;
    }
    return new AppTheme(nullptr); // owned by the engine
}
