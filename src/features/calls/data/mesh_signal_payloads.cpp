/*
 * Converts session descriptions and ICE candidates to and from the JSON carried by signals. Both
 * directions use the same keys, so what one client writes the other can read. A description is
 * refused unless complete, while a candidate may lack fields.
 */
#include "features/calls/data/mesh_signal_payloads.h"

#include "core/json/json_read.h"

#include <limits>

std::optional<RtcSessionDescription> MeshSignalPayloads::descriptionFrom(const QJsonValue& payload)
{
    if (!payload.isObject())
        return std::nullopt;
    const QJsonObject map = payload.toObject();
    const std::optional<QString> sdp = JsonRead::text(map.value(QLatin1String("sdp")));
    const std::optional<QString> type = JsonRead::text(map.value(QLatin1String("type")));
    // Half a description cannot be applied, so the caller gets none and skips the signal.
    if (!sdp || !type)
        return std::nullopt;
    return RtcSessionDescription{*type, *sdp};
}

std::optional<RtcIceCandidate> MeshSignalPayloads::candidateFrom(const QJsonValue& payload)
{
    if (!payload.isObject())
        return std::nullopt;
    const QJsonObject map = payload.toObject();
    RtcIceCandidate candidate;
    candidate.candidate = JsonRead::text(map.value(QLatin1String("candidate")));
    candidate.sdpMid = JsonRead::text(map.value(QLatin1String("sdpMid")));
    // Read as 64 bits and checked before narrowing. An index of -1 or 2147483648 is left unset; a
    // plain cast could turn it into a wrong but valid-looking line.
    if (const std::optional<qint64> index = JsonRead::integer(map.value(QLatin1String("sdpMLineIndex"))))
        if (*index >= 0 && *index <= std::numeric_limits<int>::max())
            candidate.sdpMLineIndex = static_cast<int>(*index);
    return candidate;
}

OrderedJsonMembers MeshSignalPayloads::descriptionPayload(const RtcSessionDescription& description)
{
    return {{QStringLiteral("type"), description.type}, {QStringLiteral("sdp"), description.sdp}};
}

OrderedJsonMembers MeshSignalPayloads::candidatePayload(const RtcIceCandidate& candidate)
{
    // Absent fields are left out rather than written as null.
    OrderedJsonMembers payload;
    if (candidate.candidate)
        payload.append({QStringLiteral("candidate"), *candidate.candidate});
    if (candidate.sdpMid)
        payload.append({QStringLiteral("sdpMid"), *candidate.sdpMid});
    if (candidate.sdpMLineIndex)
        payload.append({QStringLiteral("sdpMLineIndex"), *candidate.sdpMLineIndex});
    return payload;
}
