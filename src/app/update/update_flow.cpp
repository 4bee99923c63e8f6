/*
 * Keeps the state behind the update dialogs and turns outcomes of the updater and the download
 * controller into it. A manual check either reopens the controller's current download or asks the
 * updater, then ends in a dialog or a notice. The open manifest in m_dialog links the steps:
 * startDownload() and install() work from a copy of it, and dialogState() shows the controller's
 * state just when it matches that version. Views read dialogView() after changed(). Coroutines
 * guard against the flow being destroyed while they are suspended.
 */
#include "app/update/update_flow.h"

#include "core/errors/http_error.h"
#include "core/logger/app_logger.h"
#include "core/result/error_cause.h"
#include "data/updater/update_available_state.h"
#include "data/updater/update_format_error.h"
#include "data/updater/update_plain_error.h"
#include "data/updater/windows_updater.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

UpdateFlow::UpdateFlow(std::shared_ptr<WindowsUpdater> updater, std::shared_ptr<UpdateAvailableState> available,
                       std::shared_ptr<UpdateDownloadController> downloads, QObject* parent)
    : QObject(parent)
    , m_updater(std::move(updater))
    , m_available(std::move(available))
    , m_downloads(std::move(downloads))
{
    // Download progress reaches views through the flow's own changed(), so they need not connect
    // to the controller as well.
    if (m_downloads)
        connect(m_downloads.get(), &UpdateDownloadController::changed, this, &UpdateFlow::changed);
}

UpdateFlow::~UpdateFlow() = default;

void UpdateFlow::attachHost()
{
    ++m_hosts;
    emit hostChanged();
}

void UpdateFlow::detachHost()
{
    // The count stops at zero; a surplus detach would otherwise make it negative and hide the next
    // attached host from hasHost().
    m_hosts = std::max(0, m_hosts - 1);
    emit hostChanged();
}

QString UpdateFlow::checkFailureText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpError& e) {
        // statusCode() is 0 when there was no reply, so connection failures pass both status tests
        // and are told apart by kind. A 503 gets the unavailable text, while a 403 matches nothing
        // and ends at the general text below.
        const int status = e.statusCode();
        if (status == 404)
            return QStringLiteral("Ainda não há atualização publicada para esta plataforma.");
        if (status >= 500)
            return QStringLiteral("O servidor de atualização está indisponível. Tente mais tarde.");
        switch (e.kind()) {
        case HttpErrorKind::ConnectionTimeout:
        case HttpErrorKind::SendTimeout:
        case HttpErrorKind::ReceiveTimeout:
        case HttpErrorKind::ConnectionError:
            return QStringLiteral("Sem conexão com o servidor de atualização.");
        default:
            break;
        }
    } catch (const UpdateFormatError&) {
        return QStringLiteral("O servidor devolveu uma atualização inválida.");
    } catch (...) {
    }
    return QStringLiteral("Não foi possível verificar atualizações agora.");
}

QString UpdateFlow::progressLine(const UpdateDownloadState& state)
{
    // One MB is 1048576 bytes here, shown with one decimal: 1572864 bytes give "1.5".
    const auto mb = [](qint64 bytes) { return QString::number(double(bytes) / 1048576.0, 'f', 1); };
    const std::optional<double> fraction = state.fraction();
    if (!fraction)
        return mb(state.received) + QStringLiteral(" MB baixados…");
    // With a fraction of 0.25, 3145728 bytes received and 12582912 in total, this reads 25%, 3.0
    // MB of 12.0 MB, 9.0 MB left. The remainder is held at zero in case more arrives than
    // announced.
    return QStringLiteral("%1%   •   %2 MB de %3 MB   •   faltam %4 MB")
        .arg(qRound(*fraction * 100))
        .arg(mb(state.received), mb(state.total), mb(std::max<qint64>(0, state.total - state.received)));
}

QCoro::Task<> UpdateFlow::runManualCheck()
{
    // Becomes null if the flow is destroyed during the await; members may be touched afterwards
    // only while it is set.
    QPointer<UpdateFlow> self(this);
    const UpdateDownloadState current = m_downloads ? m_downloads->state() : UpdateDownloadState();
    if (current.manifest &&
        (current.status == UpdateDownloadStatus::baixando || current.status == UpdateDownloadStatus::pronto)) {
        QCoro::Task<> showing = showAvailable(*current.manifest);
        co_await std::move(showing);
        co_return;
    }
    // Local copies keep both objects alive across the await even if the flow, and its members with
    // it, is gone.
    const std::shared_ptr<WindowsUpdater> updater = m_updater;
    const std::shared_ptr<UpdateAvailableState> available = m_available;
    std::optional<UpdatePeek> peek;
    std::exception_ptr failure;
    try {
        QCoro::Task<UpdatePeek> checking = updater->peek();
        peek = co_await std::move(checking);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        appLog().w(QStringLiteral("windows-updater: peek falhou"), failure);
        if (!self)
            co_return;
        m_notice = Notice::CheckFailed;
        m_noticeText = checkFailureText(failure);
        emit changed();
        co_return;
    }
    // Done before the test of self, because the shared flag should get the answer even when the
    // flow no longer exists.
    if (available)
        available->setAvailable(peek->available);
    if (!self)
        co_return;
    if (peek->available) {
        QCoro::Task<> showing = showAvailable(peek->manifest);
        co_await std::move(showing);
        co_return;
    }
    m_notice = Notice::UpToDate;
    m_noticeText.clear();
    emit changed();
}

void UpdateFlow::openDialog(UpdateManifest manifest)
{
    m_dialog = std::move(manifest);
    // A new dialog must not inherit the installing view or the error of the one it replaces.
    m_installing = false;
    m_ownError.reset();
    emit changed();
}

QCoro::Task<> UpdateFlow::showAvailable(UpdateManifest manifest)
{
    // Another open update dialog is replaced by this one. The dialog lives in the view from
    // here on: nothing waits for it to close, so no task stays suspended on a dialog.
    if (m_dialog)
        emit dialogClosed();
    openDialog(std::move(manifest));
    co_return;
}

UpdateDownloadState UpdateFlow::dialogState() const
{
    // A download of another version must not show here: with 1.2 downloading, a dialog for 1.3
    // still sees the idle state.
    if (!m_dialog || !m_downloads || !m_downloads->state().corresponde(m_dialog->version))
        return UpdateDownloadState();
    return m_downloads->state();
}

QString UpdateFlow::dialogError() const
{
    if (m_ownError)
        return *m_ownError;
    return dialogState().error.value_or(QString());
}

QString UpdateFlow::dialogView() const
{
    if (!m_dialog)
        return QString();
    // The order of the tests decides the view. An error wins over everything, and installing comes
    // before the download status, since a finished download would otherwise still read as "ready"
    // while its installer starts.
    const UpdateDownloadState state = dialogState();
    if (!dialogError().isEmpty())
        return QStringLiteral("error");
    if (m_installing)
        return QStringLiteral("installing");
    if (state.status == UpdateDownloadStatus::baixando)
        return QStringLiteral("downloading");
    if (state.status == UpdateDownloadStatus::pronto)
        return QStringLiteral("ready");
    // Where nothing could start the installer, the offer says so and downloads nothing.
    if (!canInstall())
        return QStringLiteral("unavailable");
    return QStringLiteral("offer");
}

bool UpdateFlow::canInstall() const
{
    return m_updater && m_updater->canInstall();
}

void UpdateFlow::startDownload()
{
    if (!m_dialog || !m_downloads || !canInstall())
        return;
    // The job captures copies, not this or m_dialog, because the dialog can be closed while the
    // download runs on.
    const std::shared_ptr<WindowsUpdater> updater = m_updater;
    const UpdateManifest manifest = *m_dialog;
    m_downloads->start(
        [updater, manifest](UpdateDownloadController::Progress progress, std::shared_ptr<CancelToken> cancel) {
            return updater->download(manifest, std::move(cancel), std::move(progress));
        },
        manifest, manifest.version);
}

void UpdateFlow::cancelDownload()
{
    if (m_downloads)
        m_downloads->cancel();
    closeDialog();
}

void UpdateFlow::acknowledgeError()
{
    // dialogError() falls back to the download's error, so clearing m_ownError alone would not be
    // enough.
    if (m_downloads)
        m_downloads->reset();
    m_ownError.reset();
    closeDialog();
}

void UpdateFlow::closeDialog()
{
    if (!m_dialog || m_installing)
        return;
    m_dialog.reset();
    m_ownError.reset();
    // Both signals follow the clearing, so a slot that reads the flow already finds no dialog.
    emit changed();
    emit dialogClosed();
}

void UpdateFlow::closeNotice()
{
    if (m_notice == Notice::None)
        return;
    m_notice = Notice::None;
    m_noticeText.clear();
    emit changed();
}

QCoro::Task<> UpdateFlow::install()
{
    QPointer<UpdateFlow> self(this);
    // This copy stays in the coroutine's frame, which keeps the file path valid while the
    // installer call is awaited.
    const UpdateDownloadState state = dialogState();
    if (!m_dialog || !state.filePath || m_installing)
        co_return;
    const std::shared_ptr<WindowsUpdater> updater = m_updater;
    const UpdateManifest manifest = *m_dialog;
    // Set before the await: it turns away a second install() and makes closeDialog() refuse until
    // a failure clears it. After a success it stays set.
    m_installing = true;
    emit changed();
    std::exception_ptr failure;
    try {
        QCoro::Task<> installing = updater->install(*state.filePath, manifest);
        co_await std::move(installing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return; // the window goes away
    appLog().w(QStringLiteral("windows-updater: instalação falhou"), failure);
    if (!self)
        co_return;
    QString text;
    try {
        std::rethrow_exception(failure);
    } catch (const UpdatePlainError& e) {
        text = e.message();
    } catch (...) {
        text = ErrorCause::describeException(failure);
        // Drops the first "Exception: ", 11 characters, from the description, so "Exception: disco
        // cheio" is shown as "disco cheio".
        const qsizetype at = text.indexOf(QLatin1String("Exception: "));
        if (at >= 0)
            text.remove(at, 11);
    }
    m_installing = false;
    if (m_dialog)
        m_ownError = text;
    emit changed();
}
