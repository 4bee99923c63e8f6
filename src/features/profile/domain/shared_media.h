#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

// What one user exchanged with another, as "/api/conversation_attachments.php" lists it.

enum class SharedMediaTab { media, links, docs };

/// "media", "links" or "docs": the "tab" parameter of the request.
QString sharedMediaTabKey(SharedMediaTab tab);

/// One row of a reply's "items". Texts are the values' text forms ("" when absent).
struct SharedMediaItem {
    qint64 id = 0;
    QString sender;
    QString msgType;
    QString message;
    QString fileName;
    qint64 fileSize = 0;
    QString formattedTime;
    QString firstUrl;

    /// "<base>/api/serve_image.php?id=<id>"
    QString imageUrl(const QString& serverBase) const;

    friend bool operator==(const SharedMediaItem&, const SharedMediaItem&) = default;
};

/// One page of a reply.
struct SharedMediaPage {
    QList<SharedMediaItem> items;
    /// The cursor of the next page; 0 or less when there is none.
    qint64 nextBeforeId = 0;
};

namespace SharedMediaRules {

/// The rows of "items" that are objects with an id above 0, in order; anything but a list
/// gives none.
QList<SharedMediaItem> parseItems(const QJsonValue& items);

/// The page of a successful reply object: its items and "next_before_id" truncated (0 when
/// absent or null).
SharedMediaPage parsePage(const QJsonObject& reply);

/// A size for people: "—" below 1; otherwise B, KB, MB or GB (stepping by 1024, never past
/// GB), no decimals in B and one otherwise, with a point as the decimal mark whatever the
/// locale ("1.5 KB").
QString formatBytes(qint64 bytes);

} // namespace SharedMediaRules
