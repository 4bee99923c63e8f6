#pragma once

#include "features/conversations/domain/add_items_result.h"
#include "features/conversations/domain/conversation.h"
#include "features/conversations/domain/custom_list.h"

#include <QHash>
#include <QList>
#include <QString>

#include <exception>
#include <optional>

/// The filter chips of the conversation list, in the order they are drawn.
enum class ListFilter { tudo, naoLidas, grupos, favoritos };

// The rules of the conversation list, its rows and the custom-list menus, as plain functions
// so that tests reach them without a view.
namespace conversation_list {

/// "tudo", "naoLidas", "grupos", "favoritos".
QString filterName(ListFilter filter);
/// "_ListFilter." followed by the name.
QString filterTextForm(ListFilter filter);
/// "Tudo", "Não lidas", "Grupos", "Favoritos".
QString filterLabel(ListFilter filter);
/// The filter of a name; none for any other text.
std::optional<ListFilter> filterFromName(QStringView name);

/// What the search matches against: the text lower-cased, then trimmed.
QString normalizedQuery(const QString& text);
/// An empty query matches every conversation; otherwise the title, the preview, the peer and
/// the nickname (whether or not it is shown in lists), joined by blanks and lower-cased,
/// must contain the query.
bool matchesQuery(const Conversation& conversation, const QString& query, const QString& nickname);
/// tudo passes all; naoLidas an unread count above 0; grupos a group; favoritos a favourite.
bool passesFilter(const Conversation& conversation, ListFilter filter);
/// The row reads as unread: a count of 1 or more, or the manual mark.
bool isUnread(const Conversation& conversation);

/// "Tudo" is selected only with the filter tudo and no active list; the other three
/// whenever they are the filter.
bool filterChipSelected(ListFilter chip, ListFilter current, std::optional<qint64> activeListId);
/// The list's title, or "<title> <count>" for a count of 1 or more.
QString listChipLabel(const CustomList& list);

/// The empty state of the list: an icon name ("chatBubbleOutline", "searchOff"), a title
/// and a subtitle.
struct EmptyStateText {
    QString icon;
    QString title;
    QString subtitle;
};
EmptyStateText emptyStateFor(bool queryEmpty, bool listActive);

/// The unread mark of a row.
enum class BadgeKind { none, mention, dot, count };
struct UnreadBadge {
    BadgeKind kind = BadgeKind::none;
    QString text; // "@", the count, "99+"; empty for a dot or none
};
/// In order: not unread gives none; a mention (count 1 or more and in the mention set)
/// "@"; a count of 0 or less a dot; 1 to 99 the count; 100 or more "99+".
UnreadBadge unreadBadgeFor(const Conversation& conversation, bool inMentionSet);

/// One entry of a row's options menu.
struct SheetEntry {
    QString key;
    QString label;
    QString icon; // a name of AppIcons
    friend bool operator==(const SheetEntry&, const SheetEntry&) = default;
};
/// The options of a row, in order: read state, archive, pin, favourite, mute, lists and,
/// while a list is active, "Remover desta lista".
QList<SheetEntry> sheetEntries(const Conversation& conversation, std::optional<qint64> activeListId,
                               const QList<CustomList>& lists);

/// One line of the per-conversation lists menu.
struct ListaMenuEntry {
    qint64 listId = 0;
    QString title;
    bool inList = false;
    friend bool operator==(const ListaMenuEntry&, const ListaMenuEntry&) = default;
};
QList<ListaMenuEntry> entradasDeListas(const Conversation& conversation, const QList<CustomList>& lists);

/// One entry of the "Mais filtros" menu; a divider has the kind "divider" and nothing else.
struct FilterMenuEntry {
    QString kind; // "entry" or "divider"
    QString value;
    QString label;
    QString icon; // a name of AppIcons, or ""
    bool checked = false;
    friend bool operator==(const FilterMenuEntry&, const FilterMenuEntry&) = default;
};
QList<FilterMenuEntry> filtersMenuEntries(const QList<CustomList>& lists, std::optional<qint64> activeListId);

/// The report after adding conversations to a list.
QString addResultMessage(const AddItemsResult& result, const QString& listTitle, const QHash<QString, QString>& labels);

/// A name typed in the new-list dialog: trimmed; none when blank.
std::optional<QString> newListName(const QString& typed);
/// "Lista \"<title>\" criada."
QString listCreatedMessage(const QString& title);
/// How many characters a list name may hold.
inline constexpr int kListNameMaxLength = 40;

/// A failure as the list's texts show it: the message of a refused sidebar request, the
/// text form of anything else ("ServerException(<message>)", the HTTP client's text...).
QString failureText(const std::exception_ptr& failure);
/// The same with the first "Exception: " removed (the lists menu's toggle).
QString failureTextWithoutPrefix(const std::exception_ptr& failure);

} // namespace conversation_list
