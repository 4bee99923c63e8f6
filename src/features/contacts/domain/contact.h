#pragma once

#include "features/contacts/domain/contact_status.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <optional>

/// One entry of the user's contacts, or a contact request (received or sent).
struct Contact {
    /// The server's id of the relation or request; 0 when it sent none.
    qint64 id = 0;
    /// The row's owner; for a request, the other user's name.
    QString ownerName;
    /// The contact's user name.
    QString contactName;
    ContactStatus status = ContactStatus::Pending;
    std::optional<QString> displayName;
    /// Always an absolute address when present.
    std::optional<QString> avatar;
    std::optional<QString> about;
    qint64 unreadCount = 0;
    /// Local time.
    std::optional<QDateTime> lastMsgTs;
    /// The note that came with a request.
    std::optional<QString> requestMessage;

    /// The name the contact is shown and sorted under: the display name trimmed when that
    /// is not empty, else the user name.
    QString effectiveName() const;

    QString toString() const;

    friend bool operator==(const Contact& a, const Contact& b);
};

size_t qHash(const Contact& contact, size_t seed = 0);

Q_DECLARE_METATYPE(Contact)
