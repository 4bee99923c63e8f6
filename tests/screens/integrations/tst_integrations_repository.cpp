/*
 * Runs the integrations repository, and the bot, key, quota and webhook view models on top of it,
 * against an in-process fake server, then checks results, recorded requests, server state and log
 * lines. Each test works on a newly built rig whose state holds one seeded company, so handlers
 * and faults set by one test don't reach the next. A test usually installs a handler or fault
 * first, awaits a single task to its end, and only then inspects what the server and the result
 * hold. Log capture and signal spies have to exist before the call they observe.
 */
#include "core/logger/app_logger.h"
#include "features/integrations/data/integrations_providers.h"
#include "screens/integrations/api_keys_view_model.h"
#include "screens/integrations/bots_view_model.h"
#include "screens/integrations/quota_view_model.h"
#include "screens/integrations/webhooks_view_model.h"
#include "support/fake_server/fake_integrations_endpoints.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

namespace {

// Expected query values and request bodies below spell this id out as 7, so changing it here means
// changing those literals too.
constexpr qint64 kCompany = 7;

/// Every line the application logs while it lives, at every level and in every build.
class IntegrationsLogLines {
public:
    // Takes over the logger's single observer and keeps the one it replaced, which the destructor
    // puts back. Nested instances must therefore end in reverse order of creation, as local
    // variables do; otherwise a stale observer would be restored.
    IntegrationsLogLines()
    {
        // The lambda captures a copy of the shared pointer, not this object, so the list stays
        // valid for as long as the logger holds the observer.
        m_previous = AppLogger::instance().setObserver([lines = m_lines](QtMsgType, const QString& line) {
            lines->append(line);
        });
    }
    ~IntegrationsLogLines() { AppLogger::instance().setObserver(m_previous); }
    QStringList lines() const { return *m_lines; }
    // Substring match, so callers give only the operation and message and need not know what else
    // the logger puts on the line.
    bool has(const QString& text) const
    {
        for (const QString& line : *m_lines)
            if (line.contains(text))
                return true;
        return false;
    }

private:
    std::shared_ptr<QStringList> m_lines = std::make_shared<QStringList>();
    AppLogger::Observer m_previous;
};

// Keeps the order in which the requests are given, which is what lets the rotation test compare a
// sequence such as POST, PATCH.
QStringList methodsOf(const QList<FakeRequest>& requests)
{
    QStringList methods;
    for (const FakeRequest& request : requests)
        methods << QString::fromLatin1(request.method);
    return methods;
}

} // namespace

// The integrations repository against the fake chat server: what it sends, how it reads
// the replies and failures, the order of a key rotation, and what reaches the log.
class TestIntegrationsRepository : public QObject {
    Q_OBJECT

    std::unique_ptr<ServerTestRig> m_rig;

    // These accessors dereference the rig, so they work only between init() and cleanup().
    FakeChatServer& server() { return *m_rig->server; }
    FakeServerState& state() { return m_rig->server->state(); }
    IntegrationsRepository& repo() { return *m_rig->container->read(integrationsRepositoryProvider); }
    // Reads the server's own state rather than a reply from the repository. An unknown id gives an
    // empty object, so a check for a field being absent also passes when the key itself is
    // missing.
    QJsonObject storedKey(qint64 id)
    {
        for (const QJsonObject& key : state().integrations.keys.value(kCompany))
            if (key.value("id").toInteger() == id)
                return key;
        return {};
    }

private slots:
    // Qt Test calls this before each test function and again before each data row, so every row
    // starts from the same seed with an empty request record.
    void init()
    {
        m_rig = std::make_unique<ServerTestRig>();
        state().actingUser = "demo";
        seedFakeIntegrationsCompany(state(), kCompany);
    }
    void cleanup() { m_rig.reset(); }

    void listsKeysBotsWebhooksAndUsage()
    {
        const auto keys = awaitTask(repo().listKeys(kCompany));
        QVERIFY(keys.isOk());
        QCOMPARE(keys.value().size(), 2);
        QCOMPARE(keys.value()[0].label, QStringLiteral("produção"));
        QCOMPARE(keys.value()[0].scopes, (QStringList{"messages.read", "messages.write"}));
        // value(0) yields a default request when none was recorded, so a missing call shows up as
        // a failed comparison and not as an out-of-range access.
        QCOMPARE(server().requestsTo("/api/integration_keys.php").value(0).queryValue("company_id"), QStringLiteral("7"));

        const auto webhooks = awaitTask(repo().listWebhooks(kCompany));
        QVERIFY(webhooks.isOk());
        QCOMPARE(webhooks.value().size(), 2);
        QVERIFY(webhooks.value()[0].active);
        QVERIFY(!webhooks.value()[1].active);

        const auto bots = awaitTask(repo().listBots(kCompany));
        QVERIFY(bots.isOk());
        QCOMPARE(bots.value()[1].handle(), QStringLiteral("@22"));

        const auto quota = awaitTask(repo().getQuota(kCompany));
        QVERIFY(quota.isOk());
        QCOMPARE(quota.value().history.size(), 6);
        // Comparing with a filled optional checks both that a quota is present and that it is 600.
        QCOMPARE(quota.value().quota, std::optional<qint64>(600));
    }

    void aValueOfTheWrongKindFailsTheWholeList()
    {
        IntegrationsLogLines log;
        // Only the second key is spoiled: its id becomes the string "12" where a number is
        // expected. The first key is still well formed, yet the call must return an error and not
        // a shortened list.
        state().integrations.keys[kCompany][1].insert("id", "12");
        const auto keys = awaitTask(repo().listKeys(kCompany));
        QVERIFY(keys.isErr());
        QCOMPARE(keys.error(), QStringLiteral("Falha inesperada."));
        // A reply that can't be read is logged as "unexpected", while a refusal by the server is
        // logged as "failed" together with its text.
        QVERIFY(log.has("integrations.listKeys unexpected"));
    }

    // Each row pairs a raw reply with the text the user should see. A text in the JSON body wins
    // over the generic one, and "message" wins over "error": the 400 row carries both and expects
    // "Pedido inválido.", not "x". Without a usable text, the status number is shown.
    void failuresMapToTheirTexts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("text");
        QTest::newRow("403 error") << 403 << QByteArray("{\"error\": \"Sem acesso.\"}") << QByteArray("application/json")
                                   << "Sem acesso.";
        QTest::newRow("400 message first") << 400 << QByteArray("{\"message\": \"Pedido inválido.\", \"error\": \"x\"}")
                                           << QByteArray("application/json") << "Pedido inválido.";
        QTest::newRow("404 without text") << 404 << QByteArray("{}") << QByteArray("application/json")
                                          << "Erro HTTP 404.";
        QTest::newRow("302 is not a success") << 302 << QByteArray("{}") << QByteArray("application/json")
                                              << "Erro HTTP 302.";
        QTest::newRow("500 html") << 500 << QByteArray("<html>falhou</html>") << QByteArray("text/html")
                                  << "Erro HTTP 500.";
        QTest::newRow("503 with error") << 503 << QByteArray("{\"error\": \"Manutenção.\"}")
                                        << QByteArray("application/json") << "Manutenção.";
        // Valid JSON with a success status is still refused when the top level is an array,
        // because the repository expects an object.
        QTest::newRow("200 list body") << 200 << QByteArray("[]") << QByteArray("application/json")
                                       << "Resposta inesperada do servidor.";
        QTest::newRow("200 text body") << 200 << QByteArray("ok") << QByteArray("text/plain")
                                       << "Resposta inesperada do servidor.";
    }
    void failuresMapToTheirTexts()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, text);
        FakeResponse response = FakeResponse::text(body, status, contentType);
        // The redirect gets a real target so that following it would be possible. The expected
        // "Erro HTTP 302." shows that the repository reports the status itself and does not
        // follow.
        if (status == 302)
            response.header("Location", "/api/integration_bots.php");
        server().handle("/api/integration_bots.php", FakeChatServer::replyWith(response));
        IntegrationsLogLines log;
        const auto bots = awaitTask(repo().listBots(kCompany));
        QVERIFY(bots.isErr());
        QCOMPARE(bots.error(), text);
        // The logged text is the same one returned to the caller, prefixed with the operation's
        // name.
        QVERIFY(log.has("integrations.listBots failed: " + text));
    }

    void aDroppedConnectionIsANetworkFailure()
    {
        FakeChatServer::Fault drop;
        // The connection ends without a reply, so there is no status or body to build a text from
        // and the fixed network message is expected.
        drop.drop = true;
        server().injectFault("/api/integration_usage.php", drop);
        const auto quota = awaitTask(repo().getQuota(kCompany));
        QVERIFY(quota.isErr());
        QCOMPARE(quota.error(), QStringLiteral("Falha de rede."));
    }

    void anUnknownCompanyIsRefusedWithTheServersText()
    {
        // Only company 7 is seeded, so 99 is unknown to the fake server and its own refusal must
        // come through unchanged.
        const auto keys = awaitTask(repo().listKeys(99));
        QCOMPARE(keys.error(), QStringLiteral("Empresa sem acesso a integrações."));
    }

    // Each body byte for byte, with its method and content type: the keys in the server's order.
    void requestBodiesFollowTheServersOrder()
    {
        // Each call is awaited before the next begins, which fixes the order of the recorded
        // requests. The expected list below has one entry per call, in this same order.
        QVERIFY(awaitTask(repo().createKey(kCompany, "ci")).isOk());
        QVERIFY(awaitTask(repo().revokeKey(kCompany, 12)).isOk());
        QVERIFY(awaitTask(repo().createBot(kCompany, "Relatório diário", "diario")).isOk());
        QVERIFY(awaitTask(repo().regenerateBotToken(21, kCompany)).isOk());
        QVERIFY(awaitTask(repo().deleteBot(21, kCompany)).isOk());
        // Two rules in one call: the blanks around the address are trimmed before sending, and an
        // absent secret leaves its field out of the body altogether instead of sending it empty.
        QVERIFY(awaitTask(repo().createWebhook(kCompany, 11, std::nullopt, "  https://novo.exemplo.com/h  ")).isOk());
        QVERIFY(awaitTask(repo().createWebhook(kCompany, 12, QStringLiteral("s3gredo"), "https://b.exemplo.com")).isOk());
        // Deleting a webhook is a PATCH on its key with an empty webhook_url; the key itself
        // remains.
        QVERIFY(awaitTask(repo().deleteWebhook(kCompany, 12)).isOk());
        QStringList bodies;
        // GET requests are skipped, so reads would not disturb the comparison. The body is decoded
        // as UTF-8 because "Relatório diário" holds accented letters that Latin-1 would garble.
        for (const FakeRequest& request : server().requests())
            if (request.method != "GET")
                bodies << QString::fromLatin1(request.method + ' ' + request.header("Content-Type") + ' ')
                              + QString::fromUtf8(request.body);
        // The comparison is on text, not parsed JSON, so field order and spacing count. The entry
        // with the shared secret is two adjacent literals without a comma between them, which join
        // into one string.
        QCOMPARE(bodies, (QStringList{
                             R"(POST application/json {"company_id":7,"label":"ci","expires_in_days":90})",
                             R"(PATCH application/json {"company_id":7,"id":12,"revoke":true})",
                             R"(POST application/json {"company_id":7,"slug":"diario","display_name":"Relatório diário"})",
                             R"(POST application/json {"company_id":7,"bot_id":21})",
                             R"(PATCH application/json {"company_id":7,"id":21,"disabled":true})",
                             R"(PATCH application/json {"company_id":7,"id":11,"webhook_url":"https://novo.exemplo.com/h"})",
                             R"(PATCH application/json {"company_id":7,"id":12,"webhook_url":"https://b.exemplo.com",)"
                             R"("webhook_shared_secret":"s3gredo"})",
                             R"(PATCH application/json {"company_id":7,"id":12,"webhook_url":""})",
                         }));
        // The secret of key 11 was left as it was: no secret was sent.
        QCOMPARE(state().integrations.webhookSecrets.value(11), QStringLiteral("segredo-de-assinatura-11"));
    }

    // Each row fails a different check: nothing left after trimming, a scheme other than https,
    // and no scheme at all.
    void anInvalidWebhookAddressSendsNothing_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("text");
        QTest::newRow("blank") << " " << "URL obrigatória.";
        QTest::newRow("http") << "http://a.exemplo.com" << "A URL deve usar https.";
        QTest::newRow("no scheme") << "a.exemplo.com" << "URL inválida.";
    }
    void anInvalidWebhookAddressSendsNothing()
    {
        QFETCH(QString, address);
        IntegrationsLogLines log;
        const auto set = awaitTask(repo().createWebhook(kCompany, 11, QStringLiteral("s"), address));
        QVERIFY(set.isErr());
        // QTEST compares with the "text" column of the current row, which is why that column is
        // not fetched above.
        QTEST(set.error(), "text");
        // The address is refused before any request is made, and a mistake in the user's input
        // leaves no trace in the log either.
        QVERIFY(server().requests().isEmpty());
        QVERIFY(log.lines().isEmpty());
    }

    // A rotation creates the replacement first and revokes the old key only after that.
    void rotationOrders_data()
    {
        QTest::addColumn<bool>("creationFails");
        QTest::addColumn<bool>("revocationFails");
        QTest::addColumn<QStringList>("methods");
        QTest::addColumn<bool>("oldRevoked");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("both succeed") << false << false << QStringList{"POST", "PATCH"} << true << "";
        QTest::newRow("creation fails: nothing revoked") << true << false << QStringList{"POST"} << false
                                                         << "injected failure";
        QTest::newRow("revocation fails: new key, old still active")
            << false << true << QStringList{"POST", "PATCH"} << false << "Chave bloqueada.";
    }
    void rotationOrders()
    {
        QFETCH(bool, creationFails);
        QFETCH(bool, revocationFails);
        QFETCH(bool, oldRevoked);
        QFETCH(QString, outcome);
        // The casts to int give both sides of the later QCOMPARE the same type, which that macro
        // requires.
        const int keysBefore = int(state().integrations.keys.value(kCompany).size());
        if (creationFails || revocationFails) {
            FakeChatServer::Fault fault;
            fault.status = creationFails ? 500 : 409;
            fault.times = 1;
            if (creationFails) {
                server().injectFault("/api/integration_keys.php", fault);
            } else {
                // Let the creation through, refuse the revocation.
                server().handle("/api/integration_keys.php", [keysBefore](const FakeRequest& request, FakeServerState& s) {
                    // Refusing before touching the state leaves key 11 without "revoked_at", as
                    // the row's oldRevoked value of false expects.
                    if (request.method == "PATCH")
                        return FakeResponse::json(QJsonObject{{"error", "Chave bloqueada."}}, 409);
                    // This handler takes the place of the fake's usual one for the path, so it has
                    // to store the new key and record its token itself. Without the append, the
                    // final count of keysBefore + 1 would not hold.
                    QList<QJsonObject>& keys = s.integrations.keys[kCompany];
                    const qint64 id = s.integrations.nextId++;
                    const QString token = QStringLiteral("kvk_rot_%1_secretvalue").arg(id);
                    s.integrations.issuedTokens << token;
                    keys.append(QJsonObject{{"id", id}, {"label", "produção"}});
                    return FakeResponse::json(QJsonObject{{"id", id}, {"token_once", token}}, 201);
                });
            }
        }
        const auto rotated = awaitTask(repo().rotateKey(kCompany, 11, QStringLiteral("produção")));
        // The full sequence is compared, so a lone POST in the failed creation row shows that the
        // creation was not retried and that no PATCH followed.
        QTEST(methodsOf(server().requestsTo("/api/integration_keys.php")), "methods");
        QCOMPARE(storedKey(11).contains("revoked_at"), oldRevoked);
        if (creationFails) {
            QVERIFY(rotated.isErr());
            QCOMPARE(rotated.error(), outcome);
            QCOMPARE(int(state().integrations.keys.value(kCompany).size()), keysBefore);
            // A failed rotation has no value, so the checks below, which read one, must not run.
            return;
        }
        QVERIFY(rotated.isOk());
        QVERIFY(!rotated.value().created.tokenOnce.isEmpty());
        // No revocation error becomes an empty string, which matches the empty outcome of the
        // first row.
        QCOMPARE(rotated.value().revocationError.value_or(QString()), outcome);
        // The old key stays in the stored list whether or not it was revoked, so a successful
        // creation adds exactly one entry in both remaining rows.
        QCOMPARE(int(state().integrations.keys.value(kCompany).size()), keysBefore + 1);
    }

    void rotationWarningReachesTheTokenDialog()
    {
        server().handle("/api/integration_keys.php", [](const FakeRequest& request, FakeServerState&) {
            if (request.method == "PATCH")
                return FakeResponse::json(QJsonObject{{"error", "Chave bloqueada."}}, 409);
            return FakeResponse::json(QJsonObject{{"id", 500}, {"token_once", "kvk_new"}}, 201);
        });
        ApiKeysViewModel keys;
        keys.setRepository(m_rig->container->read(integrationsRepositoryProvider));
        keys.setCompanyId(kCompany);
        // A spy records only signals emitted after its construction, so both are set up before the
        // rotation starts.
        QSignalSpy issued(&keys, &ApiKeysViewModel::tokenIssued);
        QSignalSpy failed(&keys, &ApiKeysViewModel::actionFailed);
        awaitTask(keys.rotateKeyNow(11, "produção"));
        QCOMPARE(issued.size(), 1);
        QCOMPARE(issued[0][0].toString(), QStringLiteral("kvk_new"));
        // The warning travels with the token in one signal, a fixed prefix followed by the
        // server's text. actionFailed stays silent: the token is shown once, and an error in its
        // place would lose a key that is already active.
        QCOMPARE(issued[0][1].toString(), QStringLiteral("A chave antiga continua ativa: Chave bloqueada."));
        QCOMPARE(failed.size(), 0);
    }

    void pageModelsKeepRowsWhenAReloadFails()
    {
        BotsViewModel bots;
        bots.setRepository(m_rig->container->read(integrationsRepositoryProvider));
        bots.setCompanyId(kCompany);
        awaitTask(bots.reloadNow());
        QCOMPARE(bots.rowCount(), 2);
        QCOMPARE(bots.error(), QString());
        // Replacing the handler after a good load makes only the second reload fail. The two rows
        // must survive it, with the error set beside them and the loading flag cleared.
        server().handle("/api/integration_bots.php",
                        FakeChatServer::replyWith(FakeResponse::json(QJsonObject{{"error", "Indisponível."}}, 503)));
        awaitTask(bots.reloadNow());
        QCOMPARE(bots.rowCount(), 2);
        QCOMPARE(bots.error(), QStringLiteral("Indisponível."));
        QVERIFY(!bots.loading());
    }

    // A secret made only of blanks counts as not given, so the field is left out. The typed row
    // shows that a real one is trimmed: " s3gredo " is sent as "s3gredo".
    void webhookPageSendsNoBlankSecret_data()
    {
        QTest::addColumn<QString>("secret");
        QTest::addColumn<bool>("sent");
        QTest::newRow("blanks") << "   " << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("typed") << " s3gredo " << true;
    }
    void webhookPageSendsNoBlankSecret()
    {
        QFETCH(QString, secret);
        QFETCH(bool, sent);
        WebhooksViewModel webhooks;
        webhooks.setRepository(m_rig->container->read(integrationsRepositoryProvider));
        webhooks.setCompanyId(kCompany);
        awaitTask(webhooks.createWebhookNow(12, "https://b.exemplo.com", secret));
        // Webhook settings are written through the keys endpoint. Index 0 must be that write,
        // since a read ahead of it would have no secret in its body and fail the typed row.
        const QJsonObject body = server().requestsTo("/api/integration_keys.php").value(0).json();
        QCOMPARE(body.contains("webhook_shared_secret"), sent);
        if (sent)
            QCOMPARE(body.value("webhook_shared_secret").toString(), QStringLiteral("s3gredo"));
    }

    void testPingAnnouncesTheOutcome()
    {
        WebhooksViewModel webhooks;
        webhooks.setRepository(m_rig->container->read(integrationsRepositoryProvider));
        webhooks.setCompanyId(kCompany);
        QSignalSpy pinged(&webhooks, &WebhooksViewModel::pinged);
        QSignalSpy failed(&webhooks, &WebhooksViewModel::actionFailed);
        awaitTask(webhooks.testWebhookNow(11));
        QCOMPARE(pinged.value(0).value(0).toString(), QStringLiteral("Ping entregue (HTTP 200)."));
        // Here 404 is a webhook id that the seed does not configure, not an HTTP status. The
        // refusal must arrive through actionFailed.
        awaitTask(webhooks.testWebhookNow(404));
        QCOMPARE(failed.value(0).value(0).toString(), QStringLiteral("Webhook não configurado."));
    }

    void quotaKeepsTheSummaryShownWhenAReloadFails()
    {
        QuotaViewModel quota;
        quota.setRepository(m_rig->container->read(integrationsRepositoryProvider));
        quota.setCompanyId(kCompany);
        awaitTask(quota.reloadNow());
        QVERIFY(quota.hasSummary());
        QCOMPARE(quota.usageLine(), QStringLiteral("540 / 600 mensagens"));
        QCOMPARE(quota.bars().size(), 6);
        QCOMPARE(quota.bars()[4].toMap().value("height").toDouble(), 80.0); // 720 over a quota of 600
        server().handle("/api/integration_usage.php",
                        FakeChatServer::replyWith(FakeResponse::json(QJsonObject{{"error", "Fora."}}, 500)));
        // The failed reload must leave the earlier figures in place, so the usage line is compared
        // with the same text as before the failure.
        awaitTask(quota.reloadNow());
        QVERIFY(quota.hasSummary());
        QCOMPARE(quota.usageLine(), QStringLiteral("540 / 600 mensagens"));
    }

    // A whole session of the panel, failures included, leaves no secret in the log.
    void noSecretReachesTheLog()
    {
        // Capture starts before the first call so that the lines of successful operations are
        // searched as well as those of the failures.
        IntegrationsLogLines log;
        auto& r = repo();
        QVERIFY(awaitTask(r.listKeys(kCompany)).isOk());
        const auto created = awaitTask(r.createKey(kCompany, "ci"));
        QVERIFY(created.isOk());
        QVERIFY(awaitTask(r.rotateKey(kCompany, 11, "produção")).isOk());
        const auto token = awaitTask(r.regenerateBotToken(21, kCompany));
        QVERIFY(token.isOk());
        QVERIFY(awaitTask(r.createWebhook(kCompany, 12, QStringLiteral("hmac-segredo-novo"), "https://c.exemplo.com")).isOk());
        QVERIFY(awaitTask(r.testWebhook(kCompany, 12)).isOk());
        QVERIFY(awaitTask(r.getQuota(kCompany)).isOk());
        // Failures that are logged, one of each kind.
        QVERIFY(awaitTask(r.regenerateBotToken(999, kCompany)).isErr());
        // From here on, creating a key returns a token inside a reply that can't be read, since
        // "expires_at" is a number. This covers the case where the error path itself has a secret
        // in hand while it writes its log line.
        server().handle("/api/integration_keys.php", [](const FakeRequest& request, FakeServerState& s) {
            if (request.method == "PATCH")
                return FakeResponse::json(QJsonObject{{"error", "Chave bloqueada."}}, 409);
            const QString token = QStringLiteral("kvk_late_secretvalue");
            // Recording the token in the server's list is what makes the final search look for it
            // too.
            s.integrations.issuedTokens << token;
            return FakeResponse::json(QJsonObject{{"id", 900}, {"token_once", token}, {"expires_at", 5}}, 201);
        });
        QVERIFY(awaitTask(r.createKey(kCompany, "tipo errado")).isErr()); // "expires_at" of the wrong kind
        // A refused revocation would still give a successful result, so this error comes from the
        // creation step, whose reply has the same wrong field.
        QVERIFY(awaitTask(r.rotateKey(kCompany, 12, "x")).isErr());
        // These two checks show that the failures did reach the captured log. Without them, the
        // search below would also pass on a log that had recorded nothing.
        QVERIFY(log.has("integrations.regenerateBotToken failed"));
        QVERIFY(log.has("integrations.createKey unexpected"));

        // The server's list covers the tokens it issued. The webhook secrets are not tokens, so
        // the one sent above and the seeded one of key 11 are added by hand.
        QStringList secrets = state().integrations.issuedTokens;
        secrets << "hmac-segredo-novo" << "segredo-de-assinatura-11";
        QVERIFY(secrets.size() >= 4);
        // Each secret is looked for inside each line, so one embedded in a longer message or a
        // dumped body is found as well. On failure the offending line is printed.
        for (const QString& secret : secrets)
            for (const QString& line : log.lines())
                QVERIFY2(!line.contains(secret), qPrintable(line));
    }
};

// The test class is declared in this source file and uses Q_OBJECT, so the moc output has to be
// included after it for its slots to be found.
KOVA_TEST_GUILESS_MAIN(TestIntegrationsRepository)
#include "tst_integrations_repository.moc"
