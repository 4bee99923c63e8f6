#pragma once

#include "app/app_theme_data.h"
#include "app/theme_mode.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class ThemeModeNotifier;
class FontScaleNotifier;

/// The active theme as QML sees it: the singleton `AppTheme` of the module `Kova`.
///
/// It follows three inputs: the user's theme mode, whether the system prefers dark, and
/// the user's font scale. The colour roles come from `light()` or `dark()`; the fonts
/// carry the scale already. QML reads, C++ writes:
///
///   import Kova
///   Rectangle { color: AppTheme.background }
///   Text { font: AppTheme.caption }
///   Text { font.family: AppTheme.title.family; font.pixelSize: AppTheme.title.pixelSize; font.weight: Font.Bold }
///   ApplicationWindow { Material.theme: AppTheme.isDark ? Material.Dark : Material.Light }
///
/// The text styles (`headline` ... `captionSmall`) are the theme's family at the style's
/// size times the font scale, rounded. They set the family and the size only, so a
/// control's own font fills in the rest. QML refuses a `font:` binding beside a
/// `font.weight:` one on the same item, so a text that adds to its style takes the
/// style's family and size one by one, as in the second line above.
class AppTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(ThemeModes::ThemeMode themeMode READ themeMode NOTIFY changed)
    Q_PROPERTY(bool systemDark READ systemDark NOTIFY changed)
    Q_PROPERTY(qreal fontScale READ fontScale NOTIFY changed)
    Q_PROPERTY(bool isDark READ isDark NOTIFY changed)

    Q_PROPERTY(QColor primary READ primary NOTIFY changed)
    Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY changed)
    Q_PROPERTY(QColor surface READ surface NOTIFY changed)
    Q_PROPERTY(QColor onSurface READ onSurface NOTIFY changed)
    Q_PROPERTY(QColor surfaceContainer READ surfaceContainer NOTIFY changed)
    Q_PROPERTY(QColor surfaceContainerHighest READ surfaceContainerHighest NOTIFY changed)
    Q_PROPERTY(QColor outline READ outline NOTIFY changed)
    Q_PROPERTY(QColor onSurfaceVariant READ onSurfaceVariant NOTIFY changed)
    Q_PROPERTY(QColor background READ background NOTIFY changed)
    Q_PROPERTY(QColor divider READ divider NOTIFY changed)
    Q_PROPERTY(QColor error READ error NOTIFY changed)
    Q_PROPERTY(QColor errorContainer READ errorContainer NOTIFY changed)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer NOTIFY changed)

    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(int appBarHeight READ appBarHeight CONSTANT)
    Q_PROPERTY(int appBarElevation READ appBarElevation CONSTANT)
    Q_PROPERTY(int appBarScrolledElevation READ appBarScrolledElevation CONSTANT)
    Q_PROPERTY(int dividerThickness READ dividerThickness CONSTANT)
    Q_PROPERTY(QFont listTitleFont READ listTitleFont NOTIFY changed)
    Q_PROPERTY(QFont listSubtitleFont READ listSubtitleFont NOTIFY changed)

    Q_PROPERTY(QFont headline READ headline NOTIFY changed)           // 26: sign-in titles, brand
    Q_PROPERTY(QFont headlineSmall READ headlineSmall NOTIFY changed) // 22: empty pane titles
    Q_PROPERTY(QFont titleLarge READ titleLarge NOTIFY changed)       // 20: app bar glyphs
    Q_PROPERTY(QFont title READ title NOTIFY changed)                 // 18: app bar and screen titles
    Q_PROPERTY(QFont titleSmall READ titleSmall NOTIFY changed)       // 16: menu rows
    Q_PROPERTY(QFont bodyLarge READ bodyLarge NOTIFY changed)         // 15: input, buttons, messages
    Q_PROPERTY(QFont body READ body NOTIFY changed)                   // 14: paragraphs, links
    Q_PROPERTY(QFont bodySmall READ bodySmall NOTIFY changed)         // 13: secondary lines
    Q_PROPERTY(QFont label READ label NOTIFY changed)                 // 12: field labels and hints
    Q_PROPERTY(QFont caption READ caption NOTIFY changed)             // 11: navigation labels, status
    Q_PROPERTY(QFont captionSmall READ captionSmall NOTIFY changed)   // 10: footnotes
    /// The caption with a weight or in italics, whole: one `font:` binding where a list or a
    /// chat makes many such texts (the sender line, delivery labels, marks).
    Q_PROPERTY(QFont captionItalic READ captionItalic NOTIFY changed)
    Q_PROPERTY(QFont captionDemiBold READ captionDemiBold NOTIFY changed)
    Q_PROPERTY(QFont captionBold READ captionBold NOTIFY changed)

public:
    // No default argument: Qt 6.4 would then build the QML singleton with the default
    // constructor and never ask `create`, so QML would miss the attached theme.
    explicit AppTheme(QObject* parent);

    static AppThemeData light();
    static AppThemeData dark();

    /// The theme the inputs select: dark for `Dark`, or for `System` when the system prefers dark.
    const AppThemeData& data() const { return m_data; }

    ThemeMode themeMode() const { return m_mode; }
    void setThemeMode(ThemeMode mode);
    bool systemDark() const { return m_systemDark; }
    void setSystemDark(bool dark);
    qreal fontScale() const { return m_fontScale; }
    void setFontScale(qreal scale);

    bool isDark() const { return m_data.dark; }
    QColor primary() const { return m_data.primary; }
    QColor onPrimary() const { return m_data.onPrimary; }
    QColor surface() const { return m_data.surface; }
    QColor onSurface() const { return m_data.onSurface; }
    QColor surfaceContainer() const { return m_data.surfaceContainer; }
    QColor surfaceContainerHighest() const { return m_data.surfaceContainerHighest; }
    QColor outline() const { return m_data.outline; }
    QColor onSurfaceVariant() const { return m_data.onSurfaceVariant; }
    QColor background() const { return m_data.background; }
    QColor divider() const { return m_data.divider; }
    QColor error() const { return m_data.error; }
    QColor errorContainer() const { return m_data.errorContainer; }
    QColor primaryContainer() const { return m_data.primaryContainer; }

    QString fontFamily() const { return m_data.fontFamily; }
    int appBarHeight() const { return m_data.appBarHeight; }
    int appBarElevation() const { return m_data.appBarElevation; }
    int appBarScrolledElevation() const { return m_data.appBarScrolledElevation; }
    int dividerThickness() const { return m_data.dividerThickness; }
    QFont listTitleFont() const;
    QFont listSubtitleFont() const;

    QFont headline() const { return textStyle(m_data.headlineSize); }
    QFont headlineSmall() const { return textStyle(m_data.headlineSmallSize); }
    QFont titleLarge() const { return textStyle(m_data.titleLargeSize); }
    QFont title() const { return textStyle(m_data.titleSize); }
    QFont titleSmall() const { return textStyle(m_data.titleSmallSize); }
    QFont bodyLarge() const { return textStyle(m_data.bodyLargeSize); }
    QFont body() const { return textStyle(m_data.bodySize); }
    QFont bodySmall() const { return textStyle(m_data.bodySmallSize); }
    QFont label() const { return textStyle(m_data.labelSize); }
    QFont caption() const { return textStyle(m_data.captionSize); }
    QFont captionSmall() const { return textStyle(m_data.captionSmallSize); }
    QFont captionItalic() const;
    QFont captionDemiBold() const;
    QFont captionBold() const;

    /// The family at `size` logical pixels times the font scale, with the given weight.
    QFont font(int size, int weight = QFont::Normal) const;

    /// Follows the user's stored theme mode and font scale from now on (their defaults
    /// until they are read). Both notifiers must outlive this theme.
    void follow(ThemeModeNotifier* themeMode, FontScaleNotifier* fontScale);

    /// Makes `theme` the `AppTheme` singleton of `engine`. Call before the engine loads any
    /// QML; `theme` must outlive the engine (make it the engine's child, for example).
    static void attachTo(QQmlEngine* engine, AppTheme* theme);
    /// The QML singleton factory: the attached theme, or a default one owned by the engine.
    static AppTheme* create(QQmlEngine* engine, QJSEngine* scriptEngine);

signals:
    void changed();

private:
    void update();
    /// `size` logical pixels times the font scale, rounded, and at least one pixel.
    int scaledPixels(int size) const;
    /// The application's default font with the theme's family at `size` scaled pixels;
    /// only the family and the size are set, so a control's own font fills in the rest.
    QFont textStyle(int size) const;

    ThemeMode m_mode = ThemeMode::System;
    bool m_systemDark = false;
    qreal m_fontScale = 1.0;
    AppThemeData m_data;
};
