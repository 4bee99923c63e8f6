#pragma once

#include "platform/permissions/runtime_permissions.h"

#include <QHash>
#include <QObject>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>

/// The permissions page: the state of notifications, camera and microphone. Opening it asks
/// for the ones never granted (never the permanently denied); a tap asks for one, or opens
/// the system settings for one granted or blocked. Where the system has neither for a
/// permission, its row says how to change it and a tap does nothing. The statuses are read
/// again on a pull and whenever the page comes back in front of the user.
class PermissionsViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    /// {key, title, subtitle, glyph, chip ("granted", "blocked", "request" or "unavailable"),
    /// chipText, hint, actionable} per permission, in the order notification, camera,
    /// microphone. A row the system offers no way to change from here is not actionable: its
    /// hint says how to change it.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    /// The text above the rows.
    Q_PROPERTY(QString intro READ intro NOTIFY changed)

public:
    explicit PermissionsViewModel(QObject* parent = nullptr);
    ~PermissionsViewModel() override;

    bool loading() const { return m_loading; }
    QVariantList rows() const;
    QString intro() const;

    /// Reads every status again (pull to refresh).
    Q_INVOKABLE void refresh();
    /// Whether the page is in front of the user (visible, its window active). Shown again
    /// after it was not, it reads every status again: a permission may have been changed,
    /// or a device plugged in, meanwhile.
    Q_INVOKABLE void setShown(bool shown);
    /// A tap on the row of that position.
    Q_INVOKABLE void tap(int index);

    /// The permissions in the page's order.
    static const QList<RuntimePermission>& order();
    /// Those to ask for when the page opens: missing or denied, never permanently denied.
    static QList<RuntimePermission> pendingOnOpen(const QHash<RuntimePermission, PermissionStatus>& statuses);
    /// "Permitido", "Bloqueado" (permanently denied or restricted) or "Solicitar".
    static QString chipText(std::optional<PermissionStatus> status);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void changed();

private:
    QCoro::Task<> start();
    QCoro::Task<> refreshStatuses();
    QCoro::Task<> runTap(RuntimePermission permission);
    /// What the row says instead of a button; empty when a tap changes the permission.
    QString howToChange(RuntimePermission permission) const;

    std::shared_ptr<RuntimePermissions> m_permissions;
    QHash<RuntimePermission, PermissionStatus> m_statuses;
    bool m_loading = true;
    bool m_hidden = false;
};
