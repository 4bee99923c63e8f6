#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QPdfDocument;
class SystemFileOpener;
enum class ProblemaArquivo;

/// The PDF viewer's state beside its document view. Before the renderer sees the file it
/// is checked on disk: an empty, cut-short or non-PDF file is deleted (so the next "Ver"
/// downloads it again) and the screen says what was wrong. Then the document is opened
/// here and its pages are drawn, on the UI thread, by the "kova-pdf" image provider (the
/// renderer's own background drawing reads a document after a closed viewer freed it).
/// It lives in the module Kova.Pdf, which the application does not link, so QtPdf loads
/// with the viewer's screen.
class PdfViewerModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(QString localPath READ localPath WRITE setLocalPath NOTIFY localPathChanged)
    Q_PROPERTY(QString fileName READ fileName WRITE setFileName NOTIFY fileNameChanged)
    Q_PROPERTY(QString displayTitle READ displayTitle NOTIFY fileNameChanged)
    Q_PROPERTY(QUrl source READ source NOTIFY sourceChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(QString errorDetail READ errorDetail NOTIFY stateChanged)
    Q_PROPERTY(bool deleted READ deleted NOTIFY stateChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY stateChanged)
    Q_PROPERTY(int currentPage READ currentPage WRITE setCurrentPage NOTIFY stateChanged)
    Q_PROPERTY(QString pageCounter READ pageCounter NOTIFY stateChanged)
    /// The address prefix of this document's pages for Image: prefix + page number.
    Q_PROPERTY(QString pagePrefix READ pagePrefix NOTIFY stateChanged)

public:
    explicit PdfViewerModel(QObject* parent = nullptr);
    ~PdfViewerModel() override;

    QString localPath() const { return m_path; }
    void setLocalPath(const QString& path);
    QString fileName() const { return m_fileName; }
    void setFileName(const QString& name);
    QString displayTitle() const;
    QUrl source() const { return m_source; }
    bool loading() const { return m_loading; }
    QString errorText() const { return m_errorText; }
    QString errorDetail() const { return m_errorDetail; }
    bool deleted() const { return m_deleted; }
    int pageCount() const { return m_pageCount; }
    int currentPage() const { return m_currentPage; }
    void setCurrentPage(int page);
    /// "<page> / <count>" while the document shows; empty otherwise.
    QString pageCounter() const;

    QString pagePrefix() const;
    /// Height over width of a page (a page of A4 when unknown).
    Q_INVOKABLE double pageAspect(int page) const;
    /// A page could not be drawn.
    Q_INVOKABLE void renderFailed(const QString& engineMessage);
    /// "Baixar de novo": checks and opens the same file again.
    Q_INVOKABLE void retry();
    /// "Abrir com outro app"; a refusal gives `notice`.
    Q_INVOKABLE void openWithSystem();

    void classBegin() override {}
    void componentComplete() override;

    /// The error text for a problem the check found.
    static QString problemText(ProblemaArquivo problem);
    static QString problemDetail() { return QStringLiteral("Toque em \"Ver\" novamente para baixar outra vez."); }
    static QString engineRefusedText() { return QStringLiteral("O visualizador não conseguiu abrir este PDF."); }
    static QString renderFailedText() { return QStringLiteral("Não foi possível exibir este PDF."); }
    static QString noAppText() { return QStringLiteral("Nenhum aplicativo do sistema abriu este arquivo."); }

    /// For tests: the opener to use instead of the container's.
    void setOpener(std::shared_ptr<SystemFileOpener> opener) { m_opener = std::move(opener); }

signals:
    void localPathChanged();
    void fileNameChanged();
    void sourceChanged();
    void stateChanged();
    void notice(const QString& text);

private:
    void prepare();
    QCoro::Task<> runPrepare(QString path, int generation);
    QCoro::Task<> runOpenWithSystem(QString path);
    void showError(const QString& text, const QString& detail);
    void openDocument(const QString& path);
    void closeDocument();

    QString m_path;
    QString m_fileName;
    QUrl m_source;
    QPdfDocument* m_document = nullptr;
    QString m_key;
    bool m_loading = true;
    QString m_errorText;
    QString m_errorDetail;
    bool m_deleted = false;
    int m_pageCount = 0;
    int m_currentPage = 1;
    bool m_complete = false;
    int m_generation = 0;
    std::shared_ptr<SystemFileOpener> m_opener;
};
