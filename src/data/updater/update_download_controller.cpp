/*
 * Turns one download operation into a series of UpdateDownloadState values, each announced by
 * changed(). start() records a new generation and hands it to run(), which awaits the operation
 * and writes a result only if that generation is still current. cancel() and reset() raise the
 * number, which cuts off the older run without waiting for it. The members are used without locks,
 * so calls and progress reports have to come on the object's own thread.
 */
#include "data/updater/update_download_controller.h"

#include "core/errors/http_error.h"
#include "core/logger/app_logger.h"
#include "core/result/error_cause.h"
#include "data/updater/update_format_error.h"
#include "data/updater/update_plain_error.h"

#include <QPointer>

namespace {

/// The text a failed download shows: the message of the updater's own errors, the text
/// form of anything else without a leading "Exception: ".
QString updateFailureText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const UpdatePlainError& e) {
        return e.message();
    } catch (const UpdateFormatError& e) {
        return e.message();
    } catch (const HttpError& e) {
        return e.message();
    } catch (...) {
    }
    QString text = ErrorCause::describeException(error);
    const qsizetype at = text.indexOf(QLatin1String("Exception: "));
    if (at >= 0)
        text.remove(at, 11);
    return text;
}

} // namespace

void UpdateDownloadController::start(Operation operation, UpdateManifest manifest, QString version)
{
    if (m_state.status == UpdateDownloadStatus::baixando)
        return;
    const quint64 generation = ++m_generation;
    auto token = std::make_shared<CancelToken>();
    m_token = token;
    UpdateDownloadState next;
    next.status = UpdateDownloadStatus::baixando;
    next.version = std::move(version);
    next.manifest = std::move(manifest);
    // Must come before run(): a QCoro task starts at once, and an operation that finishes without
    // suspending would otherwise have its result overwritten by this state.
    setState(std::move(next));
    run(std::move(operation), generation, std::move(token));
}

QCoro::Task<> UpdateDownloadController::run(Operation operation, quint64 generation, std::shared_ptr<CancelToken> token)
{
    QPointer<UpdateDownloadController> self(this);
    const Progress progress = [self, generation](qint64 received, qint64 total) {
        if (!self || self->m_generation != generation)
            return;
        UpdateDownloadState next = self->m_state;
        next.received = received;
        next.total = total;
        self->setState(std::move(next));
    };
    std::optional<QString> path;
    std::exception_ptr failure;
    try {
        QCoro::Task<QString> downloading = operation(progress, token);
        path = co_await std::move(downloading);
    } catch (...) {
        failure = std::current_exception();
    }
    // self comes first: the controller may have been destroyed during the wait, and m_generation
    // is read through it.
    if (!self || m_generation != generation)
        co_return; // cancelled, reset or replaced meanwhile
    m_token.reset();
    // The copy keeps version, manifest and byte counts for the final state.
    UpdateDownloadState next = m_state;
    if (path) {
        next.status = UpdateDownloadStatus::pronto;
        next.filePath = *path;
    } else {
        appLog().w(QStringLiteral("update: download falhou"), failure);
        next.status = UpdateDownloadStatus::erro;
        next.error = updateFailureText(failure);
    }
    setState(std::move(next));
}

void UpdateDownloadController::cancel()
{
    if (m_state.status != UpdateDownloadStatus::baixando)
        return;
    // Raised before the token is signalled, so the failure this causes in run() is already out of
    // date.
    ++m_generation;
    // Held locally because a changed() handler may start another download, which puts its own
    // token in m_token.
    const std::shared_ptr<CancelToken> token = std::move(m_token);
    m_token.reset();
    setState(UpdateDownloadState());
    if (token)
        token->cancel();
}

void UpdateDownloadController::reset()
{
    ++m_generation;
    m_token.reset();
    setState(UpdateDownloadState());
}

void UpdateDownloadController::setState(UpdateDownloadState state)
{
    m_state = std::move(state);
    emit changed();
}
