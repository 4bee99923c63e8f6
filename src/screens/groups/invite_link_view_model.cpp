/*
 * Shows a group's invite link built from an optional token, copies it and asks the server to
 * replace it. The token comes in from the page's opener and later from a successful rotation, and
 * the link and the button label are derived from it. A rotation is a coroutine guarded by the busy
 * flag; its result refreshes the shared group value first and the page second, because the page
 * may be gone by then.
 */
#include "screens/groups/invite_link_view_model.h"

#include "core/providers/qml_services.h"
#include "core/text/sanitize.h"
#include "data/http/server_base_url.h"
#include "features/groups/domain/group_rules.h"
#include "platform/media/clipboard.h"
#include "platform/media/media_platform_providers.h"
#include "services/session/session_providers.h"

InviteLinkViewModel::InviteLinkViewModel(QObject* parent)
    : QObject(parent)
{
}

InviteLinkViewModel::~InviteLinkViewModel() = default;

void InviteLinkViewModel::componentComplete()
{
    ProviderContainer* container = QmlServices::container(this);
    if (!container)
        return;
    m_container = container;
    try {
        // If this read throws, the clipboard is not read either, and copy() and rotate() return
        // early on their null members.
        m_repository = container->read(groupsRepositoryProvider);
        m_clipboard = container->read(clipboardProvider);
    } catch (const std::exception&) {
        // The link still shows; copying or rotating without them does nothing.
    }
}

void InviteLinkViewModel::setConversationId(qint64 id)
{
    if (id == m_conversationId)
        return;
    m_conversationId = id;
    emit conversationIdChanged();
}

// A value that is not a string, such as undefined from QML, becomes no token. An empty string
// stays a token: it gives no link, yet it differs from none and so emits the change.
void InviteLinkViewModel::setInviteToken(const QVariant& value)
{
    std::optional<QString> token;
    if (value.typeId() == QMetaType::QString)
        token = value.toString();
    if (token == m_token)
        return;
    m_token = token;
    emit tokenChanged();
}

QString InviteLinkViewModel::link() const
{
    return hasLink() ? GroupRules::inviteLink(serverBaseUrl().toString(), *m_token) : QString();
}

QString InviteLinkViewModel::rotateLabel() const
{
    // Tests for a token, not for a usable link: with an empty token hasLink() is false but the
    // label is still "Trocar link".
    return m_token ? QStringLiteral("Trocar link") : QStringLiteral("Gerar link");
}

void InviteLinkViewModel::copy()
{
    if (!hasLink() || !m_clipboard)
        return;
    m_clipboard->setText(link());
    emit notice(QStringLiteral("Link copiado."));
}

bool InviteLinkViewModel::rotate()
{
    if (m_busy || !m_repository)
        return false;
    // Set before the coroutine starts, so a second tap is refused until runRotate() clears it.
    m_busy = true;
    m_errorText.clear();
    emit busyChanged();
    runRotate();
    return true;
}

QCoro::Task<> InviteLinkViewModel::runRotate()
{
    QPointer<InviteLinkViewModel> self(this);
    const std::shared_ptr<GroupsRepository> repository = m_repository;
    const QPointer<ProviderContainer> container = m_container;
    // The id is fixed before the wait, so the group invalidated below is the one whose token was
    // rotated.
    const qint64 id = m_conversationId;
    QCoro::Task<Result<QString>> rotating = repository->rotateInviteToken(id);
    const Result<QString> rotated = co_await std::move(rotating);
    // The old token is revoked at the server whether or not this page is still open: the
    // group loads again so that no screen offers it any more.
    if (rotated.isOk() && container)
        container->invalidate(groupProvider(id));
    if (!self)
        co_return;
    self->m_busy = false;
    if (rotated.isOk()) {
        // On failure this is skipped and the previous token stays on show beside the error.
        self->m_token = rotated.value();
        emit self->tokenChanged();
    } else {
        self->m_errorText = sanitizeForText(rotated.error());
    }
    emit self->busyChanged();
}
