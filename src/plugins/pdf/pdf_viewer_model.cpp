/*
 * Checks a local PDF, opens it with QPdfDocument and serves its pages to QML as images. prepare()
 * resets the state and starts runPrepare(), which examines the file and passes it to
 * openDocument(). That registers the document under a fresh key, by which PdfPageProvider finds it
 * when QML requests an address built from pagePrefix(). Failures of the check, the load or the
 * rendering end in showError(). A generation number lets a newer prepare() overrule a check that
 * is still running.
 */
#include "plugins/pdf/pdf_viewer_model.h"

#include "core/async/detached.h"
#include "core/logger/app_logger.h"
#include "core/providers/qml_services.h"
#include "core/text/sanitize.h"
#include "data/files/system_file_opener.h"
#include "data/files/system_file_opener_provider.h"
#include "data/media/integridade_arquivo.h"

#include <QFile>
#include <QHash>
#include <QMetaEnum>
#include <QPdfDocument>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QUuid>

namespace {

// The open documents by key; used on the UI thread only.
QHash<QString, QPointer<QPdfDocument>>& pdfViewerDocuments()
{
    // Shared by the models and the image provider. The guarded pointers make an entry read as null
    // once its document is deleted.
    static QHash<QString, QPointer<QPdfDocument>> documents;
    return documents;
}

// Draws "<key>/<page>" at the requested width. Synchronous images call it on the UI thread.
class PdfPageProvider final : public QQuickImageProvider {
public:
    PdfPageProvider()
        : QQuickImageProvider(QQuickImageProvider::Image)
    {
    }

    // The id splits at its last slash: "abc/3" means key "abc" and page 3, counted from 0. An
    // unknown key, a page that is not a number or one out of range gives an empty image.
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override
    {
        const qsizetype slash = id.lastIndexOf(QLatin1Char('/'));
        const QPointer<QPdfDocument> document = pdfViewerDocuments().value(id.left(slash));
        bool ok = false;
        const int page = id.mid(slash + 1).toInt(&ok);
        QImage image;
        if (document && ok && page >= 0 && page < document->pageCount()) {
            const QSizeF points = document->pagePointSize(page);
            // The cap of 4000 pixels bounds the memory one page can take. Without a requested
            // width, the page's width in points is used as pixels.
            const int width = requestedSize.width() > 0 ? std::min(requestedSize.width(), 4000) : int(points.width());
            // The height follows the page's proportions: a page of 595 by 842 points drawn 1190
            // wide becomes 1684 high. The test for a positive width also prevents a division by
            // zero.
            if (points.width() > 0 && width > 0)
                image = document->render(page, QSize(width, int(width * points.height() / points.width())));
        }
        if (size)
            *size = image.size();
        return image;
    }
};

const char* const kPdfProviderId = "kova-pdf";

} // namespace

PdfViewerModel::PdfViewerModel(QObject* parent)
    : QObject(parent)
{
}

PdfViewerModel::~PdfViewerModel()
{
    closeDocument();
}

// QML calls this once the initial properties are set, so the first check runs with the final path;
// until then setLocalPath() just stores it. The image provider is added once per engine, which
// takes ownership of it, and is shared by later models.
void PdfViewerModel::componentComplete()
{
    if (QQmlEngine* engine = qmlEngine(this); engine && !engine->imageProvider(QLatin1String(kPdfProviderId)))
        engine->addImageProvider(QLatin1String(kPdfProviderId), new PdfPageProvider);
    if (!m_opener) {
        if (ProviderContainer* container = QmlServices::container(this))
            m_opener = container->read(systemFileOpenerProvider);
    }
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

// Pages count from 1 here, while pageAspect() and the image ids count from 0.
void PdfViewerModel::setCurrentPage(int page)
{
    if (page == m_currentPage || page < 1)
        return;
    m_currentPage = page;
    emit stateChanged();
}

// Reads like "1 / 12", and is empty while no document is open or an error is shown.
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
    // Closing clears the key before the signals go out, so whoever reads pagePrefix() in response
    // gets an empty string and not the address of a deleted document.
    closeDocument();
    if (!m_source.isEmpty()) {
        m_source = QUrl();
        emit sourceChanged();
    }
    emit stateChanged();
    detached(runPrepare(m_path, ++m_generation), QStringLiteral("PdfViewer: verificar arquivo"));
}

// The path is taken by value because m_path may change while the check is suspended.
QCoro::Task<> PdfViewerModel::runPrepare(QString path, int generation)
{
    QPointer<PdfViewerModel> self(this);
    std::optional<ProblemaArquivo> problem;
    try {
        auto checking = avaliarArquivoNoDisco(path, true, std::nullopt);
        problem = co_await checking;
    } catch (const std::exception&) {
        problem = ProblemaArquivo::vazio;
    }
    // If the path changes during the first check, that check resumes with generation 1 while
    // m_generation is 2, and leaves without touching the state or the file.
    if (!self || generation != m_generation)
        co_return;
    if (problem) {
        appLog().w(QStringLiteral("PdfViewer: arquivo local recusado antes de abrir (%1) — %2")
                       .arg(bareName(*problem), path));
        // The flag allows one removal until retry() clears it.
        if (!m_deleted) {
            m_deleted = true;
            if (QFile::exists(path))
                QFile::remove(path); // a failure here is not the user's concern
        }
        showError(problemText(*problem), problemDetail());
        co_return;
    }
    openDocument(path);
}

void PdfViewerModel::openDocument(const QString& path)
{
    auto* document = new QPdfDocument(this);
    const QPdfDocument::Error error = document->load(path);
    // A document that loads without an error but has no pages is refused too, with "PageCount"
    // standing in for the missing error name.
    if (error != QPdfDocument::Error::None || document->pageCount() <= 0) {
        delete document;
        const QString message = error == QPdfDocument::Error::None
            ? QStringLiteral("PageCount")
            : QString::fromLatin1(QMetaEnum::fromType<QPdfDocument::Error>().valueToKey(int(error)));
        appLog().e(QStringLiteral("PdfViewer: motor recusou ") + path, LoggedError(message));
        showError(engineRefusedText(), message);
        return;
    }
    m_document = document;
    // A new key for each load gives the pages new addresses, so QML's image cache cannot show
    // pages of an earlier document.
    m_key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Registered before the signals below, because QML may request pages as soon as it hears them.
    pdfViewerDocuments().insert(m_key, m_document);
    m_source = QUrl::fromLocalFile(path);
    m_loading = false;
    m_pageCount = document->pageCount();
    m_currentPage = 1;
    emit sourceChanged();
    emit stateChanged();
}

// Does nothing without an open document, so prepare() and the destructor can call it freely. The
// registry entry goes first, while m_key still names it.
void PdfViewerModel::closeDocument()
{
    if (!m_document)
        return;
    pdfViewerDocuments().remove(m_key);
    m_document->close();
    delete m_document;
    m_document = nullptr;
    m_key.clear();
}

QString PdfViewerModel::pagePrefix() const
{
    if (m_key.isEmpty())
        return {};
    return QStringLiteral("image://") + QLatin1String(kPdfProviderId) + QLatin1Char('/') + m_key + QLatin1Char('/');
}

double PdfViewerModel::pageAspect(int page) const
{
    if (m_document && page >= 0 && page < m_document->pageCount()) {
        const QSizeF points = m_document->pagePointSize(page);
        if (points.width() > 0)
            return points.height() / points.width();
    }
    // The proportions of an A4 sheet, about 1.414, give the layout a plausible shape when the page
    // is unknown or has no width.
    return 297.0 / 210.0;
}

// The first error stays on screen; when several pages fail in a row, the later reports are neither
// shown nor logged.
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
    detached(runOpenWithSystem(m_path), QStringLiteral("PdfViewer: abrir com outro app"));
}

QCoro::Task<> PdfViewerModel::runOpenWithSystem(QString path)
{
    QPointer<PdfViewerModel> self(this);
    // The local copy keeps the opener alive during the wait, even if the model is destroyed.
    const std::shared_ptr<SystemFileOpener> opener = m_opener;
    bool opened = false;
    if (opener) {
        auto opening = opener->abrirArquivoNoSistema(path, m_fileName, QStringLiteral("application/pdf"));
        opened = co_await opening; // never throws
    }
    // Without an opener, opened stays false, so the user gets the same notice as when no
    // application took the file.
    if (self && !opened)
        emit notice(noAppText());
}
