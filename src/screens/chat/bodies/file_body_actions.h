#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class MediaDownloader;
class SystemFileOpener;

/// The actions of a file body: download and open, view a PDF, expand an HTML file, watch a
/// video. Each fetches a local copy through the media downloader first; one runs at a time
/// (`busyAction` is "download", "view", "html" or "video" while it runs, empty otherwise),
/// and none runs for a message the server does not hold yet.
///
/// What the user must read comes out as `notice`; the viewers are the screen's, asked for
/// with `pdfRequested`, `htmlRequested` and `videoRequested`. A downloaded file is opened
/// with the system's default application, except programs and scripts, which are never
/// launched: the user reads where the file was saved instead.
///
/// A list that reuses its rows gives the body another message by a new `messageId`: the
/// busy state belongs to the message before, so it ends at once, and what that message's
/// action still brings (a notice, a viewer) is dropped.
class FileBodyActions : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(QVariant messageId READ messageId WRITE setMessageId NOTIFY inputChanged)
    Q_PROPERTY(QVariant fileName READ fileName WRITE setFileName NOTIFY inputChanged)
    Q_PROPERTY(QVariant fileMime READ fileMime WRITE setFileMime NOTIFY inputChanged)
    Q_PROPERTY(QVariant fileSize READ fileSize WRITE setFileSize NOTIFY inputChanged)
    Q_PROPERTY(QString busyAction READ busyAction NOTIFY busyActionChanged)

public:
    explicit FileBodyActions(QObject* parent = nullptr);
    ~FileBodyActions() override;

    void setServices(std::shared_ptr<MediaDownloader> downloader, std::shared_ptr<SystemFileOpener> opener);

    QVariant messageId() const { return m_messageId; }
    void setMessageId(const QVariant& id);
    QVariant fileName() const { return m_fileName; }
    void setFileName(const QVariant& name);
    QVariant fileMime() const { return m_fileMime; }
    void setFileMime(const QVariant& mime);
    QVariant fileSize() const { return m_fileSize; }
    void setFileSize(const QVariant& size);
    QString busyAction() const { return m_busy; }

    /// Downloads the file and opens it with the system's application.
    Q_INVOKABLE void download();
    /// Downloads a PDF and asks for the PDF viewer.
    Q_INVOKABLE void view();
    /// Downloads an HTML file, reads it and asks for the report viewer.
    Q_INVOKABLE void viewHtml();
    /// Downloads a video and asks for the video player.
    Q_INVOKABLE void watch();

    void classBegin() override {}
    void componentComplete() override;

    static QString downloadFailedText() { return QStringLiteral("Não foi possível baixar o arquivo."); }
    static QString openFailedText() { return QStringLiteral("Não foi possível abrir o arquivo."); }
    static QString savedAtText(const QString& path) { return QStringLiteral("Arquivo salvo em: ") + path; }
    static QString tooLargeText() { return QStringLiteral("Arquivo muito grande para expandir, use Baixar."); }

signals:
    void inputChanged();
    void busyActionChanged();
    void notice(const QString& text);
    void pdfRequested(const QString& path, const QString& title);
    void htmlRequested(const QString& html, const QString& title);
    void videoRequested(const QString& path, qint64 messageId, const QVariant& fileSize, const QString& fileName);

private:
    /// The message id when an action may start now (server id, nothing busy).
    std::optional<qint64> startableId() const;
    /// Whether an action started for the message shown at `generation` may still speak.
    static bool stillShowing(const QPointer<FileBodyActions>& self, quint64 generation);
    void setBusy(const QString& action);
    QCoro::Task<> runDownload(qint64 id);
    QCoro::Task<> runView(qint64 id);
    QCoro::Task<> runViewHtml(qint64 id);
    QCoro::Task<> runWatch(qint64 id);
    /// A local copy of the attachment, or none (the notice is given here).
    QCoro::Task<std::optional<QString>> ensureLocal(qint64 id, quint64 generation);

    std::shared_ptr<MediaDownloader> m_downloader;
    std::shared_ptr<SystemFileOpener> m_opener;
    QVariant m_messageId;
    QVariant m_fileName;
    QVariant m_fileMime;
    QVariant m_fileSize;
    QString m_busy;
    // Counts the messages the body has shown (see the class comment).
    quint64 m_messageGeneration = 0;
};
