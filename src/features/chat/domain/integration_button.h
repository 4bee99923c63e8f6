#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

/// One button a bot or integration attached to its message ("integration_payload"): a link
/// button opens its address, a reply button sends its id back through the server.
struct IntegrationButton {
    enum class Kind { link, reply };

    QString id;
    QString url;
    QString label;
    Kind kind = Kind::link;

    /// The text on the button: the label, or "Abrir" (link) / "—" (reply) when it is empty.
    QString text() const;

    /// The buttons shown under a message, in order: the payload's "buttons" elements that
    /// are objects with an id, address or label (at most the first four of those), then
    /// only those that are links (an http or https address, any case) or reply buttons
    /// (an id, on a message the server holds). An empty label takes the id; "label" falls
    /// back to "title".
    static QList<IntegrationButton> shownButtons(const std::optional<QJsonObject>& payload, bool hasServerId);

    friend bool operator==(const IntegrationButton&, const IntegrationButton&) = default;
};
