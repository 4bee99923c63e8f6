#pragma once

#include "core/providers/provider_container.h"
#include "features/groups/domain/group.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class FollowedGroup;
class GroupsRepository;
class ImagePicker;

/// The group settings page: a private copy of the group's name and permissions (taken
/// once, when the group first loads), new images as data URLs or marks to remove them,
/// and one save of everything. Only admins see and change the permissions; the page is
/// read-only for members who may not edit the group.
class GroupSettingsViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(qint64 conversationId READ conversationId WRITE setConversationId NOTIFY conversationIdChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY groupChanged)
    /// The failure's text form ("Bad state: <message>"); empty unless the load failed.
    Q_PROPERTY(QString loadError READ loadError NOTIFY groupChanged)
    Q_PROPERTY(bool hasGroup READ hasGroup NOTIFY groupChanged)
    Q_PROPERTY(bool mayEdit READ mayEdit NOTIFY groupChanged)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY groupChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(bool canSendMessages READ canSendMessages NOTIFY permissionsChanged)
    Q_PROPERTY(bool canEditGroupSettings READ canEditGroupSettings NOTIFY permissionsChanged)
    Q_PROPERTY(bool canAddMembers READ canAddMembers NOTIFY permissionsChanged)
    Q_PROPERTY(bool canRemoveMembers READ canRemoveMembers NOTIFY permissionsChanged)
    Q_PROPERTY(bool canInviteLinkOrQr READ canInviteLinkOrQr NOTIFY permissionsChanged)
    Q_PROPERTY(bool requireApproveMembers READ requireApproveMembers NOTIFY permissionsChanged)
    /// The picked file shown as a preview ("file:..."), or "".
    Q_PROPERTY(QString coverPreview READ coverPreview NOTIFY imagesChanged)
    Q_PROPERTY(QString photoPreview READ photoPreview NOTIFY imagesChanged)
    /// The server's image address, or "" when the image is to be removed or no group is set.
    Q_PROPERTY(QString coverUrl READ coverUrl NOTIFY imagesChanged)
    Q_PROPERTY(QString photoUrl READ photoUrl NOTIFY imagesChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY busyChanged)

public:
    explicit GroupSettingsViewModel(QObject* parent = nullptr);
    ~GroupSettingsViewModel() override;

    qint64 conversationId() const { return m_conversationId; }
    void setConversationId(qint64 id);
    bool loading() const;
    QString loadError() const;
    bool hasGroup() const { return group() != nullptr; }
    bool mayEdit() const;
    bool isAdmin() const;
    QString title() const { return m_title; }
    void setTitle(const QString& value);
    bool canSendMessages() const { return m_permissions.canSendMessages; }
    bool canEditGroupSettings() const { return m_permissions.canEditGroupSettings; }
    bool canAddMembers() const { return m_permissions.canAddMembers; }
    bool canRemoveMembers() const { return m_permissions.canRemoveMembers; }
    bool canInviteLinkOrQr() const { return m_permissions.canInviteLinkOrQr; }
    bool requireApproveMembers() const { return m_permissions.requireApproveMembers; }
    QString coverPreview() const { return m_cover.preview; }
    QString photoPreview() const { return m_photo.preview; }
    QString coverUrl() const;
    QString photoUrl() const;
    bool busy() const { return m_busy; }
    QString errorText() const { return m_errorText; }

    /// Replaces one permission of the copy (the keys of CreateGroupViewModel::setPermission).
    Q_INVOKABLE void setPermission(const QString& key, bool on);
    /// Picks a new image for the cover or the photo.
    Q_INVOKABLE void changeImage(bool cover);
    /// Marks the cover or the photo for removal.
    Q_INVOKABLE void removeImage(bool cover);
    /// Takes a picked file's bytes: a refused file leaves the form as it was and gives its
    /// reason as a notice. Public so that tests reach the size rule without a picker.
    Q_INVOKABLE bool acceptImage(bool cover, const QString& path);
    /// Sends the form; false when nothing was sent.
    Q_INVOKABLE bool save();
    Q_INVOKABLE void retry();

    /// What a save would send for the images: the data URL (if any) and the remove flag.
    std::optional<QString> pendingDataUrl(bool cover) const { return cover ? m_cover.dataUrl : m_photo.dataUrl; }
    bool pendingRemoval(bool cover) const { return cover ? m_cover.remove : m_photo.remove; }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void conversationIdChanged();
    void groupChanged();
    void titleChanged();
    void permissionsChanged();
    void imagesChanged();
    void busyChanged();
    void notice(const QString& text);
    /// Saved: the page closes.
    void saved();

private:
    struct ImageEdit {
        std::optional<QString> dataUrl;
        QString preview;
        bool remove = false;
    };

    const Group* group() const;
    /// The server's address of the cover or the photo; "" while it is to be removed or the
    /// group is not known yet.
    QString serverImageUrl(const ImageEdit& image, bool cover) const;
    void follow();
    void readGroup();
    QCoro::Task<> runPick(bool cover);
    QCoro::Task<> runSave();

    QPointer<ProviderContainer> m_container;
    qint64 m_conversationId = 0;
    bool m_complete = false;
    FollowedGroup* m_followed;
    bool m_seeded = false;
    QString m_title;
    GroupPermissions m_permissions;
    ImageEdit m_cover;
    ImageEdit m_photo;
    bool m_busy = false;
    QString m_errorText;
    std::shared_ptr<GroupsRepository> m_repository;
    std::shared_ptr<ImagePicker> m_picker;
};
