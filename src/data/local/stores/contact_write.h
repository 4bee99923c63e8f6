#pragma once

#include <QString>

#include <optional>

/// One contact written whole to contacts_cache (ContactsStore::upsert): the row with the
/// same id is replaced, so an empty optional stores null.
struct ContactWrite {
    qint64 id = 0;
    QString ownerName;
    QString contactName;
    std::optional<QString> displayName;
    std::optional<QString> avatar;
    QString status = QStringLiteral("accepted");
    std::optional<QString> requestMessage;
    std::optional<QString> notes;
    /// Epoch milliseconds.
    std::optional<qint64> lastMsgTs;
    qint64 unreadCount = 0;

    friend bool operator==(const ContactWrite&, const ContactWrite&) = default;
};
