#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class Clock;
class ClockTimer;
class ContactNicknamesNotifier;
class FollowedProfile;
class PeerProfileRepository;

/// Another user's profile page: the profile, the device-local nickname with its list
/// switch, and the signed-in user's private notes on that user (not for bots).
///
/// The notes editor takes the profile's notes only while it is empty or holds exactly
/// them, so text being typed is never overwritten. Each card shows "Salvo com sucesso" for
/// 2 s after a save; a second save restarts the 2 s. A failed save clears the saving state
/// and shows its text; the card stays usable.
class PeerProfileViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(QString peer READ peer WRITE setPeer NOTIFY peerChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY profileChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY profileChanged)
    Q_PROPERTY(bool hasProfile READ hasProfile NOTIFY profileChanged)
    Q_PROPERTY(QString username READ username NOTIFY profileChanged)
    Q_PROPERTY(QString effectiveName READ effectiveName NOTIFY profileChanged)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY profileChanged)
    Q_PROPERTY(QString coverUrl READ coverUrl NOTIFY profileChanged)
    Q_PROPERTY(QString aboutText READ aboutText NOTIFY profileChanged)
    Q_PROPERTY(bool isBot READ isBot NOTIFY profileChanged)

    Q_PROPERTY(QString notesText READ notesText WRITE setNotesText NOTIFY notesTextChanged)
    Q_PROPERTY(bool notesSaving READ notesSaving NOTIFY notesStateChanged)
    Q_PROPERTY(bool notesSaved READ notesSaved NOTIFY notesStateChanged)
    Q_PROPERTY(QString notesError READ notesError NOTIFY notesStateChanged)

    Q_PROPERTY(QString nicknameText READ nicknameText WRITE setNicknameText NOTIFY nicknameTextChanged)
    Q_PROPERTY(bool showInLists READ showInLists WRITE setShowInLists NOTIFY showInListsChanged)
    Q_PROPERTY(bool nicknameSaving READ nicknameSaving NOTIFY nicknameStateChanged)
    Q_PROPERTY(bool nicknameSaved READ nicknameSaved NOTIFY nicknameStateChanged)
    Q_PROPERTY(QString nicknameError READ nicknameError NOTIFY nicknameStateChanged)

public:
    static constexpr int kMarkMs = 2000;

    explicit PeerProfileViewModel(QObject* parent = nullptr);
    ~PeerProfileViewModel() override;

    QString peer() const { return m_peer; }
    void setPeer(const QString& peer);

    bool loading() const;
    QString errorText() const;
    bool hasProfile() const;
    QString username() const;
    QString effectiveName() const;
    QString avatarUrl() const;
    QString coverUrl() const;
    /// The about text, or "—" when it is empty.
    QString aboutText() const;
    bool isBot() const;

    QString notesText() const { return m_notesText; }
    void setNotesText(const QString& text);
    bool notesSaving() const { return m_notesSaving; }
    bool notesSaved() const { return m_notesSaved; }
    QString notesError() const { return m_notesError; }

    QString nicknameText() const { return m_nicknameText; }
    void setNicknameText(const QString& text);
    bool showInLists() const { return m_showInLists; }
    void setShowInLists(bool show);
    bool nicknameSaving() const { return m_nicknameSaving; }
    bool nicknameSaved() const { return m_nicknameSaved; }
    QString nicknameError() const { return m_nicknameError; }

    Q_INVOKABLE void saveNotes();
    Q_INVOKABLE void saveNickname();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void peerChanged();
    void profileChanged();
    void notesTextChanged();
    void notesStateChanged();
    void nicknameTextChanged();
    void showInListsChanged();
    void nicknameStateChanged();

private:
    void start();
    void hydrateNotes();
    void hydrateNickname();
    QCoro::Task<> runSaveNotes(QString peer, QString notes);
    QCoro::Task<> runSaveNickname(QString peer, QString nickname, bool showInLists);

    bool m_completed = false;
    QString m_peer;
    FollowedProfile* m_profile = nullptr;
    std::shared_ptr<PeerProfileRepository> m_repository;
    std::shared_ptr<ContactNicknamesNotifier> m_nicknames;
    std::shared_ptr<Clock> m_clock;
    std::unique_ptr<ClockTimer> m_notesMark;
    std::unique_ptr<ClockTimer> m_nicknameMark;

    QString m_notesText;
    std::optional<QString> m_notesTaken;
    bool m_notesSaving = false;
    bool m_notesSaved = false;
    QString m_notesError;

    QString m_nicknameText;
    bool m_showInLists = false;
    bool m_nicknameFilled = false;
    bool m_nicknameSaving = false;
    bool m_nicknameSaved = false;
    QString m_nicknameError;
};
