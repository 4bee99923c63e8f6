/*
 * Decides whether the integrations panel is open to the signed-in user and exposes the selected
 * company's id. Both follow shared services: session changes recompute the permission, and company
 * changes are passed on as a signal. The services come from the QML container on completion or
 * directly through setServices().
 */
#include "screens/integrations/integrations_hub_view_model.h"

#include "core/providers/qml_services.h"
#include "features/auth/data/auth_providers.h"
#include "features/integrations/data/integrations_providers.h"
#include "screens/integrations/webhooks_view_model.h"

IntegrationsHubViewModel::IntegrationsHubViewModel(QObject* parent)
    : QObject(parent)
{
}

IntegrationsHubViewModel::~IntegrationsHubViewModel() = default;

void IntegrationsHubViewModel::componentComplete()
{
    // A company already supplied through setServices() wins, so the container does not replace it.
    if (m_company)
        return;
    ProviderContainer* container = QmlServices::container(this);
    if (!container)
        return;
    std::shared_ptr<SessionController> session;
    try {
        session = container->read(sessionControllerProvider);
    } catch (const std::exception&) {
        // A container without a session: the panel stays closed.
    }
    setServices(session, container->read(selectedCompanyIdProvider));
}

void IntegrationsHubViewModel::setServices(std::shared_ptr<SessionController> session,
                                           std::shared_ptr<SelectedCompany> company)
{
    // The old services are shared and may live on, so their connections are cut before the
    // pointers are replaced. Passing the same object again therefore does not connect it twice.
    if (m_session)
        disconnect(m_session.get(), nullptr, this, nullptr);
    if (m_company)
        disconnect(m_company.get(), nullptr, this, nullptr);
    m_session = std::move(session);
    m_company = std::move(company);
    if (m_session)
        connect(m_session.get(), &SessionController::stateChanged, this, &IntegrationsHubViewModel::updateAllowed);
    if (m_company)
        connect(m_company.get(), &SelectedCompany::changed, this, &IntegrationsHubViewModel::companyIdChanged);
    // Brings the state up to date at once, since the new services may not signal until their next
    // change.
    updateAllowed();
    emit companyIdChanged();
}

qint64 IntegrationsHubViewModel::companyId() const
{
    // 0 stands for no company, whether the service is missing or has no id.
    return m_company ? m_company->id().value_or(0) : 0;
}

void IntegrationsHubViewModel::chooseCompany(const QString& text)
{
    if (!m_company)
        return;
    const qint64 id = WebhooksViewModel::keyIdOf(text);
    // An id of 12 is stored as 12; 0 or less clears the selection.
    m_company->setId(id > 0 ? std::optional<qint64>(id) : std::nullopt);
}

void IntegrationsHubViewModel::updateAllowed()
{
    const User* user = m_session ? m_session->state().user() : nullptr;
    // No session or no user means not allowed.
    const bool allowed = user && user->painelIntegracao;
    if (allowed == m_allowed)
        return;
    m_allowed = allowed;
    emit allowedChanged();
}
