/*
 * Holds an editable copy of one group's title and permissions plus pending cover and photo
 * changes, and sends them together in a single save. The conversation id and the container must
 * both be in place before the group is followed, so either the id setter or component completion
 * may be the one that starts it. Group changes then arrive through readGroup, which fills the form
 * on the first load and afterwards just refreshes the derived properties. Picking and saving are
 * coroutines that may outlive the page, so they hold shared services and check a guarded pointer
 * after waiting.
 */
#include "screens/groups/group_settings_view_model.h"

#include "core/providers/qml_services.h"
#include "core/text/sanitize.h"
#include "data/http/server_base_url.h"
#include "features/groups/domain/data_url_de_imagem.h"
#include "features/groups/domain/group_rules.h"
#include "platform/media/media_platform_providers.h"
#include "screens/groups/followed_group.h"
#include "services/session/session_providers.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

GroupSettingsViewModel::GroupSettingsViewModel(QObject* parent)
    : QObject(parent)
    , m_followed(new FollowedGroup(this))
{
    connect(m_followed, &FollowedGroup::changed, this, &GroupSettingsViewModel::readGroup);
}

GroupSettingsViewModel::~GroupSettingsViewModel() = default;

// Before componentComplete the id is just stored, since no container exists to follow with;
// afterwards a new id starts following at once.
void GroupSettingsViewModel::setConversationId(qint64 id)
{
    if (id == m_conversationId)
        return;
    m_conversationId = id;
    emit conversationIdChanged();
    emit imagesChanged(); // the server's addresses name the group
    if (m_complete)
        follow();
}

void GroupSettingsViewModel::componentComplete()
{
    // Set before the container lookup, so a later id change still reaches follow(), which itself
    // returns when there is no container.
    m_complete = true;
    ProviderContainer* container = QmlServices::container(this);
    if (!container)
        return;
    m_container = container;
    try {
        // Both reads share one try: if the repository read throws, the picker stays null as well,
        // and save() and runPick() then turn back on their null checks.
        m_repository = container->read(groupsRepositoryProvider);
        m_picker = container->read(imagePickerProvider);
    } catch (const std::exception&) {
        // Without them the form cannot save or pick; the group value reports its own state.
    }
    follow();
}

void GroupSettingsViewModel::follow()
{
    if (!m_container)
        return;
    // Cleared before following, so the first load of the newly followed group fills the form
    // again. retry() leaves the flag alone, so a reload after seeding keeps the user's edits.
    m_seeded = false;
    m_followed->follow(*m_container, m_conversationId);
}

const Group* GroupSettingsViewModel::group() const
{
    return m_followed->group();
}

void GroupSettingsViewModel::readGroup()
{
    const Group* shown = group();
    if (shown && !m_seeded) {
        // The form copies the group once; later loads never overwrite the user's edits.
        m_seeded = true;
        m_title = shown->title;
        m_permissions = shown->permissions;
        emit titleChanged();
        emit permissionsChanged();
    }
    emit groupChanged();
    emit imagesChanged();
}

bool GroupSettingsViewModel::loading() const
{
    return m_followed->isLoading();
}

QString GroupSettingsViewModel::loadError() const
{
    return m_followed->loadError();
}

bool GroupSettingsViewModel::isAdmin() const
{
    return group() && group()->myRole == MemberRole::Admin;
}

bool GroupSettingsViewModel::mayEdit() const
{
    return group() && GroupRules::mayEditSettings(*group());
}

void GroupSettingsViewModel::setTitle(const QString& value)
{
    // The cut happens before the comparison, so typing past the limit yields the same title and
    // emits nothing.
    const QString capped = value.left(GroupRules::kTitleMaxLength);
    if (capped == m_title)
        return;
    m_title = capped;
    emit titleChanged();
}

QString GroupSettingsViewModel::coverUrl() const
{
    return serverImageUrl(m_cover, true);
}

QString GroupSettingsViewModel::photoUrl() const
{
    return serverImageUrl(m_photo, false);
}

QString GroupSettingsViewModel::serverImageUrl(const ImageEdit& image, bool cover) const
{
    // Before the page knows its group there is no image to ask the server for.
    if (image.remove || m_conversationId <= 0)
        return {};
    return GroupRules::groupImageUrl(serverBaseUrl().toString(), m_conversationId, cover);
}

// Changes the local copy; the server learns of it in runSave(). Members who may edit but are not
// admins are turned back here, because mayEdit() is a separate rule.
void GroupSettingsViewModel::setPermission(const QString& key, bool on)
{
    if (!isAdmin())
        return;
    const GroupPermissions next = m_permissions.withFlag(key, on);
    if (next == m_permissions)
        return;
    m_permissions = next;
    emit permissionsChanged();
}

void GroupSettingsViewModel::changeImage(bool cover)
{
    if (mayEdit())
        runPick(cover);
}

QCoro::Task<> GroupSettingsViewModel::runPick(bool cover)
{
    // The page can be destroyed while the gallery is open, so members are reached through this
    // pointer after the wait. The local picker copy keeps the service alive meanwhile.
    QPointer<GroupSettingsViewModel> self(this);
    const std::shared_ptr<ImagePicker> picker = m_picker;
    if (!picker)
        co_return;
    QCoro::Task<GalleryPick> picking = pickFromGallery(picker);
    const GalleryPick pick = co_await std::move(picking);
    if (pick.failure) {
        if (self)
            emit self->notice(QStringLiteral("Não foi possível abrir o seletor: ") + *pick.failure);
        co_return;
    }
    // No file and no failure means nothing was chosen, so the form stays as it was without a
    // notice.
    if (!self || !pick.file || pick.file->path.isEmpty())
        co_return;
    self->acceptImage(cover, pick.file->path);
}

bool GroupSettingsViewModel::acceptImage(bool cover, const QString& path)
{
    // The size is judged before the file is read, so a huge file is never loaded.
    const QFileInfo info(path);
    ImagemDataUrl converted;
    if (info.exists() && info.size() > kMaxGroupImageBytes) {
        converted.erro = QStringLiteral("A imagem passa de 4 MB. Escolha uma menor.");
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            emit notice(QStringLiteral("Não foi possível ler o arquivo."));
            return false;
        }
        // Reads at most one byte past the limit: a file that grew after the size check still shows
        // up as too large, while one exactly at the limit is read whole.
        const QByteArray bytes = file.read(kMaxGroupImageBytes + 1);
        converted = dataUrlDeImagem(bytes, path);
    }
    if (!converted.dataUrl) {
        emit notice(converted.erro.value_or(QString()));
        return false;
    }
    // Reached after all refusals, so a rejected file leaves the earlier choice intact. Clearing
    // the remove flag lets a new image replace a pending removal.
    ImageEdit& edit = cover ? m_cover : m_photo;
    edit.dataUrl = converted.dataUrl;
    edit.preview = QUrl::fromLocalFile(path).toString();
    edit.remove = false;
    emit imagesChanged();
    return true;
}

void GroupSettingsViewModel::removeImage(bool cover)
{
    if (!mayEdit())
        return;
    ImageEdit& edit = cover ? m_cover : m_photo;
    // Drops a picked image along with its preview, so a save cannot carry both new data and a
    // removal for the same picture.
    edit.dataUrl.reset();
    edit.preview.clear();
    edit.remove = true;
    emit imagesChanged();
}

bool GroupSettingsViewModel::save()
{
    if (m_busy || !mayEdit() || !m_repository)
        return false;
    // Raised before runSave() starts, so a second call is refused while the first is pending.
    // errorText shares the busyChanged signal, hence it is cleared before the emit.
    m_busy = true;
    m_errorText.clear();
    emit busyChanged();
    runSave();
    return true;
}

QCoro::Task<> GroupSettingsViewModel::runSave()
{
    QPointer<GroupSettingsViewModel> self(this);
    const std::shared_ptr<GroupsRepository> repository = m_repository;
    const QPointer<ProviderContainer> container = m_container;
    // Kept locally so that the invalidation after the wait names the group that was saved, even if
    // the page's id has changed since.
    const qint64 id = m_conversationId;
    // The photo comes before the cover in both the data and the remove arguments; these pairs
    // share a type, so a swap would still compile. The title is trimmed here and not while typing,
    // so the field keeps its spaces.
    QCoro::Task<Result<void>> saving = repository->updateSettings(id, m_photo.dataUrl, m_cover.dataUrl, m_permissions,
                                                                  m_photo.remove, m_cover.remove, m_title.trimmed());
    const Result<void> done = co_await std::move(saving);
    if (!self)
        co_return;
    if (!done.isOk()) {
        // Releasing the flag allows another attempt, and the form's edits are still in place for
        // it.
        self->m_busy = false;
        self->m_errorText = sanitizeForText(done.error());
        emit self->busyChanged();
        co_return;
    }
    // Every screen that shows the group loads it again; the busy flag stays while the page closes.
    if (container)
        container->invalidate(groupProvider(id));
    emit self->saved();
}

void GroupSettingsViewModel::retry()
{
    m_followed->reload();
}
