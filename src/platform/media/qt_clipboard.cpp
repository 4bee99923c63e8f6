#include "platform/media/qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include <stdexcept>

const QMimeData* QtClipboard::mimeData() const
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw std::runtime_error("no clipboard without a GUI application");
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        throw std::runtime_error("no clipboard");
    return clipboard->mimeData(QClipboard::Clipboard);
}
