#pragma once

#include <QString>

/// One row of a contacts list as the views draw it. A contact row carries what its tile
/// shows, already cleaned for display.
struct ContactRow {
    enum class Kind { SectionHeader, SectionTitle, Contact, ReceivedRequest, SentRequest };

    Kind kind = Kind::Contact;
    /// Unique within one list; the same row keeps its key from one list to the next.
    QString key;
    /// The letter of a section header, the text of a section title, else the tile's title.
    QString title;
    QString subtitle;
    QString avatarUrl;
    /// The contact's user name (the request's other user for a request).
    QString contactName;
    /// The contact row's or request's id.
    qint64 id = 0;
    /// "" for none, else the count or "99+".
    QString unreadBadge;
    /// A request being answered.
    bool busy = false;

    bool operator==(const ContactRow&) const = default;
};
