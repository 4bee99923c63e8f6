/*
 * Loads the emoji table from an embedded resource once and answers lookups by category, by emoji
 * and by words. parse() turns each usable line into an entry whose search text has gone through
 * fold(); search() folds the query the same way, and matching relies on both sides using that one
 * function. The lookups return pointers into m_entries, so they are valid only while the catalogue
 * lives.
 */
#include "shared/emoji/emoji_catalog.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <mutex>

std::shared_ptr<const EmojiCatalog> EmojiCatalog::shared()
{
    static std::once_flag once;
    static std::shared_ptr<const EmojiCatalog> catalogue;
    // The first caller parses while concurrent callers wait. If the resource cannot be opened, the
    // catalogue is empty and stays so, with no second try.
    std::call_once(once, [] {
        QFile file(QStringLiteral(":/qt/qml/Kova/assets/emoji/emoji.tsv"));
        const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        catalogue = std::make_shared<const EmojiCatalog>(parse(text));
    });
    return catalogue;
}

QString EmojiCatalog::fold(const QString& text)
{
    // Decomposition splits "ã" into "a" and a combining mark, which the loop drops, so "Coração"
    // becomes "coracao".
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        out.append(c.toLower());
    }
    return out;
}

EmojiCatalog EmojiCatalog::parse(const QByteArray& text)
{
    EmojiCatalog catalogue;
    const QList<QByteArray> lines = text.split('\n');
    catalogue.m_entries.reserve(lines.size());
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.split('\t');
        // A line with any other number of fields is skipped, including the empty piece after a
        // final newline.
        if (fields.size() != 5)
            continue;
        bool ok = false;
        const int category = fields[0].toInt(&ok);
        if (!ok || category < 0 || category >= CategoryCount || fields[1].isEmpty())
            continue;
        EmojiEntry entry;
        entry.category = category;
        entry.emoji = QString::fromUtf8(fields[1]);
        entry.tones = QString::fromUtf8(fields[2]).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Tones are all or nothing: an entry has exactly five or none.
        if (entry.tones.size() != 5)
            entry.tones.clear();
        entry.name = QString::fromUtf8(fields[3]);
        // Query words hold no spaces, so the spaced separator keeps a single word from matching
        // across the end of the name and the start of the last field.
        entry.searchText = fold(entry.name + QStringLiteral(" | ") + QString::fromUtf8(fields[4]));
        catalogue.m_entries.push_back(std::move(entry));
    }
    return catalogue;
}

std::vector<const EmojiEntry*> EmojiCatalog::inCategory(int category) const
{
    std::vector<const EmojiEntry*> out;
    for (const EmojiEntry& entry : m_entries) {
        if (entry.category == category)
            out.push_back(&entry);
    }
    return out;
}

const EmojiEntry* EmojiCatalog::find(const QString& emoji) const
{
    for (const EmojiEntry& entry : m_entries) {
        // A toned variant leads to its base entry; the first match in table order wins.
        if (entry.emoji == emoji || entry.tones.contains(emoji))
            return &entry;
    }
    return nullptr;
}

std::vector<const EmojiEntry*> EmojiCatalog::search(const QString& query, int limit) const
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QStringList words = fold(query).split(spaces, Qt::SkipEmptyParts);
    std::vector<const EmojiEntry*> out;
    // A blank query finds nothing rather than everything.
    if (words.isEmpty())
        return out;
    const QString phrase = words.join(QLatin1Char(' '));
    std::vector<std::pair<int, const EmojiEntry*>> ranked;
    for (const EmojiEntry& entry : m_entries) {
        const bool all = std::all_of(words.begin(), words.end(),
                                     [&entry](const QString& word) { return entry.searchText.contains(word); });
        if (!all)
            continue;
        const QString name = fold(entry.name);
        // For the query "cat f", "cat face" ranks 0, "black cat face" ranks 1, and "face of cat"
        // ranks 2, as it has both words but not the phrase.
        int rank = 2;
        if (name.startsWith(phrase))
            rank = 0;
        else if (name.contains(QLatin1Char(' ') + phrase))
            rank = 1;
        ranked.emplace_back(rank, &entry);
    }
    // The stable sort keeps table order within a rank. The limit applies only afterwards, so
    // better matches late in the table are not lost; a limit of zero or less gives an empty
    // result.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [rank, entry] : ranked) {
        if (int(out.size()) >= limit)
            break;
        out.push_back(entry);
    }
    return out;
}
