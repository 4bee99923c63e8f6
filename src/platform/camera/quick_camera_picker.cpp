/*
 * Runs one camera capture as a coroutine over a QML page. capture() opens a session, gives it to a
 * CameraCapture, shows the page in the host window and sleeps until the capture finishes or is
 * destroyed. It then takes the result, removes the page and gives the focus back. m_open points to
 * the capture in progress, which is how closeCapture() and a newer request reach it.
 */
#include "platform/camera/quick_camera_picker.h"

#include "core/errors/app_exception.h"
#include "core/logger/app_logger.h"
#include "platform/camera/camera_capture.h"
#include "platform/camera/camera_session.h"
#include "platform/storage/known_folders.h"
#include "platform/window/quick_host_window.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

#include <QCoro/QCoroSignal>

namespace {

const QUrl kPageUrl(QStringLiteral("qrc:/qt/qml/Kova/platform/camera/CameraCapturePage.qml"));

// One signal for a coroutine to await: the capture answered, or it went away unanswered
// (the window that held its page closed).
class CaptureOutcome : public QObject {
    Q_OBJECT
public:
    explicit CaptureOutcome(CameraCapture* capture)
    {
        connect(capture, &CameraCapture::finished, this, &CaptureOutcome::end);
        // The capture is a child of its page, so this also fires when the window takes the page
        // down, and the waiting coroutine still wakes.
        connect(capture, &QObject::destroyed, this, &CaptureOutcome::end);
    }
    bool ended() const { return m_ended; }

signals:
    void done();

private:
    void end()
    {
        // A capture that finishes is destroyed later too; the flag keeps done() to a single
        // emission.
        if (m_ended)
            return;
        m_ended = true;
        emit done();
    }
    bool m_ended = false;
};

} // namespace

QuickCameraPicker::QuickCameraPicker(SessionOpener openSession, std::shared_ptr<KnownFolders> folders,
                                     std::shared_ptr<Clock> clock)
    : m_openSession(std::move(openSession))
    , m_folders(std::move(folders))
    , m_clock(std::move(clock))
{
}

QuickCameraPicker::~QuickCameraPicker()
{
    closeCapture();
}

void QuickCameraPicker::closeCapture()
{
    // m_open is a QPointer, so it reads null once the capture has been deleted, and closing with
    // no page open does nothing.
    if (m_open)
        m_open->cancel();
}

QCoro::Task<std::optional<PickedFile>> QuickCameraPicker::capture(CameraCaptureMode mode, int imageQuality)
{
    // one page at a time: a new request closes the one before
    closeCapture();
    QQuickWindow* window = QuickHostWindow::find();
    QQmlEngine* engine = QuickHostWindow::engineOf(window);
    if (!window || !engine) {
        appLog().w(QStringLiteral("[camera] sem janela para mostrar a câmera"));
        co_return std::nullopt;
    }

    std::unique_ptr<CameraSession> session;
    QString unavailable;
    try {
        // A failure to open does not end the request: the page still opens, with a null session,
        // and an AppException's message goes to the capture as the text to show.
        session = m_openSession();
    } catch (const AppException& error) {
        unavailable = error.message();
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[camera] câmera indisponível"), error);
    }
    CameraCapture::Setup setup{mode, imageQuality, m_folders->temporary(), m_clock};
    auto* capture = new CameraCapture(std::move(setup), std::move(session), unavailable);

    QQmlComponent component(engine, kPageUrl);
    QPointer<QQuickItem> page = qobject_cast<QQuickItem*>(
        component.createWithInitialProperties({{QStringLiteral("capture"), QVariant::fromValue(capture)}}));
    if (!page) {
        appLog().w(QStringLiteral("[camera] a página da câmera não abriu"), component.errorString());
        // The capture has no parent until the page exists, so it must be deleted by hand on this
        // path.
        delete capture;
        co_return std::nullopt;
    }
    // The page belongs to the window: closing the window ends the wait below.
    QQmlEngine::setObjectOwnership(page, QQmlEngine::CppOwnership);
    // From here deletion runs down the chain: content item, page, capture.
    capture->setParent(page);
    page->setParent(window->contentItem());
    // The QObject parent decides who deletes the page; the parent item is what puts it on screen.
    // Both are needed.
    page->setParentItem(window->contentItem());
    const QPointer<QQuickItem> focusBefore = window->activeFocusItem();
    page->forceActiveFocus(Qt::PopupFocusReason);

    m_open = capture;
    // The listener must exist before start(), which may finish the capture at once. In that case
    // done() has already been emitted and waiting for it would never end, hence the ended() test.
    CaptureOutcome outcome(capture);
    capture->start();
    if (!outcome.ended())
        co_await qCoro(&outcome, &CaptureOutcome::done);

    std::optional<PickedFile> result;
    // A newer request may have put its own capture here during the wait, so only this one's
    // pointer is cleared.
    if (m_open == capture)
        m_open = nullptr;
    // A null page means the window deleted it, and the capture with it; the raw capture pointer
    // must not be touched then, and the answer stays none.
    if (page) {
        result = capture->result();
        // deleteLater() waits for the event loop, so the page is hidden first. The result is
        // already copied out, since the capture goes with the page.
        page->setVisible(false);
        page->deleteLater();
    }
    // The item focused before may have been deleted or taken out of its window while the page was
    // open.
    if (focusBefore && focusBefore->window())
        focusBefore->forceActiveFocus(Qt::PopupFocusReason);
    co_return result;
}

#include "quick_camera_picker.moc"
