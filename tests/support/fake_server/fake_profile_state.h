#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// Profiles and shared media of the fake chat server (fake_profile_endpoints.cpp). The
// profile texts themselves ("display_name", "about") live in FakeServerState::users.
struct FakeProfileState {
    /// A user's "profile_cover" as served (a file name, a path or an address).
    QHash<QString, QString> covers;
    /// A user's "last_seen" as served.
    QHash<QString, QString> lastSeen;
    /// Each user's private notes on other users: owner to (contact to notes).
    QHash<QString, QHash<QString, QString>> notes;
    /// Avatar pictures by user name, served by "/api/serve_avatar.php".
    QHash<QString, QByteArray> avatars;

    /// One received image upload.
    struct Upload {
        QString user;
        QString field;
        QString fileName;
        QByteArray bytes;
    };
    QList<Upload> uploads;

    /// What two users exchanged, as the attachments endpoint serves it: the key is
    /// "<owner>|<contact>|<tab>" and the rows are item objects ({"id", "sender", "msg_type",
    /// ...}), served newest (highest id) first.
    QHash<QString, QJsonArray> attachments;

    static QString attachmentsKey(const QString& owner, const QString& contact, const QString& tab)
    {
        return owner + QLatin1Char('|') + contact + QLatin1Char('|') + tab;
    }
};
