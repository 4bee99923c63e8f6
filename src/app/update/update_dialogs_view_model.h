#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <memory>

class UpdateFlow;

/// What the update dialogs show: the update dialog's view for its manifest (with the
/// download's progress and error), and the plain dialogs of a manual check.
class UpdateDialogsViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    /// "error", "installing", "downloading", "ready", "offer"; empty when closed.
    Q_PROPERTY(QString view READ view NOTIFY changed)
    Q_PROPERTY(QString version READ version NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    /// -1 while the size is unknown.
    Q_PROPERTY(double fraction READ fraction NOTIFY changed)
    Q_PROPERTY(QString progressLine READ progressLine NOTIFY changed)
    Q_PROPERTY(bool canInstall READ canInstall NOTIFY changed)
    /// "checkFailed", "upToDate" or empty.
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(QString noticeText READ noticeText NOTIFY changed)

public:
    explicit UpdateDialogsViewModel(QObject* parent = nullptr);
    ~UpdateDialogsViewModel() override;

    void setFlow(std::shared_ptr<UpdateFlow> flow);

    QString view() const;
    QString version() const;
    QString error() const;
    double fraction() const;
    QString progressLine() const;
    bool canInstall() const;
    QString notice() const;
    QString noticeText() const;

    Q_INVOKABLE void startDownload();
    Q_INVOKABLE void cancelDownload();
    Q_INVOKABLE void close();
    Q_INVOKABLE void acknowledgeError();
    Q_INVOKABLE void install();
    Q_INVOKABLE void closeNotice();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void changed();

private:
    std::shared_ptr<UpdateFlow> m_flow;
};
