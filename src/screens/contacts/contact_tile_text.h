#pragma once

#include "features/contacts/domain/contact.h"
#include "screens/contacts/contact_row.h"

#include <QString>

#include <optional>

class AppLocalizations;

// What a contact tile shows of a Contact.
namespace ContactTileText {

/// The nickname shown in lists when there is one, else the effective name; cleaned for
/// display.
QString title(const Contact& contact, const std::optional<QString>& nicknameOverride);

/// For a pending contact the trimmed request message, else `wantsToAddYou`; for any other
/// status the trimmed about text, else "" (no subtitle line).
QString defaultSubtitle(const Contact& contact, const QString& wantsToAddYou);

/// The subtitle of a request the user sent: its message as stored when it holds any
/// non-blank text, else `awaitingAnswer`.
QString sentSubtitle(const Contact& contact, const QString& awaitingAnswer);

/// A tile row: title and avatar as above, the given subtitle or the default one, cleaned.
ContactRow row(const Contact& contact, ContactRow::Kind kind, QString key, const std::optional<QString>& nicknameOverride,
               const std::optional<QString>& subtitle, const AppLocalizations& texts);

} // namespace ContactTileText
