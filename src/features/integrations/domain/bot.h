#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

/// One bot of a company. A disabled bot is listed like any other bot.
struct Bot {
    qint64 id = 0;
    QString displayName;
    /// The address of the bot's picture, as sent.
    std::optional<QString> avatar;
    /// The bot's handle without "@", as sent.
    std::optional<QString> slug;

    /// Throws JsonTypeError for a key of the wrong kind.
    static Bot fromJson(const QJsonObject& json);
    /// "@" and the slug, or "@" and the id when there is no slug.
    QString handle() const;

    bool operator==(const Bot&) const = default;
};
