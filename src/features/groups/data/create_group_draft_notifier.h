#pragma once

#include "features/groups/domain/create_group_draft.h"

#include <QObject>

/// Holds the create-group wizard's draft for the application; every change publishes a
/// new draft through `changed`. Only a successful creation resets it.
class CreateGroupDraftNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const CreateGroupDraft& draft() const { return m_draft; }

    void setTitle(const QString& title) { publish(m_draft.copyWith(title)); }
    void setMembers(const QStringList& names) { publish(m_draft.copyWith(std::nullopt, names)); }
    void setPermissions(const GroupPermissions& permissions) { publish(m_draft.copyWith(std::nullopt, std::nullopt, permissions)); }
    void reset() { publish(CreateGroupDraft{}); }

signals:
    void changed();

private:
    void publish(CreateGroupDraft next)
    {
        m_draft = std::move(next);
        emit changed();
    }

    CreateGroupDraft m_draft;
};
