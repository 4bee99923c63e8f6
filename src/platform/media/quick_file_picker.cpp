/*
 * Shows a QML FileDialog over the host window and turns its answer into a list of local files.
 * pickFiles finds the window, creates the dialog with the engine from engineFor, sets its
 * properties, and then suspends until DialogOutcome reports that it was accepted, rejected or
 * destroyed. A missing window, a dialog that cannot be created and a cancelled dialog all give an
 * empty list; only the first two are logged.
 */
#include "platform/media/quick_file_picker.h"

#include "core/logger/app_logger.h"
#include "platform/window/quick_host_window.h"

#include <QFileInfo>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QUrl>

#include <QCoro/QCoroSignal>

namespace {

// Turns the dialog's outcome into one signal a coroutine can await. A dialog that goes
// away without answering counts as cancelled.
class DialogOutcome : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool accepted = false;
    bool done() const { return m_done; }

signals:
    void finished();

public slots:
    void onAccepted() { finish(true); }
    void onRejected() { finish(false); }
    void onGone() { finish(false); }

private:
    void finish(bool wasAccepted)
    {
        // Only the first outcome counts, so a destruction that follows an acceptance cannot turn
        // it into a cancel.
        if (m_done)
            return;
        m_done = true;
        accepted = wasAccepted;
        emit finished();
    }
    bool m_done = false;
};

// Lists each extension in lower and upper case for dialogs that match case-sensitively: "jpg"
// gives "*.jpg" and "*.JPG". A mixed form such as "*.Jpg" is not in the list.
QStringList patterns(std::initializer_list<const char*> extensions)
{
    QStringList out;
    for (const char* ext : extensions) {
        const QString e = QString::fromLatin1(ext);
        out << QStringLiteral("*.") + e << QStringLiteral("*.") + e.toUpper();
    }
    return out;
}

} // namespace

QuickFilePicker::QuickFilePicker() = default;
QuickFilePicker::~QuickFilePicker() = default;

QStringList QuickFilePicker::nameFiltersFor(FileTypeFilter filter)
{
    switch (filter) {
    case FileTypeFilter::images:
        return {patterns({"jpg", "jpeg", "png", "gif", "webp", "heic", "heif", "bmp", "tif", "tiff"}).join(QLatin1Char(' '))};
    case FileTypeFilter::videos:
        return {patterns({"mp4", "mov", "m4v", "webm", "mkv", "avi", "3gp"}).join(QLatin1Char(' '))};
    case FileTypeFilter::any:
        break;
    }
    return {};
}

QQmlEngine* QuickFilePicker::engineFor(QQuickWindow* window)
{
    if (QQmlEngine* engine = QuickHostWindow::engineOf(window))
        return engine;
    // Made once and kept as a member, because the dialog needs its engine alive for as long as it
    // is open; later picks use it again.
    if (!m_ownEngine)
        m_ownEngine = std::make_unique<QQmlEngine>();
    return m_ownEngine.get();
}

QCoro::Task<QList<PickedFile>> QuickFilePicker::pickFiles(FileTypeFilter filter, bool allowMultiple)
{
    // Qt's own dialog is drawn inside a window, and Qt 6.4 crashes when it has none; the
    // desktop's dialog is used when there is one, but it also wants a window to belong to.
    QQuickWindow* window = QuickHostWindow::find();
    if (!window) {
        AppLogger::instance().w(QStringLiteral("[media] seletor de arquivos falhou"),
                                QStringLiteral("no window to show the file dialog in"));
        co_return {};
    }
    QQmlComponent component(engineFor(window));
    component.setData("import QtQuick.Dialogs\nFileDialog {}\n", QUrl());
    QPointer<QObject> dialog = component.create();
    if (!dialog) {
        AppLogger::instance().w(QStringLiteral("[media] seletor de arquivos falhou"), component.errorString());
        co_return {};
    }
    dialog->setObjectName(QStringLiteral("filePickerDialog"));
    // The window owns the dialog, so closing the window also ends the wait below.
    dialog->setParent(window);
    dialog->setProperty("parentWindow", QVariant::fromValue<QWindow*>(window));
    dialog->setProperty("fileMode", allowMultiple ? 1 : 0); // OpenFiles : OpenFile
    dialog->setProperty("nameFilters", nameFiltersFor(filter));

    // Lives in the coroutine's frame, so Qt drops these connections when the pick ends and the
    // dialog's later deletion reaches nobody.
    DialogOutcome outcome;
    QObject::connect(dialog, SIGNAL(accepted()), &outcome, SLOT(onAccepted()));
    QObject::connect(dialog, SIGNAL(rejected()), &outcome, SLOT(onRejected()));
    QObject::connect(dialog, SIGNAL(destroyed()), &outcome, SLOT(onGone()));
    QMetaObject::invokeMethod(dialog, "open");
    // The dialog may already have answered inside open; waiting for a signal that has been emitted
    // before would never resume.
    if (!outcome.done())
        co_await qCoro(&outcome, &DialogOutcome::finished);

    QList<PickedFile> files;
    // The pointer is null when the dialog was destroyed during the wait, so its selection is read
    // only while it still exists.
    if (outcome.accepted && dialog) {
        for (const QUrl& url : dialog->property("selectedFiles").value<QList<QUrl>>()) {
            // Callers get file system paths, so a URL that has none is left out; a selection of
            // only such URLs gives an empty list.
            if (!url.isLocalFile())
                continue;
            const QString path = url.toLocalFile();
            files.append(PickedFile{path, QFileInfo(path).fileName(), -1});
        }
    }
    if (dialog)
        dialog->deleteLater();
    co_return files;
}

#include "quick_file_picker.moc"
