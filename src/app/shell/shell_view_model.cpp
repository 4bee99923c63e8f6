/*
 * Turns the shell's location into what the rail, the bottom bar and the panes show, and turns taps
 * and drags back into navigation and a stored width. The location getters compute from m_location
 * at each read, so one locationChanged refreshes them together. Taps end in goTo, which asks the
 * NavigationHost to move; the highlight follows only when setLocation is given the new location.
 * Services come from the container in componentComplete or straight from setServices, and the
 * getters have fallback values until then.
 */
#include "app/shell/shell_view_model.h"

#include "app/shell/navigation_host.h"
#include "app/shell/shell_destinations.h"
#include "app/update/update_flow_provider.h"
#include "core/async/detached.h"
#include "core/providers/qml_services.h"
#include "core/version/app_version_provider.h"
#include "data/settings/sidebar_width_provider.h"
#include "data/updater/updater_providers.h"
#include "features/auth/data/auth_providers.h"
#include "shared/navigation/pedido_de_foco_provider.h"

ShellViewModel::ShellViewModel(QObject* parent)
    : QObject(parent)
{
}

ShellViewModel::~ShellViewModel() = default;

void ShellViewModel::componentComplete()
{
    // Services given through setServices before QML finishes the component stay; the sidebar width
    // stands for the whole set here.
    if (m_sidebarWidth)
        return;
    ProviderContainer* container = QmlServices::container(this);
    if (!container)
        return;
    setServices(container->read(sidebarWidthProvider), container->read(updateAvailableProvider),
                container->read(pedidoDeFocoProvider), *container->read(appVersionProvider));
    // The updater and the session are read in separate try blocks, so a container that lacks one
    // can still supply the other.
    try {
        followUpdates(container->read(updateFlowProvider));
    } catch (const std::exception&) {
        // A container without the updater: the button checks nothing.
    }
    try {
        followSession(container->read(sessionControllerProvider));
    } catch (const std::exception&) {
        // A container without a session (the frame shown on its own): no integrations.
    }
}

void ShellViewModel::followUpdates(std::shared_ptr<UpdateFlow> flow)
{
    // Without this the old flow would go on signalling here, and following the same flow twice
    // would connect it twice.
    if (m_updateFlow)
        disconnect(m_updateFlow.get(), nullptr, this, nullptr);
    m_updateFlow = std::move(flow);
    if (m_updateFlow)
        connect(m_updateFlow.get(), &UpdateFlow::changed, this, &ShellViewModel::updateProgressChanged);
    emit updateProgressChanged();
}

double ShellViewModel::updateProgress() const
{
    // -2 lies below every value a running download gives, which is what updateDownloading tests. A
    // download of unknown size gives -1 and one half done gives 0.5, and both count as
    // downloading.
    if (!m_updateFlow || !m_updateFlow->downloads())
        return -2;
    const UpdateDownloadState& state = m_updateFlow->downloads()->state();
    if (state.status != UpdateDownloadStatus::baixando)
        return -2;
    return state.fraction().value_or(-1);
}

void ShellViewModel::checkForUpdates()
{
    if (m_updateFlow)
        detached(m_updateFlow->runManualCheck(), QStringLiteral("[atualizacao] verificação manual"));
}

void ShellViewModel::followSession(std::shared_ptr<SessionController> session)
{
    m_session = std::move(session);
    if (!m_session)
        return;
    const auto update = [this] {
        const User* user = m_session->state().user();
        setIntegrationsAllowed(user && user->painelIntegracao);
    };
    connect(m_session.get(), &SessionController::stateChanged, this, update);
    // The signal tells only of later changes, so the state the session already holds is applied by
    // hand. With no user signed in this gives false.
    update();
}

void ShellViewModel::setServices(std::shared_ptr<SidebarWidthNotifier> sidebarWidth,
                                 std::shared_ptr<UpdateAvailableState> updateAvailable,
                                 std::shared_ptr<PedidoDeFocoNotifier> pedidoDeFoco, QString versionText)
{
    // The old services are shared and may live on, so their signals are cut before the pointers
    // are replaced.
    if (m_sidebarWidth)
        disconnect(m_sidebarWidth.get(), nullptr, this, nullptr);
    if (m_updateAvailable)
        disconnect(m_updateAvailable.get(), nullptr, this, nullptr);
    m_sidebarWidth = std::move(sidebarWidth);
    m_updateAvailable = std::move(updateAvailable);
    m_pedidoDeFoco = std::move(pedidoDeFoco);
    m_versionText = std::move(versionText);
    if (m_sidebarWidth)
        connect(m_sidebarWidth.get(), &SidebarWidthNotifier::valueChanged, this,
                &ShellViewModel::sidebarWidthChanged);
    if (m_updateAvailable)
        connect(m_updateAvailable.get(), &UpdateAvailableState::availableChanged, this,
                &ShellViewModel::updateAvailableChanged);
    // Announced without comparing old and new values, because the bindings may have read the
    // fallbacks before the services came.
    emit sidebarWidthChanged();
    emit updateAvailableChanged();
    emit versionTextChanged();
}

void ShellViewModel::setLocation(const QString& location)
{
    // Setting the same location again must not make the bindings run again.
    if (location == m_location)
        return;
    m_location = location;
    emit locationChanged();
}

void ShellViewModel::setNavigation(NavigationHost* navigation)
{
    if (navigation == m_navigation)
        return;
    // Held as a QPointer: if the host is destroyed first it reads as null, and goTo then does
    // nothing.
    m_navigation = navigation;
    emit navigationChanged();
}

int ShellViewModel::railIndex() const
{
    // QML gets a plain int, so an empty result becomes -1: "/settings" gives -1, "/calls" gives 2.
    return ShellDestinations::railIndex(m_location).value_or(-1);
}

int ShellViewModel::navIndex() const
{
    return ShellDestinations::navIndex(m_location);
}

bool ShellViewModel::routedScreenInMainPane() const
{
    return ShellDestinations::routedScreenInMainPane(m_location);
}

bool ShellViewModel::narrowChromeVisible() const
{
    return ShellDestinations::narrowChromeVisible(m_location);
}

double ShellViewModel::sidebarWidth() const
{
    // The drag width wins over the stored one, so the edge can follow the pointer without a write
    // at each move.
    if (m_dragWidth)
        return *m_dragWidth;
    return m_sidebarWidth ? m_sidebarWidth->value() : SidebarWidthNotifier::kDefault;
}

bool ShellViewModel::updateAvailable() const
{
    return m_updateAvailable && m_updateAvailable->available();
}

void ShellViewModel::setIntegrationsAllowed(bool allowed)
{
    if (allowed == m_integrationsAllowed)
        return;
    m_integrationsAllowed = allowed;
    emit integrationsAllowedChanged();
}

void ShellViewModel::goTo(const QString& location)
{
    // An out-of-range rail index arrives here as an empty location and is dropped.
    if (m_navigation && !location.isEmpty())
        m_navigation->go(location);
}

void ShellViewModel::railTapped(int index)
{
    goTo(ShellDestinations::railLocation(index));
}

bool ShellViewModel::navTapped(int index)
{
    const QString location = ShellDestinations::navLocation(index);
    // An index out of range also ends here, so it gives false just like "Mais".
    if (location.isEmpty())
        return false;
    goTo(location);
    return true;
}

void ShellViewModel::dragBy(double dx)
{
    // `dx` is the step since the last call, not the distance from the start. From a stored 300,
    // steps of 10 and 5 give 310 and then 315, if both are within the limits. Movement past a
    // limit is not saved up, so turning back moves the edge at once.
    const double from = m_dragWidth.value_or(m_sidebarWidth ? m_sidebarWidth->value() : SidebarWidthNotifier::kDefault);
    m_dragWidth = SidebarWidthNotifier::clamp(from + dx);
    emit sidebarWidthChanged();
}

void ShellViewModel::dragEnded()
{
    if (!m_dragWidth)
        return;
    // The width is copied before the reset empties it. The reset comes before the store, so
    // bindings woken by the notifier already read the stored width and find dragging false.
    const double width = *m_dragWidth;
    m_dragWidth.reset();
    if (m_sidebarWidth)
        m_sidebarWidth->set(width); // publishes at once; the write goes on by itself
    // Dragging has changed even if the notifier had nothing to announce, or if there is none.
    emit sidebarWidthChanged();
}

void ShellViewModel::openAudioMessage(qint64 conversationId, qint64 messageId)
{
    if (conversationId <= 0)
        return;
    // The request is set before navigating, so it is already there when the chat opens.
    // Conversation 42 leads to "/chat/42".
    if (m_pedidoDeFoco)
        m_pedidoDeFoco->set(PedidoDeFoco{conversationId, messageId});
    goTo(QStringLiteral("/chat/%1").arg(conversationId));
}
