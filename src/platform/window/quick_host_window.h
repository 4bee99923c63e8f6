#pragma once

class QQmlEngine;
class QQuickWindow;

// The application's Qt Quick window, for the pages and dialogs that platform facilities
// show over it (the file dialog, the camera).
namespace QuickHostWindow {

/// The focused Qt Quick window, else the first visible one; null without a GUI application
/// or such a window.
QQuickWindow* find();
/// The QML engine of what the window shows (the host makes the window, the module's root
/// view inside it comes from QML); null when it shows nothing of QML.
QQmlEngine* engineOf(QQuickWindow* window);

} // namespace QuickHostWindow
