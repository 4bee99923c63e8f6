#pragma once

#include "features/chat/domain/message.h"

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

/// What the action panel of one message offers and where its desktop card goes.
namespace MessageActionRules {

/// The panel's tiles, in the order they are shown.
enum class Tile { retry, discard, reply, replyPrivately, copy, info, forward, favorite };

/// What decides the tiles of a message besides the message itself.
struct Context {
    /// The conversation is a group.
    bool isGroup = false;
    /// The signed-in user's name ("" when nobody is signed in).
    QString me;
};

/// The six quick reactions, in their order.
QStringList quickReactions();

/// The tiles offered for `message`: retry and discard for a failed or queued one, then
/// reply (server id), private reply (a group message of someone else), copy (when the
/// message has copyable text), information (always), forward and favourite (server id).
QList<Tile> tilesFor(const Message& message, const Context& context);

/// The tile's key, used as its object name ("responder", ...; "tentar_novamente" and
/// "descartar" for the two tiles of unsent messages).
QString tileKey(Tile tile);
/// The tile's label; the favourite tile reads "Desfavoritar" for a favourite.
QString tileLabel(Tile tile, bool isFavorite);

/// The text "Copiar" puts on the clipboard, by message type; none when there is nothing.
std::optional<QString> copyableTextForMessage(const Message& message);

/// The card of the desktop popover: its top-left corner and the most height it may take.
struct PopoverPlacement {
    QPointF topLeft;
    qreal maxHeight = 0;
    friend bool operator==(const PopoverPlacement&, const PopoverPlacement&) = default;
};

inline constexpr qreal kPopoverWidth = 300;
inline constexpr qreal kPopoverHeight = 340;
inline constexpr qreal kPopoverMargin = 12;

/// Places the card beside the pointer (window coordinates) in a window of `window`, with
/// `topInset` reserved at the top: to the left of the pointer when it would pass the right
/// edge, above it when it would pass the bottom, never closer than 12 px to an edge.
PopoverPlacement placePopover(QPointF pointer, QSizeF window, qreal topInset = 0);

} // namespace MessageActionRules
