/*
 * Drives the page of one other user, from setting the peer to saving notes and nickname. start()
 * does its work once, when the QML object is complete and a peer is set, whichever comes last; it
 * reads the services, creates the timers and begins following the profile. From then on profile
 * changes run through hydrateNotes() and nickname map changes through hydrateNickname(), which
 * fill the editable fields. The two saves run as coroutines on copies of those fields and report
 * back through the state signals.
 */
#include "screens/profile/peer_profile_view_model.h"

#include "core/providers/qml_services.h"
#include "core/text/ecma_text.h"
#include "core/text/sanitize.h"
#include "core/time/clock_provider.h"
#include "features/contacts/data/contacts_providers.h"
#include "features/profile/data/profile_providers.h"
#include "features/profile/domain/profile_rules.h"
#include "screens/profile/followed_profile.h"

PeerProfileViewModel::PeerProfileViewModel(QObject* parent)
    : QObject(parent)
{
}

PeerProfileViewModel::~PeerProfileViewModel() = default;

void PeerProfileViewModel::setPeer(const QString& peer)
{
    // After start() has created m_profile, a different peer is dropped without a signal.
    if (peer == m_peer || m_profile) // one user per page
        return;
    m_peer = peer;
    emit peerChanged();
    start();
}

void PeerProfileViewModel::componentComplete()
{
    m_completed = true;
    start();
}

void PeerProfileViewModel::start()
{
    // setPeer() and componentComplete() both end here and may come in either order, so the first
    // call usually finds one condition unmet and the second one goes through.
    if (!m_completed || m_peer.isEmpty() || m_profile)
        return;
    ProviderContainer* container = QmlServices::container(this);
    if (!container)
        return;
    try {
        // If this read throws, m_repository stays null and saveNotes() returns at once, while the
        // profile and nickname parts still start.
        m_repository = container->read(peerProfileRepositoryProvider);
    } catch (const std::exception&) {
        // The profile value reports what is missing.
    }
    try {
        m_nicknames = container->read(contactNicknamesProvider);
        // Connected before the first hydrateNickname() below, so a map that is still loading can
        // fill the fields when it arrives.
        connect(m_nicknames.get(), &ContactNicknamesNotifier::changed, this, &PeerProfileViewModel::hydrateNickname);
    } catch (const std::exception&) {
        m_nicknames.reset();
    }
    m_clock = container->read(clockProvider);
    m_notesMark = m_clock->createTimer();
    m_notesMark->setSingleShot(true);
    connect(m_notesMark.get(), &ClockTimer::timeout, this, [this] {
        m_notesSaved = false;
        emit notesStateChanged();
    });
    m_nicknameMark = m_clock->createTimer();
    m_nicknameMark->setSingleShot(true);
    connect(m_nicknameMark.get(), &ClockTimer::timeout, this, [this] {
        m_nicknameSaved = false;
        emit nicknameStateChanged();
    });

    // The view model is the QObject parent and so deletes it. A non-null m_profile also marks the
    // page as started for setPeer() and start().
    m_profile = new FollowedProfile(container, peerProfileProvider(m_peer), this);
    connect(m_profile, &FollowedProfile::changed, this, [this] {
        hydrateNotes();
        emit profileChanged();
    });
    // Both fills are also done by hand, because the connections above report only what changes
    // after them.
    hydrateNotes();
    hydrateNickname();
    emit profileChanged();
}

bool PeerProfileViewModel::loading() const
{
    // Also true before start() has run. Once a profile value is held, reading it again does not
    // bring the loading state back.
    return !m_profile || (!m_profile->profile() && m_profile->isLoading());
}

QString PeerProfileViewModel::errorText() const
{
    // An error is shown only while there is no profile value, so a failed re-read does not replace
    // a profile already on screen.
    return m_profile && !m_profile->profile() ? sanitizeForText(m_profile->errorMessage()) : QString();
}

bool PeerProfileViewModel::hasProfile() const
{
    return m_profile && m_profile->profile().has_value();
}

QString PeerProfileViewModel::username() const
{
    return hasProfile() ? sanitizeForText(m_profile->profile()->name) : QString();
}

QString PeerProfileViewModel::effectiveName() const
{
    return hasProfile() ? sanitizeForText(m_profile->profile()->effectiveName()) : QString();
}

QString PeerProfileViewModel::avatarUrl() const
{
    return hasProfile() ? m_profile->profile()->avatarUrl.value_or(QString()) : QString();
}

QString PeerProfileViewModel::coverUrl() const
{
    return hasProfile() ? m_profile->profile()->coverUrl.value_or(QString()) : QString();
}

QString PeerProfileViewModel::aboutText() const
{
    const QString about = hasProfile() ? sanitizeForText(m_profile->profile()->about) : QString();
    return about.isEmpty() ? QStringLiteral("—") : about;
}

bool PeerProfileViewModel::isBot() const
{
    return hasProfile() && ProfileRules::isBotAccount(m_profile->profile()->name);
}

void PeerProfileViewModel::setNotesText(const QString& text)
{
    // left() counts UTF-16 units, so a character outside the basic plane, such as most emoji, uses
    // two of the 50000.
    const QString cut = text.left(50000);
    if (cut == m_notesText)
        return;
    m_notesText = cut;
    emit notesTextChanged();
}

void PeerProfileViewModel::setNicknameText(const QString& text)
{
    const QString cut = text.left(60);
    if (cut == m_nicknameText)
        return;
    m_nicknameText = cut;
    emit nicknameTextChanged();
}

void PeerProfileViewModel::setShowInLists(bool show)
{
    if (show == m_showInLists)
        return;
    m_showInLists = show;
    emit showInListsChanged();
}

void PeerProfileViewModel::hydrateNotes()
{
    if (!hasProfile())
        return;
    const QString given = m_profile->profile()->notes.value_or(QString());
    // Skips notes that were already offered. If the profile gave "abc" and the user cleared the
    // editor, another change with "abc" stops here and the editor stays empty.
    if (m_notesTaken && *m_notesTaken == given)
        return;
    // Recorded even when the editor keeps its own text: with "abd" typed and "xyz" given,
    // m_notesTaken becomes "xyz" and the text stays "abd".
    m_notesTaken = given;
    if (m_notesText.isEmpty() || m_notesText == given)
        setNotesText(given);
}

void PeerProfileViewModel::hydrateNickname()
{
    if (m_nicknameFilled || !m_nicknames)
        return;
    const std::optional<ContactNickname> entry = m_nicknames->forUsername(m_peer);
    if (!entry && m_nicknames->isLoading())
        return; // the map has not arrived; `changed` brings it
    // Set with or without an entry, so later changes of the map leave the nickname and the switch
    // as the user has them.
    m_nicknameFilled = true;
    if (entry) {
        setNicknameText(entry->nickname);
        setShowInLists(entry->showInLists);
    }
}

void PeerProfileViewModel::saveNotes()
{
    if (m_notesSaving || !m_repository)
        return;
    m_notesSaving = true;
    m_notesError.clear();
    emit notesStateChanged();
    // Peer and notes are passed by value into the coroutine's frame, so typing during the save
    // does not alter what is sent.
    runSaveNotes(m_peer, m_notesText);
}

QCoro::Task<> PeerProfileViewModel::runSaveNotes(QString peer, QString notes)
{
    // The page can be destroyed while the save is suspended, so members are reached through this
    // pointer after the await, once it has been checked.
    QPointer<PeerProfileViewModel> self(this);
    // Keeps the repository alive until the save ends, even if the view model and its own reference
    // are gone.
    const std::shared_ptr<PeerProfileRepository> repository = m_repository;
    QCoro::Task<Result<void>> saving = repository->saveNotes(peer, notes);
    const Result<void> saved = co_await std::move(saving);
    if (!self)
        co_return;
    self->m_notesSaving = false;
    if (saved.isErr()) {
        self->m_notesError = sanitizeForText(saved.error());
        emit self->notesStateChanged();
        co_return;
    }
    self->m_notesSaved = true;
    self->m_notesError.clear();
    // Ends a countdown left from an earlier save: with successes at 0 s and 1.5 s, the mark goes
    // at 3.5 s, not at 2 s.
    self->m_notesMark->stop();
    self->m_notesMark->start(std::chrono::milliseconds(kMarkMs));
    emit self->notesStateChanged();
}

void PeerProfileViewModel::saveNickname()
{
    if (m_nicknameSaving || !m_nicknames)
        return;
    m_nicknameSaving = true;
    m_nicknameError.clear();
    emit nicknameStateChanged();
    runSaveNickname(m_peer, m_nicknameText, m_showInLists);
}

QCoro::Task<> PeerProfileViewModel::runSaveNickname(QString peer, QString nickname, bool showInLists)
{
    QPointer<PeerProfileViewModel> self(this);
    const std::shared_ptr<ContactNicknamesNotifier> nicknames = m_nicknames;
    bool failed = false;
    try {
        QCoro::Task<> saving = nicknames->save(peer, nickname, showInLists);
        co_await std::move(saving);
    } catch (...) {
        // Failure arrives here as an exception, not a Result. Keeping it in a flag lets both
        // outcomes pass the same check for a destroyed page.
        failed = true;
    }
    if (!self)
        co_return;
    self->m_nicknameSaving = false;
    if (failed) {
        // An earlier success may still be within its 2 s, and its mark must not stand beside the
        // error.
        self->m_nicknameSaved = false;
        self->m_nicknameError = QStringLiteral("Não foi possível salvar o apelido.");
        emit self->nicknameStateChanged();
        co_return;
    }
    self->m_nicknameSaved = true;
    self->m_nicknameMark->stop();
    self->m_nicknameMark->start(std::chrono::milliseconds(kMarkMs));
    emit self->nicknameStateChanged();
}
