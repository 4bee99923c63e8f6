/*
 * Feeds the user's own profile page with the profile card, the version line and sign-out.
 * componentComplete() wires it up: it prepares the logout call, forwards notice board messages and
 * begins following the profile, whose changes are passed on as profileChanged. Signing out stops
 * that following first, then runs the logout and ends with signedOut.
 */
#include "screens/profile/profile_hub_view_model.h"

#include "core/logger/app_logger.h"
#include "core/providers/qml_services.h"
#include "core/text/sanitize.h"
#include "core/version/app_version_provider.h"
#include "features/auth/data/auth_providers.h"
#include "features/profile/data/profile_providers.h"
#include "screens/profile/followed_profile.h"
#include "screens/profile/profile_notice_board.h"

ProfileHubViewModel::ProfileHubViewModel(QObject* parent)
    : QObject(parent)
{
}

ProfileHubViewModel::~ProfileHubViewModel() = default;

QString ProfileHubViewModel::versionLine(const QString& version)
{
    return version.isEmpty() ? QStringLiteral("Versão…") : QStringLiteral("Versão ") + version;
}

void ProfileHubViewModel::componentComplete()
{
    ProviderContainer* container = QmlServices::container(this);
    if (!container)
        return;
    try {
        m_versionText = versionLine(*container->read(appVersionProvider));
    } catch (const std::exception&) {
        // A version that cannot be read falls back to the placeholder line and does not keep the
        // rest of the page from starting.
        m_versionText = versionLine(QString());
    }
    QPointer<ProviderContainer> guard(container);
    m_logout = [guard]() -> QCoro::Task<> {
        // If the container is gone, a task that finishes at once is returned, so runSignOut()
        // still reaches signedOut. The inner lambda captures nothing, since it is destroyed before
        // its task is awaited.
        if (!guard)
            return []() -> QCoro::Task<> { co_return; }();
        return guard->read(sessionControllerProvider)->logout();
    };
    connect(container->read(profileNoticeBoardProvider).get(), &ProfileNoticeBoard::posted, this,
            &ProfileHubViewModel::notice);
    m_profile = new FollowedProfile(container, myProfileProvider, this);
    connect(m_profile, &FollowedProfile::changed, this, &ProfileHubViewModel::profileChanged);
    // Needed even if the profile has nothing new, as versionText shares this signal.
    emit profileChanged();
}

bool ProfileHubViewModel::loading() const
{
    return m_profile && !m_profile->profile() && m_profile->isLoading();
}

QString ProfileHubViewModel::errorText() const
{
    return m_profile && !m_profile->profile() ? sanitizeForText(m_profile->errorMessage()) : QString();
}

bool ProfileHubViewModel::hasProfile() const
{
    return m_profile && m_profile->profile().has_value();
}

QString ProfileHubViewModel::username() const
{
    return hasProfile() ? sanitizeForText(m_profile->profile()->name) : QString();
}

QString ProfileHubViewModel::effectiveName() const
{
    return hasProfile() ? sanitizeForText(m_profile->profile()->effectiveName()) : QString();
}

QString ProfileHubViewModel::avatarUrl() const
{
    return hasProfile() ? m_profile->profile()->avatarUrl.value_or(QString()) : QString();
}

QString ProfileHubViewModel::coverUrl() const
{
    return hasProfile() ? m_profile->profile()->coverUrl.value_or(QString()) : QString();
}

void ProfileHubViewModel::retry()
{
    if (m_profile)
        m_profile->refresh();
}

void ProfileHubViewModel::refresh()
{
    // Only a shown profile is read again (from the repository's copy); a load under way
    // is left to finish.
    if (m_profile && m_profile->profile() && !m_signingOut)
        m_profile->refresh();
}

void ProfileHubViewModel::signOut()
{
    // m_signingOut is not reset afterwards, so one view model signs out at most once.
    if (m_signingOut || !m_logout)
        return;
    m_signingOut = true;
    emit signingOutChanged();
    // Done before the logout starts, so the page no longer follows the profile while the session
    // ends.
    if (m_profile)
        m_profile->stop();
    runSignOut();
}

QCoro::Task<> ProfileHubViewModel::runSignOut()
{
    QPointer<ProfileHubViewModel> self(this);
    // A copy in the coroutine's frame keeps the callable alive if the page is destroyed during the
    // logout.
    const auto logout = m_logout;
    try {
        QCoro::Task<> ending = logout();
        co_await std::move(ending);
    } catch (const std::exception& error) {
        // Sign-out always ends signed out; nothing to show.
        appLog().w(QStringLiteral("[perfil] sair falhou"), error);
    }
    if (!self)
        co_return;
    // Also reached after a logged std::exception, so the screen leaves in that case too.
    emit self->signedOut();
}
