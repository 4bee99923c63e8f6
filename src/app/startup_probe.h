#pragma once

#include <QObject>

#include <atomic>

class QQuickItem;
class QQuickWindow;

/// Start-up measurements of the whole program (KOVA_STARTUP_PROBE set): prints
/// "kova: first rows" to stderr once the first frame that shows a row of the conversation
/// list has been swapped. A run without the variable makes no probe.
class StartupProbe final : public QObject {
    Q_OBJECT
public:
    /// Follows the window's frames from now on (the probe belongs to the window).
    static void watchRows(QQuickWindow* window);

private:
    explicit StartupProbe(QQuickWindow* window);
    static bool showsRow(const QQuickItem* item);

    QQuickWindow* m_window;
    std::atomic<bool> m_rowsInFrame{false};
    std::atomic<bool> m_reported{false};
};
