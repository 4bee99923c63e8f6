/*
 * Checks, without any page, how the integrations models read JSON replies and which texts and
 * numbers the pages derive from them. Most tests are table driven: a slot ending in _data fills
 * named columns, and the slot of the same name then runs once per row. Parser tests first ask
 * whether reading throws JsonTypeError, and go on to compare values when it should not. The later
 * groups feed built replies, typed addresses or parsed quota summaries to static functions and
 * compare the Portuguese texts, tones and sizes they return.
 */
#include "core/errors/app_exception.h"
#include "core/json/json_type_error.h"
#include "features/integrations/data/integrations_api.h"
#include "features/integrations/domain/api_key.h"
#include "features/integrations/domain/bot.h"
#include "features/integrations/domain/quota_summary.h"
#include "features/integrations/domain/webhook.h"
#include "features/integrations/domain/webhook_ping_result.h"
#include "features/integrations/domain/webhook_validation.h"
#include "screens/integrations/quota_presentation.h"
#include "screens/integrations/webhooks_view_model.h"
#include "support/harness/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

// Text that does not parse gives an empty object rather than an error, so a typo in a row's JSON
// behaves like "{}".
QJsonObject objectOf(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

/// Whether reading `json` with `read` fails on a value of the wrong kind.
template <typename Read>
bool failsOnKind(Read read, const QJsonObject& json)
{
    // Just JsonTypeError counts as the expected failure. Another exception passes through and
    // breaks the test instead of being taken for a wrong kind.
    try {
        read(json);
    } catch (const JsonTypeError&) {
        return true;
    }
    return false;
}

// Builds a reply by hand with both the raw body and, where it applies, the parsed value, so the
// error and shape checks run without a network.
HttpResponse replyOf(int status, const QByteArray& body, const QByteArray& contentType = "application/json")
{
    HttpResponse reply;
    reply.statusCode = status;
    reply.body = body;
    reply.headers << qMakePair(QByteArray("Content-Type"), contentType);
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // The parsed value is set just for a body declared as JSON that parses to an object or list.
    // Under "text/plain" the same bytes stay in body alone, which lets a row test reading them
    // from there.
    if (contentType == "application/json" && !document.isNull())
        reply.json = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    return reply;
}

} // namespace

// The integrations panel's models as read from the server's replies, the webhook address
// check, the failure texts, and what the pages make of the values.
class TestIntegrationsModels : public QObject {
    Q_OBJECT

private slots:
    // --- Parsers ------------------------------------------------------------------------

    void apiKey_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QStringList>("scopes");
        QTest::newRow("full") << QByteArray("{\"id\": 3, \"label\": \"prod\", \"key_prefix\": \"kvk_1\", \"scopes\": [\"read\"]}")
                              << false << qint64(3) << "prod" << "kvk_1" << QStringList{"read"};
        // Absent keys are no error: the number becomes 0, the texts empty and the scope list
        // empty.
        QTest::newRow("absent keys") << QByteArray("{}") << false << qint64(0) << "" << "" << QStringList{};
        // A fraction is cut, not rounded: 7.9 becomes 7.
        QTest::newRow("fractional id truncated") << QByteArray("{\"id\": 7.9}") << false << qint64(7) << "" << ""
                                                 << QStringList{};
        // In the object form a scope is granted by the value true alone. Here "write" is false and
        // "admin" is 1, so "read" is the one left.
        QTest::newRow("scopes object: exactly true")
            << QByteArray("{\"scopes\": {\"read\": true, \"write\": false, \"admin\": 1}}") << false << qint64(0) << "" << ""
            << QStringList{"read"};
        // The list form is more lenient than the object form: null disappears, while 5 is kept as
        // the text "5".
        QTest::newRow("scopes list: nulls dropped, numbers as text")
            << QByteArray("{\"scopes\": [\"read\", null, 5]}") << false << qint64(0) << "" << "" << QStringList{"read", "5"};
        // A bare text is neither of the two accepted forms and gives no scopes, yet it does not
        // throw as a wrong kind in label or id does.
        QTest::newRow("scopes text: none") << QByteArray("{\"scopes\": \"read\"}") << false << qint64(0) << "" << ""
                                           << QStringList{};
        // A revocation date does not make the parser refuse or hide the key.
        QTest::newRow("revoked key listed") << QByteArray("{\"id\": 4, \"revoked_at\": \"2026-01-01\"}") << false
                                            << qint64(4) << "" << "" << QStringList{};
        QTest::newRow("id as text") << QByteArray("{\"id\": \"12\"}") << true << qint64(0) << "" << "" << QStringList{};
        QTest::newRow("label as number") << QByteArray("{\"label\": 5}") << true << qint64(0) << "" << ""
                                         << QStringList{};
        QTest::newRow("prefix as bool") << QByteArray("{\"key_prefix\": true}") << true << qint64(0) << "" << ""
                                        << QStringList{};
        // Neither this field nor the rate limit below has a column of its own. Their rows prove
        // that a wrong kind is still caught there.
        QTest::newRow("lookup id as number") << QByteArray("{\"key_lookup_id\": 9}") << true << qint64(0) << "" << ""
                                             << QStringList{};
        QTest::newRow("rate limit as text") << QByteArray("{\"rate_limit_per_min\": \"60\"}") << true << qint64(0) << ""
                                            << "" << QStringList{};
    }
    void apiKey()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, fails);
        const QJsonObject object = QJsonDocument::fromJson(json).object();
        QCOMPARE(failsOnKind([](const QJsonObject& o) { return ApiKey::fromJson(o); }, object), fails);
        // Failing rows end here, so their remaining columns are never compared. Reading again
        // below would throw out of the test.
        if (fails)
            return;
        const ApiKey key = ApiKey::fromJson(object);
        QTEST(key.id, "id");
        QTEST(key.label, "label");
        QTEST(key.keyPrefix, "prefix");
        QTEST(key.scopes, "scopes");
    }

    void bot_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("handle");
        QTest::newRow("slug") << QByteArray("{\"id\": 2, \"display_name\": \"R\", \"slug\": \"relatorios\"}") << false
                              << "@relatorios";
        // Without a slug the handle falls back to the id, 22 giving "@22".
        QTest::newRow("no slug: id") << QByteArray("{\"id\": 22, \"display_name\": \"A\"}") << false << "@22";
        // The "@" is put in front without looking at what the slug starts with, so "@x" becomes
        // "@@x".
        QTest::newRow("typed @ kept") << QByteArray("{\"id\": 2, \"slug\": \"@x\"}") << false << "@@x";
        QTest::newRow("disabled listed") << QByteArray("{\"id\": 5, \"slug\": \"s\", \"disabled_at\": \"2026\"}") << false
                                         << "@s";
        QTest::newRow("id as text") << QByteArray("{\"id\": \"2\"}") << true << "";
        QTest::newRow("name as number") << QByteArray("{\"display_name\": 1}") << true << "";
        QTest::newRow("avatar as object") << QByteArray("{\"avatar\": {}}") << true << "";
        QTest::newRow("slug as number") << QByteArray("{\"slug\": 3}") << true << "";
        QTest::newRow("creator as number") << QByteArray("{\"created_by_name\": 3}") << true << "";
    }
    void bot()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, fails);
        const QJsonObject object = QJsonDocument::fromJson(json).object();
        QCOMPARE(failsOnKind([](const QJsonObject& o) { return Bot::fromJson(o); }, object), fails);
        // The handle is built from a second read, done just for rows that do not throw.
        if (!fails)
            QTEST(Bot::fromJson(object).handle(), "handle");
    }

    void webhookFromKey_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("present");
        QTest::addColumn<bool>("active");
        QTest::newRow("address") << QByteArray("{\"id\": 1, \"webhook_url\": \"https://a.b/c\"}") << false << true << true;
        // A revoked key still yields its webhook, marked inactive. It is the missing address, not
        // the revocation, that makes a webhook absent.
        QTest::newRow("revoked key: inactive")
            << QByteArray("{\"id\": 1, \"webhook_url\": \"https://a.b/c\", \"revoked_at\": \"x\"}") << false << true << false;
        // An explicit null counts as not revoked, the same as leaving the key out.
        QTest::newRow("revoked_at null: active")
            << QByteArray("{\"id\": 1, \"webhook_url\": \"https://a.b/c\", \"revoked_at\": null}") << false << true << true;
        // An empty address means the key has no webhook: the result is an empty optional, not an
        // error. The active column is not read for such rows.
        QTest::newRow("empty address: none") << QByteArray("{\"id\": 1, \"webhook_url\": \"\"}") << false << false << false;
        QTest::newRow("absent address: none") << QByteArray("{\"id\": 1}") << false << false << false;
        QTest::newRow("address as number") << QByteArray("{\"webhook_url\": 5}") << true << false << false;
        // The id is checked too when there is an address, so a good address does not excuse a
        // wrong id.
        QTest::newRow("id as text") << QByteArray("{\"id\": \"1\", \"webhook_url\": \"https://a\"}") << true << false << false;
    }
    void webhookFromKey()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, fails);
        QFETCH(bool, present);
        const QJsonObject object = QJsonDocument::fromJson(json).object();
        QCOMPARE(failsOnKind([](const QJsonObject& o) { return Webhook::fromKeyJson(o); }, object), fails);
        if (fails)
            return;
        const std::optional<Webhook> webhook = Webhook::fromKeyJson(object);
        // Has to stay ahead of the block below: if a webhook is expected and none came, the test
        // ends here before the empty optional is dereferenced.
        QCOMPARE(webhook.has_value(), present);
        if (present) {
            QTEST(webhook->active, "active");
            // The rows' JSON names no events, so this one event is what the parser itself fills in
            // for a webhook read from a key.
            QCOMPARE(webhook->events, QStringList{"integration.message.posted"});
        }
    }

    void pingResult_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("text");
        QTest::newRow("delivered") << QByteArray("{\"delivered_ok\": true, \"http_status\": 204}") << false
                                   << "Ping entregue (HTTP 204).";
        // Success needs the JSON value true. A 1 reads as not delivered, and it does not throw,
        // unlike a wrong kind in http_status or detail.
        QTest::newRow("1 is not true") << QByteArray("{\"delivered_ok\": 1, \"http_status\": 500}") << false
                                       << "Ping falhou (HTTP 500).";
        // With no http_status the text shows "?" in place of a number.
        QTest::newRow("\"true\" is not true") << QByteArray("{\"delivered_ok\": \"true\"}") << false
                                              << "Ping falhou (HTTP ?).";
        QTest::newRow("no status") << QByteArray("{\"delivered_ok\": true}") << false << "Ping entregue (HTTP ?).";
        QTest::newRow("status as text") << QByteArray("{\"http_status\": \"200\"}") << true << "";
        QTest::newRow("detail as number") << QByteArray("{\"detail\": 1}") << true << "";
    }
    void pingResult()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, fails);
        const QJsonObject object = QJsonDocument::fromJson(json).object();
        QCOMPARE(failsOnKind([](const QJsonObject& o) { return WebhookPingResult::fromJson(o); }, object), fails);
        if (!fails)
            QTEST(WebhooksViewModel::pingText(WebhookPingResult::fromJson(object)), "text");
    }

    void quotaSummary_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QList<qint64>>("counts");
        // Three elements give two entries. The number 202605 becomes the text "202605", the stray
        // "x" is passed over, and the last entry has no count and so gets 0.
        QTest::newRow("history: number key, text element skipped")
            << QByteArray("{\"history\": [{\"period_key\": 202605, \"message_count\": 3}, \"x\", {\"period_key\": \"2026-06\"}]}")
            << false << QStringList{"202605", "2026-06"} << QList<qint64>{3, 0};
        // A history of the wrong shape counts as empty, while a wrong kind inside an entry, as in
        // the next row, fails the whole summary.
        QTest::newRow("history not a list") << QByteArray("{\"history\": {\"a\": 1}}") << false << QStringList{}
                                            << QList<qint64>{};
        QTest::newRow("count as text") << QByteArray("{\"history\": [{\"message_count\": \"3\"}]}") << true
                                       << QStringList{} << QList<qint64>{};
        QTest::newRow("quota as text") << QByteArray("{\"quota\": \"10\"}") << true << QStringList{} << QList<qint64>{};
        QTest::newRow("used as text") << QByteArray("{\"messages_used\": \"1\"}") << true << QStringList{}
                                      << QList<qint64>{};
        QTest::newRow("month as number") << QByteArray("{\"period_month\": 6}") << true << QStringList{}
                                         << QList<qint64>{};
        QTest::newRow("alert as bool") << QByteArray("{\"quota_alert\": true}") << true << QStringList{}
                                       << QList<qint64>{};
        QTest::newRow("percent as text") << QByteArray("{\"usage_percent\": \"9\"}") << true << QStringList{}
                                         << QList<qint64>{};
    }
    void quotaSummary()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, fails);
        QFETCH(QStringList, keys);
        QFETCH(QList<qint64>, counts);
        const QJsonObject object = QJsonDocument::fromJson(json).object();
        QCOMPARE(failsOnKind([](const QJsonObject& o) { return QuotaSummary::fromJson(o); }, object), fails);
        if (fails)
            return;
        const QuotaSummary summary = QuotaSummary::fromJson(object);
        QStringList gotKeys;
        QList<qint64> gotCounts;
        // Splits the entries into two plain lists, so order, keys and counts can each be compared
        // in one step.
        for (const QuotaHistoryEntry& entry : summary.history) {
            gotKeys << entry.periodKey;
            gotCounts << entry.messageCount;
        }
        QCOMPARE(gotKeys, keys);
        QCOMPARE(gotCounts, counts);
    }

    void replyLists_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("count");
        QTest::newRow("no keys") << QByteArray("{}") << 0;
        QTest::newRow("keys not a list") << QByteArray("{\"keys\": {\"id\": 1}}") << 0;
        // Of five elements the two objects survive. One bad element does not cost the caller the
        // rest of the list.
        QTest::newRow("non-objects dropped") << QByteArray("{\"keys\": [{\"id\": 1}, 2, \"x\", null, {\"id\": 3}]}") << 2;
    }
    void replyLists()
    {
        QFETCH(QByteArray, json);
        // An absent "keys" arrives as an undefined value, not as an empty list, and must also give
        // zero elements.
        QTEST(int(IntegrationsApi::asList(objectOf(json).value("keys")).size()), "count");
    }

    // --- Failure texts -------------------------------------------------------------------

    void failureText_data()
    {
        QTest::addColumn<bool>("hasReply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("text");
        // The other columns are not used for this row, as the test passes an empty optional when
        // hasReply is false.
        QTest::newRow("no reply") << false << 0 << QByteArray() << QByteArray() << "Falha de rede.";
        QTest::newRow("message first") << true << 400 << QByteArray("{\"message\": \"M\", \"error\": \"E\"}")
                                       << QByteArray("application/json") << "M";
        QTest::newRow("error next") << true << 403 << QByteArray("{\"error\": \"Sem acesso.\"}")
                                    << QByteArray("application/json") << "Sem acesso.";
        // A message that is not text is skipped and "error" is tried next. Building a failure text
        // must not itself fail on the kind of a value.
        QTest::newRow("message not text") << true << 409 << QByteArray("{\"message\": 5, \"error\": \"E\"}")
                                          << QByteArray("application/json") << "E";
        QTest::newRow("neither: status") << true << 500 << QByteArray("{\"ok\": false}")
                                         << QByteArray("application/json") << "Erro HTTP 500.";
        // A list has no "message" or "error" to look up, so the text falls back to the status, as
        // it does for the HTML body below.
        QTest::newRow("list body: status") << true << 404 << QByteArray("[\"x\"]") << QByteArray("application/json")
                                           << "Erro HTTP 404.";
        QTest::newRow("html body: status") << true << 502 << QByteArray("<html>") << QByteArray("text/html")
                                           << "Erro HTTP 502.";
        // The content type says plain text, so replyOf leaves the parsed value unset and the error
        // has to be read from the raw body.
        QTest::newRow("undeclared json still read") << true << 422 << QByteArray("{\"error\": \"Rótulo inválido.\"}")
                                                    << QByteArray("text/plain") << "Rótulo inválido.";
    }
    void failureText()
    {
        QFETCH(bool, hasReply);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        const std::optional<HttpResponse> reply =
            hasReply ? std::optional<HttpResponse>(replyOf(status, body, contentType)) : std::nullopt;
        QTEST(IntegrationsApi::mapFailure(reply), "text");
    }

    void replyMustBeAnObject_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("object") << QByteArray("{\"keys\": []}") << true;
        QTest::newRow("list") << QByteArray("[]") << false;
        // A lone JSON text does not become an object or list in replyOf, so its parsed value stays
        // unset, as with the empty body.
        QTest::newRow("text") << QByteArray("\"ok\"") << false;
        QTest::newRow("nothing") << QByteArray() << false;
    }
    void replyMustBeAnObject()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, accepted);
        try {
            IntegrationsApi::asMap(replyOf(200, body));
            // Reached when asMap did not throw, so a refused shape that slips through fails here.
            QVERIFY(accepted);
        } catch (const AppException& e) {
            QVERIFY(!accepted);
            // The user sees the same text whichever wrong shape arrived.
            QCOMPARE(e.message(), QStringLiteral("Resposta inesperada do servidor."));
        }
    }

    // --- Webhook address and dialog fields ------------------------------------------------

    void validateUrl_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("error");
        // Blanks are trimmed before the check, so they count as a missing address and not as a
        // malformed one.
        QTest::newRow("blanks") << "   " << "URL obrigatória.";
        QTest::newRow("word without scheme") << "exemplo" << "URL inválida.";
        // This looks like an address to a person but has no scheme, so it is called invalid rather
        // than told to use https.
        QTest::newRow("host without scheme") << "hooks.exemplo.com/x" << "URL inválida.";
        // Having the https scheme is not enough: without "//" there is no host.
        QTest::newRow("https without authority") << "https:hooks/x" << "URL inválida.";
        QTest::newRow("http") << "http://hooks.exemplo.com/x" << "A URL deve usar https.";
        QTest::newRow("ftp") << "ftp://hooks.exemplo.com" << "A URL deve usar https.";
        // Surrounding blanks are dropped and the scheme is compared without regard to case.
        QTest::newRow("capital scheme with blanks") << "  HTTPS://hooks.exemplo.com/x  " << "";
        QTest::newRow("https") << "https://hooks.exemplo.com:8443/kova?x=1" << "";
        QTest::newRow("broken") << "https://exa mple.com" << "URL inválida.";
    }
    void validateUrl()
    {
        QFETCH(QString, address);
        // No error comes back as an empty optional, which is turned into an empty text to match
        // the column.
        QTEST(WebhookValidation::validateUrl(address).value_or(QString()), "error");
    }

    void webhookDraft_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("keyId");
        QTest::addColumn<QString>("error");
        // Both fields are wrong here, and the address error is the one shown. The key is looked at
        // once the address has passed.
        QTest::newRow("bad address wins over empty key") << "" << "" << "URL obrigatória.";
        QTest::newRow("http wins over empty key") << "http://a.b" << "" << "A URL deve usar https.";
        QTest::newRow("valid address, empty key") << "https://a.b" << "" << "Indique o id da chave (Chaves API).";
        // The id must be a whole number above zero. Zero, negatives, decimals and letters share
        // one text with the empty field.
        QTest::newRow("zero") << "https://a.b" << "0" << "Indique o id da chave (Chaves API).";
        QTest::newRow("negative") << "https://a.b" << "-3" << "Indique o id da chave (Chaves API).";
        // Typed input is stricter than the API key parser, which cuts 7.9 to 7: here 1.5 is
        // refused.
        QTest::newRow("decimal") << "https://a.b" << "1.5" << "Indique o id da chave (Chaves API).";
        QTest::newRow("letters") << "https://a.b" << "abc" << "Indique o id da chave (Chaves API).";
        // Blanks around the number are tolerated.
        QTest::newRow("valid") << "https://a.b" << " 12 " << "";
    }
    void webhookDraft()
    {
        QFETCH(QString, address);
        QFETCH(QString, keyId);
        QTEST(WebhooksViewModel::draftError(address, keyId), "error");
    }

    // --- Quota page ---------------------------------------------------------------------

    void quotaTexts_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("usage");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("barTone");
        QTest::addColumn<QString>("alert");
        QTest::addColumn<QString>("alertTone");
        // A fraction of -1 signals that there is no limit to measure against, which keeps it apart
        // from 0, an unused quota.
        QTest::newRow("no quota") << QByteArray("{\"messages_used\": 4}") << "4 mensagens enviadas (sem limite)"
                                  << -1.0 << "primary" << "" << "";
        // A quota of 0 is treated like an absent one, which also keeps the fraction from dividing
        // by zero.
        QTest::newRow("quota 0 is no limit") << QByteArray("{\"messages_used\": 4, \"quota\": 0}")
                                             << "4 mensagens enviadas (sem limite)" << -1.0 << "primary" << "" << "";
        QTest::newRow("half") << QByteArray("{\"messages_used\": 5, \"quota\": 10}") << "5 / 10 mensagens" << 0.5
                              << "primary" << "" << "";
        // The bar is capped while the text is not: 15 / 10 would be 1.5, but the fraction stays at
        // 1.0.
        QTest::newRow("over, exceeded") << QByteArray("{\"messages_used\": 15, \"quota\": 10, \"quota_alert\": \"exceeded\"}")
                                        << "15 / 10 mensagens" << 1.0 << "error" << "Limite atingido para este mês."
                                        << "error";
        // Tones follow the server's alert and not the numbers, so use above the quota without an
        // alert keeps the primary bar.
        QTest::newRow("over, no alert") << QByteArray("{\"messages_used\": 15, \"quota\": 10}") << "15 / 10 mensagens"
                                        << 1.0 << "primary" << "" << "";
        QTest::newRow("approaching") << QByteArray("{\"messages_used\": 9, \"quota\": 10, \"quota_alert\": \"approaching\"}")
                                     << "9 / 10 mensagens" << 0.9 << "amber" << "A aproximar-se do limite." << "amber";
        // An alert word the page does not know still shows the approaching text in amber, but
        // leaves the bar primary. The two tones therefore fall back differently.
        QTest::newRow("another alert") << QByteArray("{\"messages_used\": 1, \"quota\": 10, \"quota_alert\": \"soon\"}")
                                       << "1 / 10 mensagens" << 0.1 << "primary" << "A aproximar-se do limite."
                                       << "amber";
    }
    void quotaTexts()
    {
        QFETCH(QByteArray, json);
        const QuotaSummary summary = QuotaSummary::fromJson(objectOf(json));
        QTEST(QuotaPresentation::usageLine(summary), "usage");
        QTEST(QuotaPresentation::barFraction(summary), "fraction");
        QTEST(QuotaPresentation::barTone(summary), "barTone");
        QTEST(QuotaPresentation::alertLine(summary), "alert");
        QTEST(QuotaPresentation::alertTone(summary), "alertTone");
    }

    void chartScale_data()
    {
        QTest::addColumn<QList<qint64>>("counts");
        QTest::addColumn<qint64>("quota"); // -1: none
        QTest::addColumn<double>("scale");
        QTest::addColumn<QList<double>>("heights");
        // The scale is the larger of quota and peak, here 200. Heights are count / scale * 80, so
        // 50 gives 20 and 100 gives 40.
        QTest::newRow("against the quota") << QList<qint64>{50, 100} << qint64(200) << 200.0 << QList<double>{20, 40};
        // The peak of 400 passes the quota and becomes the scale. The tallest bar then fills the
        // 80 and does not overflow, and 50 shrinks to 10.
        QTest::newRow("a month over the quota") << QList<qint64>{50, 400} << qint64(200) << 400.0
                                                << QList<double>{10, 80};
        QTest::newRow("no quota: the peak") << QList<qint64>{30, 60} << qint64(-1) << 60.0 << QList<double>{40, 80};
        QTest::newRow("quota 0: the peak") << QList<qint64>{30, 60} << qint64(0) << 60.0 << QList<double>{40, 80};
        // With no quota and no messages the scale is 1 instead of 0, so the height division stays
        // defined and gives 0.
        QTest::newRow("all zero") << QList<qint64>{0, 0} << qint64(-1) << 1.0 << QList<double>{0, 0};
    }
    void chartScale()
    {
        QFETCH(QList<qint64>, counts);
        QFETCH(qint64, quota);
        QFETCH(QList<double>, heights);
        QList<QuotaHistoryEntry> history;
        for (qint64 count : counts)
            history.append({QStringLiteral("2026-01"), count});
        // A column cannot easily show an absent quota, so -1 is turned into an empty optional
        // here. A quota of 0 is passed on as it is.
        const double scale = QuotaPresentation::chartScale(history, quota < 0 ? std::nullopt : std::optional(quota));
        QTEST(scale, "scale");
        QList<double> got;
        // All bars are measured with the one scale computed above, which keeps the months
        // comparable with each other.
        for (qint64 count : counts)
            got << QuotaPresentation::barHeight(count, scale);
        QCOMPARE(got, heights);
    }

    void periodLabel_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("label");
        QTest::newRow("year-month") << "2026-05" << "05";
        // A key without a dash is shown whole. Numeric period keys, which the summary parser turns
        // into text such as "202605", take this path.
        QTest::newRow("no dash") << "202605" << "202605";
        // The cut is at the last dash, not the first: "2026-05-b" gives "b".
        QTest::newRow("last dash") << "2026-05-b" << "b";
    }
    void periodLabel()
    {
        QFETCH(QString, key);
        QTEST(QuotaPresentation::periodLabel(key), "label");
    }
};

KOVA_TEST_GUILESS_MAIN(TestIntegrationsModels)
#include "tst_integrations_models.moc"
