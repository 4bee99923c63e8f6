/*
 * Backs the profile form: it follows the user's profile, copies its name and "about" into editable
 * fields once, and saves them or uploads new pictures. Saves and uploads run as coroutines that
 * hold their own references to the services and check that the view-model still exists after each
 * await. Both refresh the followed profile on success. Outcomes reach the user as notices, except
 * that a successful save posts to the notice board when there is one and then asks the page to
 * close.
 */
#include "screens/profile/edit_profile_view_model.h"

#include "core/providers/qml_services.h"
#include "core/text/ecma_text.h"
#include "core/text/sanitize.h"
#include "features/profile/data/profile_providers.h"
#include "screens/profile/followed_profile.h"
#include "screens/profile/profile_notice_board.h"
#include "platform/media/media_platform_providers.h"

EditProfileViewModel::EditProfileViewModel(QObject* parent)
    : QObject(parent)
{
}

EditProfileViewModel::~EditProfileViewModel() = default;

void EditProfileViewModel::componentComplete()
{
    ProviderContainer* container = QmlServices::container(this);
    if (!container)
        return;
    m_container = container;
    // The reads run in order, so a throw leaves that service and the later ones unset. `save` and
    // `runUpload` test for the ones they need.
    try {
        m_repository = container->read(profileRepositoryProvider);
        m_picker = container->read(imagePickerProvider);
        m_board = container->read(profileNoticeBoardProvider);
    } catch (const std::exception&) {
        // Without them the form stays as it is; the profile value reports the failure.
    }
    m_profile = new FollowedProfile(container, myProfileProvider, this);
    connect(m_profile, &FollowedProfile::changed, this, [this] {
        seedOnce();
        emit profileChanged();
    });
    // The profile may already be loaded, in which case the form must be filled without waiting for
    // a change.
    seedOnce();
    emit profileChanged();
}

void EditProfileViewModel::seedOnce()
{
    // Seeding happens once, at the first available profile. Later changes, such as the refresh
    // after a picture upload, therefore do not overwrite what the user has typed.
    if (m_seeded || !m_profile || !m_profile->profile())
        return;
    m_seeded = true;
    setDisplayName(m_profile->profile()->displayName.value_or(QString()));
    setAbout(m_profile->profile()->about.value_or(QString()));
}

bool EditProfileViewModel::loading() const
{
    // Once a profile is held, a refresh does not count as loading, so the form stays up. Errors
    // follow the same rule in `errorText`.
    return m_profile && !m_profile->profile() && m_profile->isLoading();
}

QString EditProfileViewModel::errorText() const
{
    return m_profile && !m_profile->profile() ? sanitizeForText(m_profile->errorMessage()) : QString();
}

bool EditProfileViewModel::hasProfile() const
{
    return m_profile && m_profile->profile().has_value();
}

QString EditProfileViewModel::username() const
{
    return hasProfile() ? sanitizeForText(m_profile->profile()->name) : QString();
}

QString EditProfileViewModel::effectiveName() const
{
    return hasProfile() ? sanitizeForText(m_profile->profile()->effectiveName()) : QString();
}

QString EditProfileViewModel::avatarUrl() const
{
    return hasProfile() ? m_profile->profile()->avatarUrl.value_or(QString()) : QString();
}

void EditProfileViewModel::setDisplayName(const QString& value)
{
    if (value == m_displayName)
        return;
    m_displayName = value;
    emit displayNameChanged();
}

void EditProfileViewModel::setAbout(const QString& value)
{
    if (value == m_about)
        return;
    m_about = value;
    emit aboutChanged();
}

QString EditProfileViewModel::validateDisplayName(const QString& value)
{
    // `size()` counts UTF-16 units, so many emoji use up two or more of the allowance.
    return value.size() > kDisplayNameMax ? QStringLiteral("Nome exibido pode ter no máximo 120 caracteres.") : QString();
}

QString EditProfileViewModel::validateAbout(const QString& value)
{
    return value.size() > kAboutMax ? QStringLiteral("O \"sobre\" pode ter no máximo 500 caracteres.") : QString();
}

// Returns true when a save was started, not when it succeeded; the result comes later through
// signals.
bool EditProfileViewModel::save()
{
    if (m_saving || !hasProfile() || !m_repository)
        return false;
    // Both fields are checked before returning, so both messages can show at once. The check sees
    // the untrimmed text, so surrounding blanks count towards the limits.
    const QString nameError = validateDisplayName(m_displayName);
    const QString aboutError = validateAbout(m_about);
    // This also runs when errors disappear, which clears old messages once the fields are valid.
    if (nameError != m_displayNameError || aboutError != m_aboutError) {
        m_displayNameError = nameError;
        m_aboutError = aboutError;
        emit fieldErrorsChanged();
    }
    if (!nameError.isEmpty() || !aboutError.isEmpty())
        return false;
    // Set before the coroutine starts, so a second call during the save is refused at the top.
    m_saving = true;
    emit savingChanged();
    runSave(EcmaText::trim(m_displayName), EcmaText::trim(m_about));
    return true;
}

// Texts are passed by value: edits made while the request runs do not alter what is sent.
QCoro::Task<> EditProfileViewModel::runSave(QString displayName, QString about)
{
    QPointer<EditProfileViewModel> self(this);
    const std::shared_ptr<ProfileRepository> repository = m_repository;
    QCoro::Task<Result<Profile>> saving = repository->updateProfile(displayName, about);
    const Result<Profile> saved = co_await std::move(saving);
    if (!self)
        co_return;
    if (saved.isOk()) {
        // The saving flag stays: the page is closing.
        if (self->m_profile)
            self->m_profile->refresh();
        // The page closes: the page below shows the message.
        if (self->m_board)
            self->m_board->post(QStringLiteral("Perfil atualizado."));
        else
            emit self->notice(QStringLiteral("Perfil atualizado."));
        emit self->closeRequested();
        co_return;
    }
    // After a failure the typed text is untouched and the flag drops, so the user can try again.
    emit self->notice(sanitizeForText(saved.error()));
    self->m_saving = false;
    emit self->savingChanged();
}

void EditProfileViewModel::changeAvatar(const QString& action)
{
    if (action == QLatin1String("remove")) {
        emit notice(QStringLiteral("Remover ainda não está disponível."));
        return;
    }
    // Any other action name is ignored.
    if (action == QLatin1String("gallery") || action == QLatin1String("camera"))
        runUpload(true);
}

void EditProfileViewModel::changeCover()
{
    runUpload(false);
}

// Values run from 0 to 1 during an upload, and -1 marks that none is under way. The flag chooses
// which of the two progress values is changed and announced.
void EditProfileViewModel::setProgress(bool avatar, double value)
{
    double& progress = avatar ? m_avatarProgress : m_coverProgress;
    if (progress == value)
        return;
    progress = value;
    if (avatar)
        emit avatarProgressChanged();
    else
        emit coverProgressChanged();
}

QCoro::Task<> EditProfileViewModel::runUpload(bool avatar)
{
    QPointer<EditProfileViewModel> self(this);
    const std::shared_ptr<ImagePicker> picker = m_picker;
    const std::shared_ptr<ProfileRepository> repository = m_repository;
    if (!picker || !repository)
        co_return;
    // The desktop has no camera: every source is the file chooser.
    QCoro::Task<GalleryPick> picking = pickFromGallery(picker);
    const GalleryPick pick = co_await std::move(picking);
    // A chooser that could not open is reported.
    if (pick.failure) {
        if (self)
            emit self->notice(QStringLiteral("Não foi possível abrir o seletor: ") + *pick.failure);
        co_return;
    }
    const std::optional<PickedFile>& picked = pick.file;
    // Closing the chooser without a file ends quietly, before any progress has been shown.
    if (!self || !picked || picked->path.isEmpty())
        co_return;

    self->setProgress(avatar, 0);
    // The callback may fire after the view-model is gone, hence the guarded pointer. A total of 0
    // or less is skipped, which avoids the division and keeps the last value; 256 of 1024 bytes
    // gives 0.25.
    const SendProgress progress = [self, avatar](qint64 sent, qint64 total) {
        if (self && total > 0)
            self->setProgress(avatar, std::clamp(double(sent) / double(total), 0.0, 1.0));
    };
    QCoro::Task<Result<QString>> uploading = avatar ? repository->uploadAvatar(picked->path, progress)
                                                    : repository->uploadCover(picked->path, progress);
    const Result<QString> uploaded = co_await std::move(uploading);
    if (!self)
        co_return;
    // Reset on success and failure alike, before the notice, so the progress display does not
    // linger.
    self->setProgress(avatar, -1);
    if (uploaded.isOk()) {
        if (self->m_profile)
            self->m_profile->refresh();
        emit self->notice(avatar ? QStringLiteral("Foto atualizada.") : QStringLiteral("Capa atualizada."));
    } else {
        emit self->notice(sanitizeForText(uploaded.error()));
    }
}
