#include "data/files/system_file_opener.h"

#include "core/async/run_on_worker.h"
#include "core/logger/app_logger.h"
#include "data/files/executable_files.h"

#include <QThreadPool>

#include <QCoro/QCoroFuture>
#include <QUrl>

#include <exception>

SystemFileOpener::SystemFileOpener(std::shared_ptr<UrlOpener> system) : m_system(std::move(system)) {}

QCoro::Task<bool> SystemFileOpener::abrirArquivoNoSistema(QString path, QString attachmentName, QString mime)
{
    if (path.trimmed().isEmpty())
        co_return false;
    const std::shared_ptr<UrlOpener> system = m_system;
    try {
        if (ExecutableFiles::hasExecutableName(attachmentName) || ExecutableFiles::hasExecutableMime(mime)) {
            appLog().i(QStringLiteral("[arquivos] programa ou script não aberto: ") + path);
            co_return false;
        }
        QFuture<bool> checking = runOnWorker(QThreadPool::globalInstance(), [path] {
            return ExecutableFiles::isExecutableFile(path);
        });
        const bool executable = co_await checking;
        if (executable) {
            appLog().i(QStringLiteral("[arquivos] programa ou script não aberto: ") + path);
            co_return false;
        }
        if (!system)
            co_return false;
        co_return system->openUrl(QUrl::fromLocalFile(path));
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("abrirArquivoNoSistema falhou (%1)").arg(path), LoggedError(error));
    }
    co_return false;
}
