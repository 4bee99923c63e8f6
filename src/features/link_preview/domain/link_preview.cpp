/*
 * Reads a link preview from JSON, writes it out again and answers what a view asks about it. Both
 * written forms are built from members(), so a field is left out of either under the same
 * condition. Equality and hash cover the same five fields.
 */
#include "features/link_preview/domain/link_preview.h"

#include "core/json/json_read.h"
#include "core/text/ecma_text.h"

#include <QHashFunctions>

namespace {

// Blank text becomes absent here, so after fromJson the four optional fields hold either nothing
// or trimmed text with something in it.
std::optional<QString> trimmedOrAbsent(const QJsonObject& json, QLatin1StringView key)
{
    const std::optional<QString> t = JsonRead::text(json.value(key));
    if (!t)
        return std::nullopt;
    QString trimmed = EcmaText::trim(*t);
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

bool hasText(const std::optional<QString>& s)
{
    return s && !EcmaText::isBlank(*s);
}

} // namespace

LinkPreview LinkPreview::fromJson(const QJsonObject& json)
{
    LinkPreview p;
    p.url = JsonRead::textOrEmpty(json.value(QLatin1StringView("url")));
    p.title = trimmedOrAbsent(json, QLatin1StringView("title"));
    p.description = trimmedOrAbsent(json, QLatin1StringView("description"));
    p.image = trimmedOrAbsent(json, QLatin1StringView("image"));
    p.siteName = trimmedOrAbsent(json, QLatin1StringView("site_name"));
    return p;
}

OrderedJsonMembers LinkPreview::toJson() const
{
    OrderedJsonMembers json;
    for (const auto& [key, value] : members())
        json.append({key, value});
    return json;
}

QVariantMap LinkPreview::toVariantMap() const
{
    // A QVariantMap sorts by key, so the order that members() keeps matters to toJson alone.
    QVariantMap map;
    for (const auto& [key, value] : members())
        map.insert(key, value);
    return map;
}

QList<std::pair<QString, QString>> LinkPreview::members() const
{
    QList<std::pair<QString, QString>> list{{QStringLiteral("url"), url}};
    if (title)
        list.append({QStringLiteral("title"), *title});
    if (description)
        list.append({QStringLiteral("description"), *description});
    if (siteName)
        list.append({QStringLiteral("site_name"), *siteName});
    if (image)
        list.append({QStringLiteral("image"), *image});
    return list;
}

bool LinkPreview::hasContent() const
{
    // A site name or an address alone does not count. The fields are public and can be set without
    // fromJson, so blanks are tested again.
    return hasText(title) || hasText(description) || hasText(image);
}

std::optional<QString> LinkPreview::urlDaImagem(const QString& baseUrl) const
{
    if (!image || image->isEmpty())
        return std::nullopt;
    QString base = baseUrl;
    // The path added below begins with "/", which a slash left on the base would double. A base
    // that ends in "//" still keeps one.
    if (base.endsWith(u'/'))
        base.chop(1);
    return base + QStringLiteral("/api/serve_link_preview.php?h=") + *image;
}

size_t qHash(const LinkPreview& p, size_t seed)
{
    // Absent and empty text are unequal under operator==, yet both give an empty string here; the
    // has_value flags let their hashes differ.
    return qHashMulti(seed, p.url, p.title.value_or(QString()), p.title.has_value(), p.description.value_or(QString()),
                      p.description.has_value(), p.image.value_or(QString()), p.image.has_value(),
                      p.siteName.value_or(QString()), p.siteName.has_value());
}
