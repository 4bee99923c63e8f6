#pragma once

#include "features/contacts/domain/contact.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/// One letter of the accepted contacts list and its contacts, in sorted order.
struct ContactSection {
    QString letter;
    QList<Contact> contacts;
};

// The order and the alphabet sections of the contacts list, and the index bar beside it.
namespace ContactSections {

/// The 27 slots of the index bar, top to bottom: "#", then "A" to "Z".
const QStringList& indexLetters();

/// A new list sorted by the lower-cased effective name, compared by UTF-16 code units; on
/// equal names the smaller id comes first.
QList<Contact> sortByName(QList<Contact> contacts);

/// The section of an effective name: its first character (after trimming), upper-cased,
/// when that is one of "A" to "Z"; "#" for any other first character and for an empty name.
QString letterOf(const QString& effectiveName);

/// The sections of a sorted list, in order of first appearance, each with its contacts in
/// the list's order.
QList<ContactSection> group(const QList<Contact>& sorted);

/// The index slot under a pointer `y` pixels from the top of a bar `height` pixels high:
/// one of 27 equal slots, clamped to the first and the last; nothing when the bar has no
/// height.
std::optional<int> indexSlotAt(double y, double height);

/// The text of an unread badge: nothing below 1, "99+" from 100.
QString unreadBadge(qint64 count);

} // namespace ContactSections

/// Which letter a drag or tap over the index bar jumps to: the letter under the pointer
/// when it has a section and is not the letter jumped to last; forgetting the last letter
/// when the pointer is lifted.
class AlphabetIndexTracker {
public:
    /// The letter to jump to, or nothing.
    std::optional<QString> handlePosition(double y, double height, const QStringList& lettersWithSections);
    void release() { m_last.reset(); }

private:
    std::optional<QString> m_last;
};
