#pragma once

#include "shared/emoji/emoji_catalog.h"
#include "shared/emoji/emoji_picker_cell.h"
#include "shared/models/keyed_list_model.h"

#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>

/// The emoji grid of the picker: the recent emoji, one category, or the results of a
/// search. `recents` is given by the view (the stored list, newest first); category 0 is
/// "recent" and categories 1 to 9 are the catalogue's groups. The cells are keyed by emoji
/// (an emoji stands once in the grid).
class EmojiPickerModel : public KeyedListModel<EmojiPickerCell> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int category READ category WRITE setCategory NOTIFY categoryChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QStringList recents READ recents WRITE setRecents NOTIFY recentsChanged)
    Q_PROPERTY(int categoryCount READ categoryCount CONSTANT)
public:
    enum Role { EmojiRole = Qt::UserRole + 1, NameRole, TonesRole };

    static constexpr int kRecentCategory = 0;

    explicit EmojiPickerModel(QObject* parent = nullptr);
    /// Over a catalogue of its own (tests).
    EmojiPickerModel(std::shared_ptr<const EmojiCatalog> catalogue, QObject* parent = nullptr);

    int category() const { return m_category; }
    void setCategory(int category);
    QString query() const { return m_query; }
    void setQuery(const QString& query);
    QStringList recents() const { return m_recents; }
    void setRecents(const QStringList& recents);
    int categoryCount() const { return EmojiCatalog::CategoryCount + 1; }

    /// The emoji of a row; empty outside the rows.
    Q_INVOKABLE QString emojiAt(int row) const;
    /// The base emoji and its five skin-tone variants, or nothing when it has none.
    Q_INVOKABLE QStringList toneChoices(const QString& emoji) const;

signals:
    void categoryChanged();
    void queryChanged();
    void recentsChanged();

private:
    void rebuild();

    std::shared_ptr<const EmojiCatalog> m_catalogue;
    int m_category = kRecentCategory;
    QString m_query;
    QStringList m_recents;
};
