/*
 * Turns contacts into alphabet sections and pointer positions into index letters. A list goes
 * through sortByName and then group, which keeps that order and asks letterOf for the section of
 * each contact. The tracker chains indexSlotAt and indexLetters and remembers the last letter
 * between calls, so that a drag within one letter reports it once.
 */
#include "screens/contacts/contact_sections.h"

#include "core/text/ecma_text.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace ContactSections {

const QStringList& indexLetters()
{
    static const QStringList letters = [] {
        QStringList all{QStringLiteral("#")};
        for (char c = 'A'; c <= 'Z'; ++c)
            all << QString(QLatin1Char(c));
        return all;
    }();
    return letters;
}

QList<Contact> sortByName(QList<Contact> contacts)
{
    // Each name is lower-cased once here rather than at every comparison, and sorting the indexes
    // avoids moving whole contacts.
    struct Keyed {
        QString name;
        qsizetype index;
    };
    QList<Keyed> keys;
    keys.reserve(contacts.size());
    for (qsizetype i = 0; i < contacts.size(); ++i)
        keys.append({EcmaText::toLowerCase(contacts.at(i).effectiveName()), i});
    std::stable_sort(keys.begin(), keys.end(), [&contacts](const Keyed& a, const Keyed& b) {
        const int byName = QString::compare(a.name, b.name, Qt::CaseSensitive);
        if (byName != 0)
            return byName < 0;
        return contacts.at(a.index).id < contacts.at(b.index).id;
    });
    QList<Contact> sorted;
    sorted.reserve(contacts.size());
    for (const Keyed& key : keys)
        sorted.append(contacts.at(key.index));
    return sorted;
}

QString letterOf(const QString& effectiveName)
{
    const QString trimmed = EcmaText::trim(effectiveName);
    if (trimmed.isEmpty())
        return QStringLiteral("#");
    // Only a plain A to Z passes: "  bob" gives "B", while "Élise" and "42" give "#".
    const QChar upper = trimmed.at(0).toUpper();
    if (upper.unicode() >= u'A' && upper.unicode() <= u'Z')
        return QString(upper);
    return QStringLiteral("#");
}

QList<ContactSection> group(const QList<Contact>& sorted)
{
    QList<ContactSection> sections;
    // Holds indexes, since appending can move the sections. The lookup is needed because "#" names
    // can sort on both sides of the letters: "1st", "Ana", "Élise" give "#" with two contacts,
    // then "A".
    QHash<QString, qsizetype> at;
    for (const Contact& contact : sorted) {
        const QString letter = letterOf(contact.effectiveName());
        auto found = at.constFind(letter);
        if (found == at.cend()) {
            found = at.insert(letter, sections.size());
            sections.append({letter, {}});
        }
        sections[*found].contacts.append(contact);
    }
    return sections;
}

std::optional<int> indexSlotAt(double y, double height)
{
    // The negated test also turns away a NaN height.
    if (!(height > 0) || std::isnan(y))
        return std::nullopt;
    const int count = static_cast<int>(indexLetters().size());
    // With a height of 270 each slot is 10 high: y 25 gives slot 2 ("B"), and y 270 gives 27,
    // clamped to 26 ("Z").
    const double slot = std::floor(y / (height / count));
    if (slot < 0)
        return 0;
    if (slot > count - 1)
        return count - 1;
    return static_cast<int>(slot);
}

QString unreadBadge(qint64 count)
{
    if (count < 1)
        return {};
    if (count >= 100)
        return QStringLiteral("99+");
    return QString::number(count);
}

} // namespace ContactSections

std::optional<QString> AlphabetIndexTracker::handlePosition(double y, double height, const QStringList& lettersWithSections)
{
    const std::optional<int> slot = ContactSections::indexSlotAt(y, height);
    if (!slot)
        return std::nullopt;
    const QString letter = ContactSections::indexLetters().at(*slot);
    // A letter without a section leaves m_last alone, so with sections B and D a drag over B, C, B
    // jumps once.
    if (!lettersWithSections.contains(letter) || m_last == letter)
        return std::nullopt;
    m_last = letter;
    return letter;
}
