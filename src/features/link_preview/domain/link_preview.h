#pragma once

#include "core/json/ordered_json.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <utility>

/// Preview of a web link attached to a message.
struct LinkPreview {
    QString url;                        // the previewed address
    std::optional<QString> title;       // page title
    std::optional<QString> description; // page description
    std::optional<QString> image;       // the server's key of the preview image (not an address)
    std::optional<QString> siteName;    // site name ("site_name")

    /// url: the text form of "url" as it is (empty when missing). The other four: the text
    /// form trimmed, absent when missing or blank.
    static LinkPreview fromJson(const QJsonObject& json);
    /// "url" always, then "title", "description", "site_name" and "image" in this order, each
    /// only when present (the stored form keeps this order: orderedJsonObject).
    OrderedJsonMembers toJson() const;
    /// The same members as a map, for the views.
    QVariantMap toVariantMap() const;

    /// True when title, description or image holds more than white space.
    bool hasContent() const;

    /// Address of the preview image on the server at baseUrl (one trailing "/" of the base
    /// dropped); absent when there is no image key.
    std::optional<QString> urlDaImagem(const QString& baseUrl) const;

    friend bool operator==(const LinkPreview&, const LinkPreview&) = default;

private:
    /// The members present, in their stored order.
    QList<std::pair<QString, QString>> members() const;
};

size_t qHash(const LinkPreview& p, size_t seed = 0);
