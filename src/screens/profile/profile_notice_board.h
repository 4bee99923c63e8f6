#pragma once

#include "core/providers/provider_container.h"

#include <QObject>
#include <QString>

/// Short messages of the profile pages that outlive the page that posts them: the edit
/// page closes as it reports "Perfil atualizado.", and the hub below it shows the message.
class ProfileNoticeBoard : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void post(const QString& text) { emit posted(text); }

signals:
    void posted(const QString& text);
};

extern const Provider<ProfileNoticeBoard> profileNoticeBoardProvider;
