#pragma once

#include "platform/host_platform.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <QQuickWindow>

namespace kova::host {

class EngineView;

/// The program's top-level window where the engine's Qt Quick window is the top level
/// itself: titled and placed by the host, and seen only from its first drawn frame on.
class QuickHostWindow : public QObject {
    Q_OBJECT
public:
    explicit QuickHostWindow(EngineView& view, QObject* parent = nullptr);

    /// Creates the view at `size` (logical pixels), registers the platform services, lets the
    /// application build its root view and maps the window. The window stays fully
    /// transparent until the first frame has been drawn. False when the engine or the
    /// root view fails; the window was never mapped then.
    bool open(const QString& title, LogicalPoint origin, LogicalSize size);

    /// Brings the window forward: restored when minimised, shown when hidden (in the tray),
    /// raised and activated. Where the window manager refuses focus to a program the user
    /// did not just click, the window asks for attention instead.
    void bringToFront();

    QQuickWindow* window() const { return m_window; }
    bool isRevealed() const { return m_revealed; }

signals:
    /// The first frame was drawn and the window became visible.
    void revealed();

private:
    void reveal();

    EngineView& m_view;
    QPointer<QQuickWindow> m_window;
    bool m_revealed = false;
};

} // namespace kova::host
