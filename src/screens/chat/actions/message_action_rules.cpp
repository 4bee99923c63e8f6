/*
 * Decides which actions a message offers, what text can be copied from it and where the desktop
 * card opens. The functions keep no state between calls: tilesFor relies on copyableTextForMessage
 * to offer the copy tile, so the tile appears only when there is text to copy.
 */
#include "screens/chat/actions/message_action_rules.h"

#include "features/chat/domain/message_media.h"

#include <QRegularExpression>

#include <algorithm>

namespace MessageActionRules {

QStringList quickReactions()
{
    return {QStringLiteral("👍"), QStringLiteral("❤️"), QStringLiteral("😂"),
            QStringLiteral("😮"), QStringLiteral("😢"), QStringLiteral("🙏")};
}

QList<Tile> tilesFor(const Message& message, const Context& context)
{
    // Reply, forward and favourite need a positive id; a message with no id, zero or a negative
    // one gets none of them.
    const bool serverId = message.id.has_value() && *message.id > 0;
    const bool unsent = message.status == MessageStatus::failed || message.status == MessageStatus::queued;
    // An empty user name never matches, so with nobody signed in every group message counts as
    // someone else's.
    const bool own = !context.me.isEmpty() && message.sender == context.me;
    QList<Tile> tiles;
    if (unsent)
        tiles << Tile::retry << Tile::discard;
    if (serverId)
        tiles << Tile::reply;
    if (context.isGroup && !own)
        tiles << Tile::replyPrivately;
    if (copyableTextForMessage(message))
        tiles << Tile::copy;
    tiles << Tile::info;
    if (serverId)
        tiles << Tile::forward << Tile::favorite;
    return tiles;
}

QString tileKey(Tile tile)
{
    // The switch has no default, so a compiler can warn when a new tile lacks a key; the empty
    // return covers values outside the enum.
    switch (tile) {
    case Tile::retry: return QStringLiteral("tentar_novamente");
    case Tile::discard: return QStringLiteral("descartar");
    case Tile::reply: return QStringLiteral("responder");
    case Tile::replyPrivately: return QStringLiteral("responder_particular");
    case Tile::copy: return QStringLiteral("copiar");
    case Tile::info: return QStringLiteral("dados");
    case Tile::forward: return QStringLiteral("encaminhar");
    case Tile::favorite: return QStringLiteral("favoritar");
    }
    return {};
}

QString tileLabel(Tile tile, bool isFavorite)
{
    switch (tile) {
    case Tile::retry: return QStringLiteral("Tentar novamente");
    case Tile::discard: return QStringLiteral("Descartar");
    case Tile::reply: return QStringLiteral("Responder");
    case Tile::replyPrivately: return QStringLiteral("Responder em particular");
    case Tile::copy: return QStringLiteral("Copiar");
    case Tile::info: return QStringLiteral("Dados da mensagem");
    case Tile::forward: return QStringLiteral("Encaminhar");
    case Tile::favorite: return isFavorite ? QStringLiteral("Desfavoritar") : QStringLiteral("Favoritar");
    }
    return {};
}

namespace {

std::optional<QString> actionNonEmpty(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QString actionTextOfHtml(const QString& html)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString text = html;
    // Tags become spaces, not nothing, so "<p>a</p><p>b</p>" ends as "a b" instead of "ab" once
    // blanks are collapsed and trimmed.
    text.replace(tag, QStringLiteral(" "));
    text.replace(blanks, QStringLiteral(" "));
    text = text.trimmed();
    // Entities are decoded after the tags are removed, so "&lt;b&gt;" survives as the visible text
    // "<b>".
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    // Must come last: "&amp;lt;" then ends as "&lt;", whereas decoding it earlier would let the
    // "&lt;" step turn it into "<".
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

} // namespace

std::optional<QString> copyableTextForMessage(const Message& message)
{
    switch (message.type) {
    case MessageType::text:
        // A body of blanks alone trims to nothing and so yields no copyable text.
        return actionNonEmpty(message.body.trimmed());
    case MessageType::image:
        return MessageMedia::imageCaptionForMessage(message);
    case MessageType::audio:
    case MessageType::file:
        if (!message.caption)
            return std::nullopt;
        // The group marker is removed before trimming, so a caption that holds nothing else counts
        // as empty.
        return actionNonEmpty(MessageMedia::withoutGroupMarker(*message.caption).trimmed());
    case MessageType::html:
        return actionNonEmpty(actionTextOfHtml(message.body));
    }
    return std::nullopt;
}

PopoverPlacement placePopover(QPointF pointer, QSizeF window, qreal topInset)
{
    const qreal w = window.width();
    const qreal h = window.height();
    qreal x = pointer.x();
    qreal y = pointer.y();
    // With the pointer at x = 800 in a window 1000 wide, 800 + 300 + 12 passes the edge, so the
    // card moves to x = 500.
    if (x + kPopoverWidth + kPopoverMargin > w)
        x -= kPopoverWidth;
    // In a window 1000 wide the limit is 688; in one 200 wide it would be -112 and is raised to
    // the margin, so the card starts at 12.
    const qreal maxLeft = std::clamp(w - kPopoverWidth - kPopoverMargin, kPopoverMargin, std::max(kPopoverMargin, w));
    const qreal left = std::clamp(x, kPopoverMargin, std::max(kPopoverMargin, maxLeft));
    if (y + kPopoverHeight + kPopoverMargin > h)
        y -= kPopoverHeight;
    // The limit leaves out the card's height, so the card may start low in the window; the
    // returned height is what keeps it inside.
    const qreal maxTop = std::clamp(h - kPopoverMargin, kPopoverMargin, std::max(kPopoverMargin, h));
    const qreal minTop = topInset + kPopoverMargin;
    const qreal top = std::clamp(y, minTop, std::max(minTop, maxTop));
    // For y = 400 in a window 600 high, the card moves up to 60 and may take 600 - 60 - 12 = 528.
    // A top inset of 80 pushes it down to 92 and leaves 496.
    return {QPointF(left, top), std::max<qreal>(0, h - top - kPopoverMargin)};
}

} // namespace MessageActionRules
