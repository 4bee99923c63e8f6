/*
 * Passes clipboard reads and writes to Qt's global clipboard. Every call fetches it anew through
 * systemClipboard(), which throws rather than let a null pointer through.
 */
#include "platform/media/qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include <stdexcept>

namespace {

QClipboard& systemClipboard()
{
    // Qt's clipboard needs a QGuiApplication, so a console program, or a call made before the
    // application object exists, stops here.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw std::runtime_error("no clipboard without a GUI application");
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        throw std::runtime_error("no clipboard");
    return *clipboard;
}

} // namespace

const QMimeData* QtClipboard::mimeData() const
{
    return systemClipboard().mimeData(QClipboard::Clipboard);
}

void QtClipboard::setText(const QString& text)
{
    systemClipboard().setText(text, QClipboard::Clipboard);
}

void QtClipboard::setMimeData(std::unique_ptr<QMimeData> data)
{
    // the clipboard takes the data over
    systemClipboard().setMimeData(data.release(), QClipboard::Clipboard);
}
