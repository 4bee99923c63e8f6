#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>

class FollowedProfile;
class ImagePicker;
class ProfileNoticeBoard;
class ProfileRepository;
class ProviderContainer;

/// The edit profile screen: the display name and about text (filled once from the
/// profile, saved trimmed), and the avatar and cover uploads with their progress. The two
/// uploads and a save may run together; only a save disables the form.
class EditProfileViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(bool loading READ loading NOTIFY profileChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY profileChanged)
    Q_PROPERTY(bool hasProfile READ hasProfile NOTIFY profileChanged)
    Q_PROPERTY(QString username READ username NOTIFY profileChanged)
    Q_PROPERTY(QString effectiveName READ effectiveName NOTIFY profileChanged)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY profileChanged)
    Q_PROPERTY(QString displayName READ displayName WRITE setDisplayName NOTIFY displayNameChanged)
    Q_PROPERTY(QString about READ about WRITE setAbout NOTIFY aboutChanged)
    Q_PROPERTY(QString displayNameError READ displayNameError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString aboutError READ aboutError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    /// 0 to 1 while an upload runs; below 0 otherwise.
    Q_PROPERTY(double avatarProgress READ avatarProgress NOTIFY avatarProgressChanged)
    Q_PROPERTY(double coverProgress READ coverProgress NOTIFY coverProgressChanged)

public:
    static constexpr int kDisplayNameMax = 120;
    static constexpr int kAboutMax = 500;

    explicit EditProfileViewModel(QObject* parent = nullptr);
    ~EditProfileViewModel() override;

    bool loading() const;
    QString errorText() const;
    bool hasProfile() const;
    QString username() const;
    QString effectiveName() const;
    QString avatarUrl() const;
    QString displayName() const { return m_displayName; }
    void setDisplayName(const QString& value);
    QString about() const { return m_about; }
    void setAbout(const QString& value);
    QString displayNameError() const { return m_displayNameError; }
    QString aboutError() const { return m_aboutError; }
    bool saving() const { return m_saving; }
    double avatarProgress() const { return m_avatarProgress; }
    double coverProgress() const { return m_coverProgress; }

    /// Validates and saves the trimmed values. False when nothing was sent.
    Q_INVOKABLE bool save();
    /// The avatar sheet's answer: "gallery", "camera", "remove" or "cancel".
    Q_INVOKABLE void changeAvatar(const QString& action);
    Q_INVOKABLE void changeCover();

    /// The validators' texts ("" when valid); lengths in UTF-16 units, nothing trimmed.
    static QString validateDisplayName(const QString& value);
    static QString validateAbout(const QString& value);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void profileChanged();
    void displayNameChanged();
    void aboutChanged();
    void fieldErrorsChanged();
    void savingChanged();
    void avatarProgressChanged();
    void coverProgressChanged();
    /// A short message for the snack bar.
    void notice(const QString& text);
    /// The save succeeded: the page closes.
    void closeRequested();

private:
    void seedOnce();
    QCoro::Task<> runSave(QString displayName, QString about);
    QCoro::Task<> runUpload(bool avatar);
    void setProgress(bool avatar, double value);

    QPointer<ProviderContainer> m_container;
    FollowedProfile* m_profile = nullptr;
    std::shared_ptr<ProfileRepository> m_repository;
    std::shared_ptr<ImagePicker> m_picker;
    std::shared_ptr<ProfileNoticeBoard> m_board;
    QString m_displayName;
    QString m_about;
    QString m_displayNameError;
    QString m_aboutError;
    bool m_seeded = false;
    bool m_saving = false;
    double m_avatarProgress = -1;
    double m_coverProgress = -1;
};
