#pragma once

#include "platform/media/file_picker.h"

#include <QStringList>

#include <memory>

class QQmlEngine;

/// The "open file" dialog of Qt Quick, over the application window. It is the desktop's own
/// dialog when the platform provides one (GTK, KDE, the desktop portal) and otherwise Qt's
/// dialog drawn inside the window, so a choice is always possible without the widget
/// toolkit. Without a window nothing is shown and nothing is answered.
class QuickFilePicker final : public FilePicker {
public:
    QuickFilePicker();
    ~QuickFilePicker() override;

    QCoro::Task<QList<PickedFile>> pickFiles(FileTypeFilter filter, bool allowMultiple) override;

    /// The dialog's name filters: none for any file, else the file patterns of the kind.
    static QStringList nameFiltersFor(FileTypeFilter filter);

private:
    QQmlEngine* engineFor(class QQuickWindow* window);

    std::unique_ptr<QQmlEngine> m_ownEngine; // only when no window's engine is at hand
};
