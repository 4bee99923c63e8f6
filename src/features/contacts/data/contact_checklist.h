#pragma once

#include <QByteArrayList>
#include <QList>
#include <QStringList>
#include <QVariantMap>

class ContactListStream;

/// A list of the accepted contacts to tick, as the member pickers of new groups and
/// broadcast lists show it. Every function takes the stream that may be missing (null).
namespace ContactChecklist {

/// The roles of one row: "key" (the user name), "name", "subtitle" ("@user"), "avatarUrl"
/// and "checked".
QByteArrayList roles();
/// One row per contact of the stream's latest list, ticked when its user name is in `checked`.
QList<QVariantMap> rows(const ContactListStream* stream, const QStringList& checked);
/// Waiting for the first list, with no failure so far.
bool loading(const ContactListStream* stream);
/// The first list has arrived and it is empty.
bool empty(const ContactListStream* stream);

} // namespace ContactChecklist
