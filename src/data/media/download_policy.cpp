/*
 * Copies a download policy and converts it to and from JSON. Writing puts the mode names under
 * three keys; reading passes each key through readMode, so an unknown name does not affect the
 * other fields, while a value of the wrong type throws and yields no policy at all.
 */
#include "data/media/download_policy.h"

#include "core/json/ordered_json.h"

namespace {

// With a wifiOnly fallback, "never" gives never, while null, a missing key or "sometimes" gives
// wifiOnly; the number 2 throws.
DownloadMode readMode(const QJsonObject& json, const char* key, DownloadMode fallback)
{
    const QJsonValue v = json.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return fallback;
    if (!v.isString())
        throw DownloadPolicyDecodeError(std::string("download policy: \"") + key + "\" is not a text");
    return downloadModeFromName(v.toString()).value_or(fallback);
}

} // namespace

DownloadPolicy DownloadPolicy::copyWith(std::optional<DownloadMode> newImage, std::optional<DownloadMode> newFile) const
{
    DownloadPolicy copy = *this;
    copy.image = newImage.value_or(image);
    copy.file = newFile.value_or(file);
    return copy;
}

QJsonObject DownloadPolicy::toJson() const
{
    return QJsonObject{{QStringLiteral("image"), downloadModeName(image)},
                       {QStringLiteral("audio"), downloadModeName(audio)},
                       {QStringLiteral("file"), downloadModeName(file)}};
}

QByteArray DownloadPolicy::toJsonText() const
{
    // QJsonObject keeps its keys sorted, so text made from toJson would run audio, file, image;
    // the pairs go to orderedJsonObject instead.
    return orderedJsonObject({{QStringLiteral("image"), downloadModeName(image)},
                              {QStringLiteral("audio"), downloadModeName(audio)},
                              {QStringLiteral("file"), downloadModeName(file)}});
}

DownloadPolicy DownloadPolicy::fromJson(const QJsonObject& json)
{
    const DownloadPolicy defaults;
    DownloadPolicy policy;
    policy.image = readMode(json, "image", defaults.image);
    policy.audio = readMode(json, "audio", defaults.audio);
    policy.file = readMode(json, "file", defaults.file);
    return policy;
}
