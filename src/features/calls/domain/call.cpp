/*
 * Builds a call from the server's JSON, replacing missing or unusable fields with defaults instead
 * of failing on them. Small helpers map the state words and dates, and the participants are sorted
 * into all peers and those still active.
 */
#include "features/calls/domain/call.h"

#include "core/json/json_read.h"
#include "core/json/json_strict.h"
#include "core/text/ecma_text.h"
#include "core/time/iso_date_time.h"

#include <QJsonArray>

namespace {

std::optional<QDateTime> dateTime(const QJsonValue& value)
{
    const std::optional<QString> text = JsonRead::text(value);
    if (!text)
        return std::nullopt;
    const std::optional<QDateTime> parsed = parseIsoDateTime(*text);
    if (!parsed || !parsed->isValid())
        return std::nullopt;
    return parsed;
}

CallState stateOf(const std::optional<QString>& estado)
{
    if (estado == u"em_curso")
        return CallState::Active;
    if (estado == u"encerrada" || estado == u"rejeitada" || estado == u"perdida")
        return CallState::Ended;
    // A missing or unknown state counts as ringing.
    return CallState::Ringing;
}

bool isActiveParticipant(const QString& estado)
{
    return estado == u"aceito" || estado == u"tocando" || estado == u"convidado";
}

} // namespace

Call Call::fromJson(const QJsonObject& json, const QDateTime& now)
{
    Call call;
    call.id = JsonStrict::integer(json, QStringLiteral("id")).value_or(0);
    call.conversationId = JsonStrict::integer(json, QStringLiteral("conversation_id")).value_or(0);
    call.kind = JsonStrict::text(json, QStringLiteral("modo")) == u"video" ? CallKind::Video : CallKind::Audio;
    call.state = stateOf(JsonStrict::text(json, QStringLiteral("estado")));
    // The start time falls back to the caller's now, while an absent end time stays absent.
    call.startedAt = dateTime(json.value(QStringLiteral("iniciado_em"))).value_or(now);
    call.endedAt = dateTime(json.value(QStringLiteral("encerrada_em")));
    const QJsonValue participants = json.value(QStringLiteral("participantes"));
    if (participants.isArray()) {
        for (const QJsonValue& entry : participants.toArray()) {
            // For an entry that is not an object, toObject gives an empty object, so this lookup
            // is harmless.
            const QJsonValue user = entry.toObject().value(QStringLiteral("usuario"));
            if (entry.isObject() && JsonRead::isPresent(user)) {
                const QString name = JsonRead::textOrEmpty(user);
                call.peers.append(name);
                if (isActiveParticipant(JsonRead::textOrEmpty(entry.toObject().value(QStringLiteral("estado")))))
                    call.activePeers.append(name);
            } else {
                // Plain entries are names without a state, so they never count as active:
                // {"usuario": "u1", "estado": "aceito"} followed by "u2" gives peers u1 and u2,
                // but only u1 in activePeers.
                call.peers.append(JsonRead::text(entry).value_or(QStringLiteral("null")));
            }
        }
    }
    call.initiatedBy = JsonStrict::text(json, QStringLiteral("iniciado_por"));
    call.initiatedByName = JsonStrict::text(json, QStringLiteral("iniciado_por_nome"));
    call.invitedBy = JsonStrict::text(json, QStringLiteral("convidado_por"));
    return call;
}

Call Call::copyWith(const QStringList& newPeers) const
{
    Call copy = *this;
    // Only peers is replaced; activePeers keeps its earlier names.
    copy.peers = newPeers;
    return copy;
}

std::optional<QString> Call::displayNameOrCaller() const
{
    // A name of nothing but spaces trims to empty and falls back to initiatedBy, which may itself
    // be absent.
    const QString name = initiatedByName ? EcmaText::trim(*initiatedByName) : QString();
    if (!name.isEmpty())
        return name;
    return initiatedBy;
}
