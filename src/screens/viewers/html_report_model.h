#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

class ReportBrowserFile;
class ReportImageStore;
class UrlOpener;

/// The report viewer's state beside its views: the bar's title, the simplified view's rich
/// text (built on first use, fetching nothing; its inline pictures served by the
/// "kova-report" image provider), the confirm-and-open rule of links, and "Abrir no
/// navegador".
class HtmlReportModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(QString html READ html WRITE setHtml NOTIFY htmlChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString displayTitle READ displayTitle NOTIFY titleChanged)
    Q_PROPERTY(QString simplifiedHtml READ simplifiedHtml NOTIFY htmlChanged)

public:
    explicit HtmlReportModel(QObject* parent = nullptr);
    ~HtmlReportModel() override;

    QString html() const { return m_html; }
    void setHtml(const QString& html);
    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QString displayTitle() const;
    /// Rich text for the simplified view; built at the first read.
    QString simplifiedHtml();

    /// A link tapped in a report: an http or https address comes out as `confirmLink`;
    /// anything else (anchors, mail, relative links) does nothing. Always true (handled).
    Q_INVOKABLE bool requestLink(const QString& url);
    /// The user confirmed the link: the system opens it.
    Q_INVOKABLE void openConfirmed(const QString& url);
    /// Writes the report for the system browser and opens it; a failure gives `notice`.
    Q_INVOKABLE void openInBrowser();

    void classBegin() override {}
    void componentComplete() override;

    static QString defaultTitle() { return QStringLiteral("Relatório"); }
    static QString browserFailedText() { return QStringLiteral("Não foi possível abrir o navegador."); }
    /// Whether a link from a report may be offered for opening: http or https with a host.
    static bool isExternalLink(const QUrl& url);

signals:
    void htmlChanged();
    void titleChanged();
    void confirmLink(const QString& url);
    void notice(const QString& text);

private:
    QString m_html;
    QString m_title;
    QString m_simplified;
    bool m_simplifiedBuilt = false;
    QString m_imageScope;
    std::shared_ptr<ReportImageStore> m_images;
    std::shared_ptr<UrlOpener> m_opener;
    std::shared_ptr<ReportBrowserFile> m_browserFile;
};
