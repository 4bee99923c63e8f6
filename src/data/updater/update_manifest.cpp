/*
 * Turns the published update's JSON into an UpdateManifest. fromJson reads its fields through
 * jsonValueText, so a version sent as the number 3 is accepted as the text "3". Version and url
 * must survive trimming or it throws; the digest is only normalised here, with no check of its
 * length or digits.
 */
#include "data/updater/update_manifest.h"

#include "data/updater/update_format_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QVariant>

QString jsonValueText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return {};
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        // Whole numbers read as integers ("3"); others print in their shortest form ("1.5").
        const QVariant variant = value.toVariant();
        // An integer arrives as qlonglong and keeps all its digits; a double would round it beyond
        // 2^53.
        if (variant.metaType() == QMetaType::fromType<qlonglong>())
            return QString::number(variant.toLongLong());
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return {};
}

UpdateManifest UpdateManifest::fromJson(const QJsonObject& json)
{
    UpdateManifest manifest;
    manifest.version = jsonValueText(json.value(QLatin1String("version"))).trimmed();
    manifest.url = jsonValueText(json.value(QLatin1String("url"))).trimmed();
    if (manifest.version.isEmpty() || manifest.url.isEmpty())
        throw UpdateFormatError(QStringLiteral("manifest: campos version e url são obrigatórios"));

    const QJsonValue sha = json.value(QLatin1String("sha256"));
    if (!sha.isUndefined() && !sha.isNull()) {
        // Lower-casing comes before the prefix test, so " SHA256:AB12 " ends as "ab12".
        QString digest = jsonValueText(sha).trimmed().toLower();
        if (digest.startsWith(QLatin1String("sha256:")))
            digest.remove(0, 7);
        // A blank value or a bare "sha256:" leaves the digest unset.
        if (!digest.isEmpty())
            manifest.sha256 = digest;
    }
    return manifest;
}
