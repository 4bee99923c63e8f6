#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

/// One emoji the picker lists.
struct EmojiEntry {
    int category = 0;      // EmojiCatalog::Category
    QString emoji;         // fully qualified
    QStringList tones;     // the five skin-tone variants, light to dark, or none
    QString name;          // Portuguese name
    QString searchText;    // folded name and keywords, for search
};

/// The emoji data the picker shows, read from the committed resource that
/// scripts/generate-emoji-data writes (one tab-separated line per emoji).
class EmojiCatalog {
public:
    enum Category { Smileys, People, Nature, Food, Travel, Activities, Objects, Symbols, Flags, CategoryCount };

    /// The application's catalogue, read from the resource at the first call.
    static std::shared_ptr<const EmojiCatalog> shared();

    /// A catalogue from the resource's text; malformed lines are skipped.
    static EmojiCatalog parse(const QByteArray& text);

    const std::vector<EmojiEntry>& entries() const { return m_entries; }
    /// The entries of one category, in the data's order.
    std::vector<const EmojiEntry*> inCategory(int category) const;
    /// The entry whose base emoji or one of its tone variants is `emoji`; null when none.
    const EmojiEntry* find(const QString& emoji) const;

    /// The entries matching every word of `query` (case and accents ignored), best first:
    /// names that start with the query, then names with a word that does, then the rest.
    /// At most `limit`.
    std::vector<const EmojiEntry*> search(const QString& query, int limit = 240) const;

    /// Lower case without accents: "Coração" gives "coracao".
    static QString fold(const QString& text);

private:
    std::vector<EmojiEntry> m_entries;
};
