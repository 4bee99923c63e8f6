/*
 * Drives a PDF view: it checks the local file, hands its address to the PDF engine and turns the
 * outcome into page state or error text. Setting the path or calling retry() leads to prepare(),
 * which resets the state and starts runPrepare(). Only a file that passes gets a source, after
 * which the engine reports back through documentLoaded(), documentFailed() or renderFailed(). Each
 * preparation takes a new m_generation, so that late answers to an older one are ignored.
 */
#include "features/viewers/presentation/pdf_viewer_model.h"

#include "core/logger/app_logger.h"
#include "core/providers/qml_services.h"
#include "core/text/sanitize.h"
#include "data/files/system_file_opener.h"
#include "data/files/system_file_opener_provider.h"
#include "data/media/integridade_arquivo.h"

#include <QFile>
#include <QPointer>

PdfViewerModel::PdfViewerModel(QObject* parent)
    : QObject(parent)
{
}

PdfViewerModel::~PdfViewerModel() = default;

void PdfViewerModel::componentComplete()
{
    // An opener that is already set is kept. Without a container it stays null, and
    // openWithSystem() then ends in the notice.
    if (!m_opener) {
        if (ProviderContainer* container = QmlServices::container(this))
            m_opener = container->read(systemFileOpenerProvider);
    }
    // Until this is set, setLocalPath() only stores the path, so the initial properties lead to a
    // single check.
    m_complete = true;
    prepare();
}

void PdfViewerModel::setLocalPath(const QString& path)
{
    if (path == m_path)
        return;
    m_path = path;
    emit localPathChanged();
    if (m_complete)
        prepare();
}

void PdfViewerModel::setFileName(const QString& name)
{
    if (name == m_fileName)
        return;
    m_fileName = name;
    emit fileNameChanged();
}

QString PdfViewerModel::displayTitle() const
{
    if (m_fileName.trimmed().isEmpty())
        return QStringLiteral("Documento PDF");
    return sanitizeForText(m_fileName);
}

void PdfViewerModel::setCurrentPage(int page)
{
    // Pages count from 1; there is no upper check against the page count.
    if (page == m_currentPage || page < 1)
        return;
    m_currentPage = page;
    emit stateChanged();
}

QString PdfViewerModel::pageCounter() const
{
    if (!m_errorText.isEmpty() || m_pageCount <= 0)
        return {};
    return QString::number(m_currentPage) + QStringLiteral(" / ") + QString::number(m_pageCount);
}

QString PdfViewerModel::problemText(ProblemaArquivo problem)
{
    switch (problem) {
    case ProblemaArquivo::vazio:
        return QStringLiteral("O arquivo baixado está vazio.");
    case ProblemaArquivo::tamanhoDivergente:
        return QStringLiteral("O arquivo baixado veio incompleto.");
    case ProblemaArquivo::semCabecalhoPdf:
        return QStringLiteral("O que foi baixado não é um PDF.");
    case ProblemaArquivo::pdfTruncado:
        return QStringLiteral("O download do PDF ficou pela metade.");
    }
    return QStringLiteral("O arquivo baixado está vazio.");
}

void PdfViewerModel::prepare()
{
    m_loading = true;
    m_errorText.clear();
    m_errorDetail.clear();
    m_pageCount = 0;
    m_currentPage = 1;
    // Emptying the source first makes a second try on the same path a real change, and
    // documentLoaded() and documentFailed() ignore calls while it is empty.
    if (!m_source.isEmpty()) {
        m_source = QUrl();
        emit sourceChanged();
    }
    emit stateChanged();
    runPrepare(m_path, ++m_generation);
}

// The path is taken by value because the coroutine outlives the caller's string, and m_path may
// change during the wait.
QCoro::Task<> PdfViewerModel::runPrepare(QString path, int generation)
{
    QPointer<PdfViewerModel> self(this);
    std::optional<ProblemaArquivo> problem;
    try {
        auto checking = avaliarArquivoNoDisco(path, true, std::nullopt);
        problem = co_await checking;
    } catch (const std::exception&) {
        // A check that throws is treated as an empty file, including the removal below.
        problem = ProblemaArquivo::vazio;
    }
    // `self` has to be tested first, as m_generation belongs to an object that may be gone. If
    // path B replaces path A during the check, A's answer carries 1 against 2 and ends here,
    // without deleting anything.
    if (!self || generation != m_generation)
        co_return;
    if (problem) {
        appLog().w(QStringLiteral("PdfViewer: arquivo local recusado antes de abrir (%1) — %2")
                       .arg(problemaArquivoName(*problem), path));
        // At most one removal happens until retry() clears the flag.
        if (!m_deleted) {
            m_deleted = true;
            if (QFile::exists(path))
                QFile::remove(path); // a failure here is not the user's concern
        }
        showError(problemText(*problem), problemDetail());
        co_return;
    }
    // m_loading stays true here; it ends when the engine reports success or an error.
    m_source = QUrl::fromLocalFile(path);
    emit sourceChanged();
}

void PdfViewerModel::documentLoaded(int pageCount)
{
    if (m_source.isEmpty())
        return;
    m_loading = false;
    m_pageCount = pageCount;
    m_currentPage = 1;
    emit stateChanged();
}

void PdfViewerModel::documentFailed(const QString& engineMessage)
{
    // The first error stays on screen; later engine messages do not replace it.
    if (m_source.isEmpty() || !m_errorText.isEmpty())
        return;
    appLog().e(QStringLiteral("PdfViewer: motor recusou ") + m_path, LoggedError(engineMessage));
    showError(engineRefusedText(), engineMessage.trimmed());
}

void PdfViewerModel::renderFailed(const QString& engineMessage)
{
    if (!m_errorText.isEmpty())
        return;
    appLog().e(QStringLiteral("PdfViewer: falha ao renderizar"), LoggedError(engineMessage));
    showError(renderFailedText(), engineMessage.trimmed());
}

void PdfViewerModel::showError(const QString& text, const QString& detail)
{
    m_loading = false;
    m_errorText = text;
    m_errorDetail = detail;
    emit stateChanged();
}

void PdfViewerModel::retry()
{
    m_deleted = false;
    prepare();
}

void PdfViewerModel::openWithSystem()
{
    runOpenWithSystem(m_path);
}

QCoro::Task<> PdfViewerModel::runOpenWithSystem(QString path)
{
    QPointer<PdfViewerModel> self(this);
    // This copy keeps the opener alive through the wait even if the model is destroyed.
    const std::shared_ptr<SystemFileOpener> opener = m_opener;
    bool opened = false;
    if (opener) {
        auto opening = opener->abrirArquivoNoSistema(path, m_fileName, QStringLiteral("application/pdf"));
        opened = co_await opening; // never throws
    }
    // A missing opener and a failed opening give the same notice.
    if (self && !opened)
        emit notice(noAppText());
}
