#pragma once

#include <QColor>
#include <QString>

/// One complete theme: the colour roles and the type and layout metrics the screens use.
/// Sizes are logical pixels before the user's font scale is applied.
struct AppThemeData {
    bool dark = false;

    QColor primary;
    QColor onPrimary;
    QColor surface;                 // also the app bar background
    QColor onSurface;               // also the app bar foreground and list titles
    QColor surfaceContainer;
    QColor surfaceContainerHighest;
    QColor outline;
    QColor onSurfaceVariant;        // also list subtitles
    QColor background;              // page background
    QColor divider;
    QColor error;                   // error texts, borders and icons
    QColor errorContainer;          // background of error strips
    QColor primaryContainer;        // background of success strips

    QString fontFamily = QStringLiteral("Nunito");
    int appBarHeight = 62;
    int appBarElevation = 0;          // flat
    int appBarScrolledElevation = 1;  // when content scrolls under it
    int dividerThickness = 1;
    int listTitleSize = 15;
    int listTitleWeight = 600;
    int listSubtitleSize = 13;

    // The text styles, largest first (see AppTheme).
    int headlineSize = 26;
    int headlineSmallSize = 22;
    int titleLargeSize = 20;
    int titleSize = 18;
    int titleSmallSize = 16;
    int bodyLargeSize = 15;
    int bodySize = 14;
    int bodySmallSize = 13;
    int labelSize = 12;
    int captionSize = 11;
    int captionSmallSize = 10;

    friend bool operator==(const AppThemeData&, const AppThemeData&) = default;
};
