#pragma once

#include "features/conversations/data/conv_meta.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <optional>

/// Reads one row of the server's sidebar: the map the conversations cache stores for it
/// (picture addresses made absolute against the server's base address) and its five flags.
class ConversationRowNormalizer {
public:
    /// `base` is the server's base address; a trailing "/" is dropped.
    explicit ConversationRowNormalizer(const QUrl& base);

    /// The server base address without a trailing "/".
    const QString& base() const { return m_base; }

    /// The map written to the cache for one server row.
    QVariantMap normalizeForCache(const QJsonObject& row) const;
    /// The row's pinned, archived, favourite, manual-unread and muted flags, read leniently;
    /// no unread override.
    static ConvMeta flagsOf(const QJsonObject& row);

    /// A stored file path as an absolute address: full http(s) addresses stay, "uploads/..."
    /// hangs off the base, a bare name lives in "/uploads/<folder>/". Blank gives none.
    static std::optional<QString> absoluteUrl(const QJsonValue& value, const QString& folder, const QString& base);
    /// The avatar address of a user: ".../api/serve_avatar.php?user=<name, form-encoded>".
    static std::optional<QString> avatarUrl(const std::optional<QString>& peer, const QString& base);

private:
    QString m_base;
};
