#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <memory>

class SelectedCompany;
class SessionController;

/// The integrations hub: whether the signed-in user may use the panel (followed while the
/// hub is shown) and the company the pages open for.
class IntegrationsHubViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool allowed READ allowed NOTIFY allowedChanged)
    /// The company in scope; 0 when none is.
    Q_PROPERTY(qint64 companyId READ companyId NOTIFY companyIdChanged)

public:
    explicit IntegrationsHubViewModel(QObject* parent = nullptr);
    ~IntegrationsHubViewModel() override;

    void setServices(std::shared_ptr<SessionController> session, std::shared_ptr<SelectedCompany> company);

    bool allowed() const { return m_allowed; }
    qint64 companyId() const;
    /// Puts the company typed by the user in scope: a positive whole number, anything else
    /// clears it.
    Q_INVOKABLE void chooseCompany(const QString& text);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void allowedChanged();
    void companyIdChanged();

private:
    void updateAllowed();

    std::shared_ptr<SessionController> m_session;
    std::shared_ptr<SelectedCompany> m_company;
    bool m_allowed = false;
};
