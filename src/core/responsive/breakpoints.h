#pragma once

#include <QtGlobal>

class QQuickItem;
class QWindow;

// The one layout breakpoint: a window at least this wide (logical pixels) gets the desktop
// layouts, a narrower one the narrow layouts.
inline constexpr qreal kDesktopMinWidth = 720.0;

/// True when `logicalWidth` is at least the desktop width; a width that is not a number is false.
bool isDesktop(qreal logicalWidth);
/// The same for the window that holds a view; no window counts as narrow.
bool isDesktop(const QWindow* window);
bool isDesktop(const QQuickItem* item);
