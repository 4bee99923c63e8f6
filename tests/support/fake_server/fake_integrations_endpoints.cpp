/*
 * Answers the integration screens from FakeServerState::integrations, so what one request creates
 * or changes shows up in the next one. The company endpoints share one gate, onFakeCompany, which
 * checks the session and the company before the endpoint's own lambda looks at the method. Keys,
 * bots and bot tokens draw their ids from one counter, and both kinds of token come from
 * fakeIssueToken, which also logs them. Button replies take a separate path that depends on the
 * stored messages instead of a company. Seeding a company, or otherwise giving it keys or usage,
 * has to come before its requests, or the gate answers 403.
 */
#include "support/fake_server/fake_integrations_endpoints.h"

#include "support/fake_server/fake_chat_server.h"
#include "support/fake_server/fake_data_user.h"

namespace {

// Checks run from the method to the shape of the body, then the message, then the configured
// refusal. A reply is recorded after the last of them, so a refused press leaves nothing in
// `replies`. No session or company is asked for here.
FakeResponse interactiveReply(const FakeRequest& request, FakeServerState& state)
{
    if (request.method != "POST")
        return FakeResponse::failure(QStringLiteral("Método não suportado."), 405);
    const QJsonObject body = request.json();
    const QJsonValue messageId = body.value(QStringLiteral("message_id"));
    const QJsonValue buttonId = body.value(QStringLiteral("button_id"));
    // Both fields are strict about type: a message id sent as the text "5" is refused, and so is
    // 5.5, because toInteger() gives 0 for a number that is not whole.
    if (!messageId.isDouble() || messageId.toInteger() <= 0 || !buttonId.isString() || buttonId.toString().isEmpty())
        return FakeResponse::failure(QStringLiteral("Parâmetros inválidos."), 400);
    if (!state.messages.find(messageId.toInteger()))
        return FakeResponse::failure(QStringLiteral("Mensagem não encontrada."), 404);
    // Refusals are keyed by button id alone, so a configured one applies whichever message carries
    // the button.
    const auto refusal = state.integrations.refusals.constFind(buttonId.toString());
    if (refusal != state.integrations.refusals.cend())
        return FakeResponse::failure(refusal.value());
    // The whole body is kept, including fields not checked above, so the record shows exactly what
    // was sent.
    state.integrations.replies.append(body);
    return FakeResponse::json(QJsonObject{{QStringLiteral("success"), true}});
}


/// The company of a request: the query's "company_id" for GET, the body's otherwise.
qint64 fakeIntegrationsCompany(const FakeRequest& request)
{
    // A missing or non-numeric id becomes 0 in either branch, and the gate then treats it as a
    // company it does not know unless 0 itself was stored.
    if (request.method == "GET")
        return request.queryValue(QStringLiteral("company_id")).toLongLong();
    return request.json().value(QStringLiteral("company_id")).toInteger();
}

/// Runs `action` for a known company of a signed-in user.
FakeResponse onFakeCompany(const FakeRequest& request, FakeServerState& state,
                           const std::function<FakeResponse(qint64 company, const QJsonObject& body)>& action)
{
    // The session is checked before the company, so a signed-out request gets the sign-in answer
    // even when its company is unknown too.
    if (actingUserOf(request, state).isEmpty())
        return notSignedIn();
    const qint64 company = fakeIntegrationsCompany(request);
    // Either a usage record or a key list is enough to make a company known. Having bots alone is
    // not.
    if (!state.integrations.usage.contains(company) && !state.integrations.keys.contains(company))
        return refusal(403, QStringLiteral("Empresa sem acesso a integrações."));
    return action(company, request.json());
}

// Builds a token from the kind, the id and a serial that grows with each call, so two tokens for
// the same id still differ. With kind "kvk", id 13 and a serial that becomes 1, the result starts
// with "kvk_13_1". The token is also added to `issuedTokens`, as the records kept for keys hold
// just its beginning.
QString fakeIssueToken(FakeIntegrationsState& integrations, const char* kind, qint64 id)
{
    const QString token = QStringLiteral("%1_%2_%3x9Qs7LmT2vW").arg(QLatin1String(kind)).arg(id).arg(++integrations.serial);
    integrations.issuedTokens << token;
    return token;
}

// Returns a pointer into the list itself, so callers can edit the record in place. It stays valid
// until the list is next changed, so don't append between finding a record and using it. An absent
// id in the body reads as 0 and normally ends in nullptr.
QJsonObject* fakeFindById(QList<QJsonObject>& records, qint64 id)
{
    for (QJsonObject& record : records)
        if (record.value(QStringLiteral("id")).toInteger() == id)
            return &record;
    return nullptr;
}

// Lists, creates and patches the keys of one company. Creating is the one moment the full token is
// sent back; later lists carry its prefix and lookup id.
FakeResponse fakeKeys(const FakeRequest& request, FakeServerState& state)
{
    return onFakeCompany(request, state, [&](qint64 company, const QJsonObject& body) {
        FakeIntegrationsState& integrations = state.integrations;
        // operator[] adds an empty list for a company known through its usage alone, so its first
        // GET answers with an empty array.
        QList<QJsonObject>& keys = integrations.keys[company];
        if (request.method == "GET") {
            QJsonArray list;
            for (const QJsonObject& key : keys)
                list.append(key);
            return FakeResponse::json(QJsonObject{{QStringLiteral("keys"), list}});
        }
        if (request.method == "POST") {
            // The id is taken first because the token, the lookup id and the reply are all built
            // from it.
            const qint64 id = integrations.nextId++;
            const QString token = fakeIssueToken(integrations, "kvk", id);
            // The stored prefix is the first 8 characters of the token: "kvk_13_1" for id 13 and
            // serial 1. A longer id or serial pushes the end of the serial out of the prefix, so
            // prefixes need not be unique.
            keys.append(QJsonObject{{QStringLiteral("id"), id},
                                    {QStringLiteral("label"), body.value(QStringLiteral("label")).toString()},
                                    {QStringLiteral("key_prefix"), token.left(8)},
                                    {QStringLiteral("key_lookup_id"), QStringLiteral("lk%1").arg(id)},
                                    {QStringLiteral("scopes"), QJsonObject{{QStringLiteral("messages.write"), true}}},
                                    {QStringLiteral("rate_limit_per_min"), 60},
                                    {QStringLiteral("created_at"), QStringLiteral("2026-06-15T12:00:00Z")}});
            return FakeResponse::json(QJsonObject{{QStringLiteral("id"), id},
                                                  {QStringLiteral("token_once"), token},
                                                  {QStringLiteral("expires_at"), QStringLiteral("2026-09-13T12:00:00Z")}},
                                      201);
        }
        if (request.method != "PATCH")
            return refusal(405, QStringLiteral("Método não suportado."));
        // The search covers this company's keys alone, so another company's key id is answered
        // with 404.
        QJsonObject* key = fakeFindById(keys, body.value(QStringLiteral("id")).toInteger());
        if (!key)
            return refusal(404, QStringLiteral("Chave não encontrada."));
        // Comparing with QJsonValue(true) accepts the JSON value true and nothing else; 1 or
        // "true" leaves the key as it is. A revoked key stays in the list, marked by its
        // "revoked_at".
        if (body.value(QStringLiteral("revoke")) == QJsonValue(true))
            key->insert(QStringLiteral("revoked_at"), QStringLiteral("2026-06-15T12:05:00Z"));
        // Presence of the field decides, not its value: leaving "webhook_url" out keeps the
        // webhook, while an empty or null one clears the address and drops the stored secret. A
        // secret sent without "webhook_url" is ignored.
        if (body.contains(QStringLiteral("webhook_url"))) {
            const QString address = body.value(QStringLiteral("webhook_url")).toString();
            const qint64 keyId = key->value(QStringLiteral("id")).toInteger();
            key->insert(QStringLiteral("webhook_url"), address);
            if (address.isEmpty())
                integrations.webhookSecrets.remove(keyId);
            // An absent or null secret keeps the one already stored, so the address can change
            // without sending the secret again.
            if (body.value(QStringLiteral("webhook_shared_secret")).isString())
                integrations.webhookSecrets.insert(keyId, body.value(QStringLiteral("webhook_shared_secret")).toString());
            // Worked out last, after the removal and the insertion above, so the flag matches what
            // is stored. Clients see this flag and not the secret.
            key->insert(QStringLiteral("has_webhook_secret"), integrations.webhookSecrets.contains(keyId));
        }
        return success();
    });
}

// Follows the same list, create and patch pattern as fakeKeys, with a slug that may not repeat
// within the company.
FakeResponse fakeBots(const FakeRequest& request, FakeServerState& state)
{
    return onFakeCompany(request, state, [&](qint64 company, const QJsonObject& body) {
        FakeIntegrationsState& integrations = state.integrations;
        QList<QJsonObject>& bots = integrations.bots[company];
        if (request.method == "GET") {
            QJsonArray list;
            for (const QJsonObject& bot : bots)
                list.append(bot);
            return FakeResponse::json(QJsonObject{{QStringLiteral("bots"), list}});
        }
        if (request.method == "POST") {
            // The duplicate check comes before an id is taken, so a refused bot uses none up. The
            // comparison is case-sensitive, and a record without a slug reads as "", which makes a
            // new bot without one clash with it.
            const QString slug = body.value(QStringLiteral("slug")).toString();
            for (const QJsonObject& bot : bots)
                if (bot.value(QStringLiteral("slug")).toString() == slug)
                    return refusal(409, QStringLiteral("Já existe um bot com esse identificador."));
            const qint64 id = integrations.nextId++;
            // The creator is the user of the session, not a name from the body.
            bots.append(QJsonObject{{QStringLiteral("id"), id},
                                    {QStringLiteral("display_name"), body.value(QStringLiteral("display_name")).toString()},
                                    {QStringLiteral("slug"), slug},
                                    {QStringLiteral("created_by_name"), actingUserOf(request, state)}});
            return FakeResponse::json(QJsonObject{{QStringLiteral("id"), id}}, 201);
        }
        if (request.method != "PATCH")
            return refusal(405, QStringLiteral("Método não suportado."));
        QJsonObject* bot = fakeFindById(bots, body.value(QStringLiteral("id")).toInteger());
        if (!bot)
            return refusal(404, QStringLiteral("Bot não encontrado."));
        // Disabling marks the record and keeps it in the list. A false value is accepted but
        // changes nothing, so an earlier "disabled_at" stays.
        if (body.value(QStringLiteral("disabled")) == QJsonValue(true))
            bot->insert(QStringLiteral("disabled_at"), QStringLiteral("2026-06-15T12:10:00Z"));
        return success();
    });
}

// Issues a token for an existing bot. The token text is built from the bot's id, while the "id" in
// the reply is a new one from the shared counter: bot 21 gets a token starting with "kvb_21_".
// Nothing is added to the bot's record.
FakeResponse fakeBotTokens(const FakeRequest& request, FakeServerState& state)
{
    return onFakeCompany(request, state, [&](qint64 company, const QJsonObject& body) {
        if (request.method != "POST")
            return refusal(405, QStringLiteral("Método não suportado."));
        const qint64 botId = body.value(QStringLiteral("bot_id")).toInteger();
        if (!fakeFindById(state.integrations.bots[company], botId))
            return refusal(404, QStringLiteral("Bot não encontrado."));
        const QString token = fakeIssueToken(state.integrations, "kvb", botId);
        return FakeResponse::json(QJsonObject{{QStringLiteral("id"), state.integrations.nextId++},
                                              {QStringLiteral("token_once"), token}},
                                  201);
    });
}

// Answers with a fixed successful delivery and sends nothing to the stored address. What can vary
// is the 404, given both for an unknown key and for one with no address.
FakeResponse fakeWebhookPing(const FakeRequest& request, FakeServerState& state)
{
    return onFakeCompany(request, state, [&](qint64 company, const QJsonObject& body) {
        if (request.method != "POST")
            return refusal(405, QStringLiteral("Método não suportado."));
        const QJsonObject* key = fakeFindById(state.integrations.keys[company], body.value(QStringLiteral("id")).toInteger());
        // The null test has to come first, since the address is read through the pointer.
        if (!key || key->value(QStringLiteral("webhook_url")).toString().isEmpty())
            return refusal(404, QStringLiteral("Webhook não configurado."));
        return FakeResponse::json(QJsonObject{{QStringLiteral("delivered_ok"), true},
                                              {QStringLiteral("http_status"), 200},
                                              {QStringLiteral("detail"), QStringLiteral("ok")}});
    });
}

// Serves the stored usage object unchanged. A company that has keys but no usage record gets an
// empty object, since value() returns a default without adding an entry.
FakeResponse fakeUsage(const FakeRequest& request, FakeServerState& state)
{
    return onFakeCompany(request, state, [&](qint64 company, const QJsonObject&) {
        return FakeResponse::json(state.integrations.usage.value(company));
    });
}

} // namespace

// The first handler stands alone; the other five go through onFakeCompany.
void installFakeIntegrationsEndpoints(FakeChatServer& server)
{
    server.handle(QStringLiteral("/api/integration_interactive_reply.php"), interactiveReply);
    server.handle(QStringLiteral("/api/integration_keys.php"), fakeKeys);
    server.handle(QStringLiteral("/api/integration_bots.php"), fakeBots);
    server.handle(QStringLiteral("/api/integration_bot_tokens.php"), fakeBotTokens);
    server.handle(QStringLiteral("/api/integration_webhook_ping.php"), fakeWebhookPing);
    server.handle(QStringLiteral("/api/integration_usage.php"), fakeUsage);
}

// Makes a company known to the gate and gives it fixed data. Calling it again for the same company
// replaces its keys, bots and usage, dropping what requests had added. The ids are constants and
// do not move `nextId`.
void seedFakeIntegrationsCompany(FakeServerState& state, qint64 companyId)
{
    FakeIntegrationsState& integrations = state.integrations;
    // Two differing keys: 11 is active with its scopes as an object of flags, 12 is revoked with
    // its scopes as an array of names. A client has to read both shapes.
    integrations.keys[companyId] = {
        QJsonObject{{QStringLiteral("id"), 11},
                    {QStringLiteral("label"), QStringLiteral("produção")},
                    {QStringLiteral("key_prefix"), QStringLiteral("kvk_11_a")},
                    {QStringLiteral("scopes"), QJsonObject{{QStringLiteral("messages.read"), true},
                                                           {QStringLiteral("messages.write"), true},
                                                           {QStringLiteral("admin"), false}}},
                    {QStringLiteral("created_at"), QStringLiteral("2026-03-02T09:00:00Z")},
                    {QStringLiteral("webhook_url"), QStringLiteral("https://hooks.exemplo.com/kova")},
                    {QStringLiteral("has_webhook_secret"), true}},
        QJsonObject{{QStringLiteral("id"), 12},
                    {QStringLiteral("label"), QStringLiteral("relatórios antigos")},
                    {QStringLiteral("key_prefix"), QStringLiteral("kvk_12_b")},
                    {QStringLiteral("scopes"), QJsonArray{QStringLiteral("messages.read")}},
                    {QStringLiteral("revoked_at"), QStringLiteral("2026-05-20T18:30:00Z")},
                    {QStringLiteral("webhook_url"), QStringLiteral("https://antigo.exemplo.com/eventos")}},
    };
    // Goes with "has_webhook_secret" on key 11 above; change both together. Secrets are stored by
    // key id, without the company.
    integrations.webhookSecrets.insert(11, QStringLiteral("segredo-de-assinatura-11"));
    // The second bot has no slug and no creator, which covers a record with optional fields
    // absent.
    integrations.bots[companyId] = {
        QJsonObject{{QStringLiteral("id"), 21},
                    {QStringLiteral("display_name"), QStringLiteral("Relatórios")},
                    {QStringLiteral("slug"), QStringLiteral("relatorios")},
                    {QStringLiteral("created_by_name"), QStringLiteral("demo")}},
        QJsonObject{{QStringLiteral("id"), 22}, {QStringLiteral("display_name"), QStringLiteral("Alertas")}},
    };
    QJsonArray history;
    // One count per month from January on, so the loop's upper bound must match the array's
    // length. Month 3 gives "2026-03" with counts[2], 380.
    const int counts[] = {320, 410, 380, 690, 720, 540};
    for (int month = 1; month <= 6; ++month)
        history.append(QJsonObject{{QStringLiteral("period_key"), QStringLiteral("2026-%1").arg(month, 2, 10, QLatin1Char('0'))},
                                   {QStringLiteral("message_count"), counts[month - 1]}});
    // These figures are stored, not computed, and have to agree by hand: 540 used is June's entry
    // in the history, and 540 of 600 is the 90 percent given.
    integrations.usage[companyId] = QJsonObject{{QStringLiteral("period_month"), QStringLiteral("2026-06")},
                                                {QStringLiteral("messages_used"), 540},
                                                {QStringLiteral("quota"), 600},
                                                {QStringLiteral("quota_alert"), QStringLiteral("approaching")},
                                                {QStringLiteral("usage_percent"), 90},
                                                {QStringLiteral("history"), history}};
}
