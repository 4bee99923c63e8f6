#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

/// How the information sheet reads the server's delivery details of one message.
namespace MessageInfoRules {

/// One "<label>: <value>" line of a row.
struct Line {
    QString label;
    QString value;
    friend bool operator==(const Line&, const Line&) = default;
};

/// A recipient or a reaction: the person and the lines under the name.
struct Row {
    QString name;
    QString userName;
    QList<Line> lines;
};

/// What the sheet shows once the reply is there.
struct Content {
    /// "success" was true; otherwise the sheet shows only its failure text.
    bool ok = false;
    QList<Row> recipients;
    QList<Row> reactions;
};

/// True for the number 1, the boolean true, the text "1" or a value whose text is "true".
bool truthy(const QJsonValue& value);

/// A time of the reply as "dd/MM HH:mm" in local time; `fallback` for an absent or blank
/// value; the trimmed text as received when it is not a date and time.
QString formatTime(const QJsonValue& value, const QString& fallback);

/// The rows of a reply (lists that are not lists read as empty; elements that are not
/// objects are skipped).
Content parse(const QJsonObject& reply);

/// "Reações", or "Reações  <n>" with n reactions.
QString reactionsTabLabel(qsizetype count);

} // namespace MessageInfoRules
