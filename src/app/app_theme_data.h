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

    friend bool operator==(const AppThemeData&, const AppThemeData&) = default;
};
