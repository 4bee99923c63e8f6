#pragma once

#include <QString>

/// Where a contact relation stands, in this order.
enum class ContactStatus { Pending, Accepted, Declined };

/// "accepted" and "declined" read as such; any other text, the empty one included, as pending.
ContactStatus contactStatusFromText(const QString& text);

/// The text on the wire and in the cache: "pending", "accepted" or "declined".
QString contactStatusText(ContactStatus status);

/// "ContactStatus.pending", "ContactStatus.accepted", "ContactStatus.declined".
QString toString(ContactStatus status);
