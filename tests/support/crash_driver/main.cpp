// A client without a window, for the kill -9 trials of the outbox (scripts/crash-trials).
//
// It runs the application's module as start-up wires it (the session, the messaging engine
// with its recovery, the live connection and its event router, the sign-in sync) against
// the chat server at $KOVA_SERVER_URL, a process of its own started with --faults, and
// keeps its cache and settings under $HOME / $XDG_*.
//
//   kova_crash_driver --journal F [--seed N] [--messages N] [--kill-on-store K]
//                     [--die-at committed|accepted|returned --die-after K]
//     Signs in (or restores the session) and sends text messages to one peer, with random
//     spells offline, until it is killed (or N were sent). Each message is journaled
//     ("start") before it is handed to the client and again ("accepted") once its row is
//     committed in the cache. --kill-on-store asks the server to kill this process right
//     after it stored the K-th new message, before its answer leaves; --die-at kills it
//     at the K-th pass of one of its own points.
//   kova_crash_driver --journal F --drain [--drain-timeout S]
//     Stays online and sends nothing until the client has sent or given up on every row
//     it holds, then compares journal, server and cache; prints one "verdict:" line and
//     answers 0 only when nothing was lost, doubled or left different.
//   kova_crash_driver --journal F --storm S [--seed N] [--memory-growth-mb M]
//     For S seconds sends as above while the server (started with --state) runs its storm
//     of faults and posts messages from the peer to this user; scripts/storm restarts the
//     server meanwhile. Then ends the storm, lets the client drain and catch up, and
//     compares as --drain does, with the peer's messages too, and checks that the resident
//     memory sampled after a warm-up grew by no more than M MB over its level at the end
//     of the warm-up. Prints "storm:" and "verdict:" lines.

#include "services/session/session_providers.h"
#include "services/session/session_scope_provider.h"
#include "trial_journal.h"

#include "app/app_controller.h"
#include "app/router/follow_session.h"
#include "core/async/detached.h"
#include "core/conversation/dm_conversation_id.h"
#include "core/providers/provider_container.h"
#include "data/http/cookie_jar_provider.h"
#include "data/local/app_database.h"
#include "data/local/app_database_provider.h"
#include "data/local/cache_change_hub.h"
#include "data/local/cache_operations.h"
#include "data/local/stores/messages_store.h"
#include "data/ws/ws_client_provider.h"
#include "features/auth/data/auth_providers.h"
#include "features/auth/data/session_controller.h"
#include "features/chat/data/client_nonce.h"
#include "features/chat/data/messages_repository_provider.h"
#include "features/chat/data/temp_id_for_nonce.h"
#include "platform/connectivity/connectivity_source.h"
#include "platform/connectivity/connectivity_source_provider.h"
#include "services/sync/offline_sync_providers.h"
#include "services/ws/ws_event_router_provider.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTextStream>
#include <QTimer>
#include <QUuid>

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

#include <chrono>
#include <algorithm>
#include <csignal>
#include <memory>

#include <unistd.h>

using namespace std::chrono_literals;

namespace {

const QString kUser = QStringLiteral("demo");
const QString kPassword = QStringLiteral("demo1234");

// VmRSS and VmHWM of this process in kB, from /proc/self/status; 0 when unknown.
struct DriverMemory {
    qint64 rssKb = 0;
    qint64 hwmKb = 0;
};

DriverMemory driverMemoryNow()
{
    DriverMemory memory;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return memory;
    for (const QByteArray& line : status.readAll().split('\n')) {
        const auto field = [&line](const char* name) -> std::optional<qint64> {
            if (!line.startsWith(name))
                return std::nullopt;
            return line.mid(static_cast<qsizetype>(qstrlen(name))).trimmed().split(' ').value(0).toLongLong();
        };
        if (const auto rss = field("VmRSS:"))
            memory.rssKb = *rss;
        else if (const auto hwm = field("VmHWM:"))
            memory.hwmKb = *hwm;
    }
    return memory;
}

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

// The device's network link as the trials switch it: the client's own monitor follows it.
class TrialConnectivity final : public ConnectivitySource {
public:
    void listen() override {}
    QCoro::Task<QStringList> check() override
    {
        const QStringList kinds = m_online ? QStringList{QStringLiteral("ethernet")} : QStringList{QStringLiteral("none")};
        co_return kinds;
    }
    void setOnline(bool online)
    {
        if (online == m_online)
            return;
        m_online = online;
        emit changed(online ? QStringList{QStringLiteral("ethernet")} : QStringList{QStringLiteral("none")});
    }

private:
    bool m_online = true;
};

struct DriverOptions {
    QString journal;
    QString peer;
    quint32 seed = 1;
    int messages = 0;
    int killOnStore = 0;
    QString dieAt;
    int dieAfter = 1;
    bool drain = false;
    int drainTimeoutS = 60;
    int stormS = 0;
    int memoryGrowthMb = 40;
};

QUrl serverUrl(const QString& path)
{
    QUrl url(qEnvironmentVariable("KOVA_SERVER_URL"));
    url.setPath(path);
    return url;
}

class TrialDriver : public QObject {
public:
    explicit TrialDriver(DriverOptions options)
        : m_options(std::move(options))
        , m_rng(m_options.seed)
        , m_journal(m_options.journal)
        , m_conversationId(dmConversationId(m_options.peer))
    {
    }

    ~TrialDriver() override
    {
        m_controller.reset();
        m_container.disposeAll();
    }

    QCoro::Task<int> run()
    {
        if (!m_journal.open()) {
            out() << "cannot open the journal " << m_options.journal << Qt::endl;
            co_return 2;
        }
        auto starting = start();
        if (!co_await starting)
            co_return 2;
        if (m_options.drain) {
            auto draining = drainAndVerify();
            co_return co_await draining;
        }
        if (m_options.stormS > 0) {
            auto storming = storm();
            co_return co_await storming;
        }
        auto sending = sendLoop();
        co_await sending;
        co_return 0;
    }

private:
    // Start-up as the application does it, without the window.
    QCoro::Task<bool> start()
    {
        m_link = std::make_shared<TrialConnectivity>();
        m_container.overrideWithValue<ConnectivitySource>(connectivitySourceProvider, m_link);

        auto building = buildCookieJar(m_container);
        const std::shared_ptr<PersistentCookieJar> jar = co_await building;
        m_container.overrideWithValue(cookieJarProvider, jar);

        m_controller = std::make_unique<AppController>(m_container, nullptr);
        m_session = m_container.read(sessionControllerProvider);
        SessionController* source = m_session.get();
        AppController* controller = m_controller.get();
        connect(source, &SessionController::stateChanged, controller,
                [source, controller] { controller->onSessionStateChanged(routerSessionStateOf(source->state())); });
        ProviderContainer* container = &m_container;
        const std::shared_ptr<SessionController> session = m_session;
        controller->setSessionHooks({
            [session] { detached(session->restore(), QStringLiteral("session.restore")); },
            {},
            [container] { container->read(sessionScopeProvider)->open(); },
            [container] { container->read(signInSyncProvider)->start(); },
        });
        controller->setRealtimeHooks({
            [container] { startWsEventRouter(*container); },
            [container] { container->read(wsClientProvider)->connect(); },
            [container] { container->read(wsClientProvider)->disconnect(); },
        });
        controller->onFirstFrame();

        // The restore settles the state; nobody saved yet signs in.
        for (int i = 0; i < 200 && m_session->status() == SessionController::Status::Unknown; ++i) {
            auto pause = QCoro::sleepFor(25ms);
            co_await pause;
        }
        if (m_session->status() != SessionController::Status::Authenticated) {
            auto signingIn = m_session->login(kUser, kPassword);
            const Result<User> signedIn = co_await signingIn;
            if (!signedIn.isOk()) {
                out() << "sign-in failed: " << signedIn.error() << Qt::endl;
                co_return false;
            }
        }
        // The controller builds the user's engine one turn after the change; so does this.
        for (int i = 0; i < 4; ++i) {
            auto pause = QCoro::sleepFor(5ms);
            co_await pause;
        }
        m_repository = m_container.read(messagesRepositoryProvider);
        m_db = m_container.read(appDatabaseProvider);
        connect(m_db->changes(), &CacheChangeHub::tableChanged, this,
                [this](CacheTable table, const CacheTableChanges& changes) {
                    if (table != CacheTable::MessagesCache)
                        return;
                    for (const QList<qint64>* keys : {&changes.inserted, &changes.updated, &changes.deleted})
                        for (qint64 id : *keys)
                            committed(id);
                });
        if (m_options.killOnStore > 0) {
            auto arming = armServerKill(m_options.killOnStore);
            co_await arming;
        }
        co_return true;
    }

    QCoro::Task<> armServerKill(int after)
    {
        QNetworkRequest request(serverUrl(QStringLiteral("/__faults/kill-after-store")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        const QByteArray body =
            QJsonDocument(QJsonObject{{"pid", static_cast<qint64>(::getpid())}, {"after", after}}).toJson(QJsonDocument::Compact);
        std::unique_ptr<QNetworkReply> reply(m_net.post(request, body));
        co_await reply.get();
    }

    // Kills this process at the K-th pass of the named point.
    void point(const char* name)
    {
        if (m_options.dieAt != QLatin1String(name))
            return;
        if (++m_pointPasses >= m_options.dieAfter)
            ::raise(SIGKILL);
    }

    // A write named this row: when it is a message of ours still waiting, it is accepted.
    void committed(qint64 id)
    {
        const auto it = m_pending.find(id);
        if (it == m_pending.end())
            return;
        const QString token = it.value();
        m_pending.erase(it);
        point("committed");
        if (!m_journal.append(QStringLiteral("accepted ") + token)) {
            out() << "journal write failed" << Qt::endl;
            ::_exit(3);
        }
        point("accepted");
    }

    QCoro::Task<> offlineSpells()
    {
        while (!m_calm) {
            auto online = QCoro::sleepFor(std::chrono::milliseconds(m_rng.bounded(300, 3000)));
            co_await online;
            if (m_calm)
                break;
            m_link->setOnline(false);
            auto offline = QCoro::sleepFor(std::chrono::milliseconds(m_rng.bounded(100, 1500)));
            co_await offline;
            m_link->setOnline(true);
        }
    }

    QCoro::Task<> sendLoop()
    {
        detached(offlineSpells(), QStringLiteral("[trials] offline spells"));
        int sent = 0;
        while ((m_options.messages == 0 || sent < m_options.messages) && !m_calm) {
            auto pause = QCoro::sleepFor(std::chrono::milliseconds(m_rng.bounded(0, 200)));
            co_await pause;
            if (m_inFlight >= 3 || m_calm)
                continue;
            sendOne();
            ++sent;
        }
        // The last ones settle before a run that was not killed ends.
        for (int i = 0; i < 400 && (m_inFlight > 0 || !m_pending.isEmpty()); ++i) {
            auto pause = QCoro::sleepFor(25ms);
            co_await pause;
        }
    }

    void sendOne()
    {
        const QString token = QUuid::createUuid().toString(QUuid::Id128);
        const QString nonce = newClientNonce();
        if (!m_journal.append(QStringLiteral("start %1 %2").arg(token, nonce))) {
            out() << "journal write failed" << Qt::endl;
            ::_exit(3);
        }
        const qint64 tempId = tempIdForNonce(nonce);
        m_pending.insert(tempId, token);
        ++m_inFlight;
        detached(sendText(tempId, token, nonce), QStringLiteral("[trials] send"));
    }

    QCoro::Task<> sendText(qint64 tempId, QString token, QString nonce)
    {
        QPointer<TrialDriver> self(this);
        const std::shared_ptr<MessagesRepository> repository = m_repository;
        MessagesRepository::SendOptions options;
        options.nonce = nonce;
        options.receiver = m_options.peer;
        const QString text = QStringLiteral("trial ") + token;
        bool returned = false;
        try {
            auto sending = repository->_sendInternal(m_conversationId, text, std::nullopt, std::nullopt, options);
            co_await sending;
            returned = true;
        } catch (const std::exception& error) {
            out() << "send raised: " << error.what() << Qt::endl;
        }
        if (!self)
            co_return;
        --m_inFlight;
        // Returning means the row was written (queued, confirmed or failed).
        if (returned) {
            committed(tempId);
            point("returned");
        }
    }

    // ----------------------------------------------------------------------------------
    // The storm

    // Posts to the storm's control until the server answers (it may be restarting).
    QCoro::Task<std::optional<QJsonObject>> controlStorm(QJsonObject body, std::chrono::seconds patience)
    {
        const auto giveUpAt = std::chrono::steady_clock::now() + patience;
        while (std::chrono::steady_clock::now() < giveUpAt) {
            QNetworkRequest request(serverUrl(QStringLiteral("/__faults/storm")));
            request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
            request.setTransferTimeout(3000);
            std::unique_ptr<QNetworkReply> reply(m_net.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact)));
            co_await reply.get();
            const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
            if (reply->error() == QNetworkReply::NoError && answer.value("success").toBool())
                co_return answer;
            auto pause = QCoro::sleepFor(250ms);
            co_await pause;
        }
        co_return std::nullopt;
    }

    void sampleMemory()
    {
        const DriverMemory now = driverMemoryNow();
        const qint64 elapsedMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_stormStartedAt).count();
        m_memorySamples.append({elapsedMs, now.rssKb});
    }

    QCoro::Task<int> storm()
    {
        m_stormStartedAt = std::chrono::steady_clock::now();
        const QJsonObject on{{"on", true}, {"from", m_options.peer}, {"to", kUser}, {"seed", static_cast<qint64>(m_options.seed)}};
        auto arming = controlStorm(on, 30s);
        if (!(co_await arming)) {
            out() << "the server did not start the storm" << Qt::endl;
            co_return 2;
        }
        QTimer sampler;
        connect(&sampler, &QTimer::timeout, this, [this] { sampleMemory(); });
        sampler.start(1s);
        QTimer::singleShot(std::chrono::seconds(m_options.stormS), this, [this] { m_calm = true; });
        auto sending = sendLoop();
        co_await sending;
        sampler.stop();
        sampleMemory();
        const qint64 stormMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_stormStartedAt).count();

        auto calming = controlStorm(QJsonObject{{"on", false}}, 60s);
        const std::optional<QJsonObject> figures = co_await calming;
        if (!figures) {
            out() << "the server did not end the storm" << Qt::endl;
            co_return 2;
        }
        m_link->setOnline(true);
        auto draining = drainAndVerify();
        const int verdict = co_await draining;

        // Memory: the level at the end of the warm-up against everything after it.
        const qint64 warmUpMs = std::max<qint64>(15000, stormMs / 3);
        qint64 warmRssKb = 0, peakRssKb = 0;
        for (const auto& [atMs, rssKb] : std::as_const(m_memorySamples)) {
            if (atMs < warmUpMs)
                continue;
            if (warmRssKb == 0)
                warmRssKb = rssKb;
            peakRssKb = std::max(peakRssKb, rssKb);
        }
        const qint64 growthKb = warmRssKb > 0 ? peakRssKb - warmRssKb : 0;
        const bool memoryOk = growthKb <= static_cast<qint64>(m_options.memoryGrowthMb) * 1024;
        const DriverMemory end = driverMemoryNow();
        out() << "storm: seconds=" << stormMs / 1000 << " restarts=" << figures->value("starts").toInt() - 1;
        for (const char* name : {"posted", "socket_drops", "handshake_hangs", "error_spells", "replays", "replayed_events"})
            out() << ' ' << name << '=' << figures->value(QLatin1String(name)).toInt();
        out() << " rss_after_warmup_kb=" << warmRssKb << " rss_peak_after_warmup_kb=" << peakRssKb << " growth_kb=" << growthKb
              << " vm_hwm_kb=" << end.hwmKb << (memoryOk ? "" : " MEMORY GREW") << Qt::endl;
        co_return verdict != 0 ? verdict : memoryOk ? 0 : 1;
    }

    // ----------------------------------------------------------------------------------
    // The final run

    QCoro::Task<QList<MessageCacheRow>> conversationRows()
    {
        const qint64 conversationId = m_conversationId;
        auto reading = m_db->read([conversationId](CacheOperations& ops) { return ops.messages().byConversation(conversationId); });
        co_return co_await reading;
    }

    // Every message the server holds, or nothing when it did not answer.
    QCoro::Task<std::optional<QJsonArray>> serverMessages()
    {
        QNetworkRequest request(serverUrl(QStringLiteral("/__faults/messages")));
        request.setTransferTimeout(10000);
        std::unique_ptr<QNetworkReply> reply(m_net.get(request));
        co_await reply.get();
        if (reply->error() != QNetworkReply::NoError) {
            out() << "cannot read the server's messages: " << reply->errorString() << Qt::endl;
            co_return std::nullopt;
        }
        co_return QJsonDocument::fromJson(reply->readAll()).object().value("messages").toArray();
    }

    // A message of the compared conversation: ours to the peer and, in a storm, the peer's to us.
    bool inConversation(const QJsonObject& m) const
    {
        const QString sender = m.value("sender").toString();
        const QString receiver = m.value("receiver").toString();
        const auto same = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
        return (same(sender, kUser) && same(receiver, m_options.peer)) ||
               (m_options.stormS > 0 && same(sender, m_options.peer) && same(receiver, kUser));
    }

    // Whether the cache holds exactly the server's messages of the conversation, by id.
    QCoro::Task<bool> cacheCaughtUp(const QList<MessageCacheRow>& rows)
    {
        auto fetching = serverMessages();
        const std::optional<QJsonArray> all = co_await fetching;
        if (!all)
            co_return false;
        QSet<qint64> onServer, cached;
        for (const QJsonValue& value : *all)
            if (inConversation(value.toObject()))
                onServer.insert(value.toObject().value("id").toInteger());
        for (const MessageCacheRow& row : rows)
            if (row.id > 0)
                cached.insert(row.id);
        co_return onServer == cached;
    }

    QCoro::Task<int> drainAndVerify()
    {
        // The client drains by itself: the recovery resend and the start-up drain run two
        // seconds after start, and every "ws:ready" drains again.
        const auto startedAt = std::chrono::steady_clock::now();
        const auto deadline = startedAt + std::chrono::seconds(m_options.drainTimeoutS);
        int waitingRows = 0;
        for (;;) {
            auto pause = QCoro::sleepFor(250ms);
            co_await pause;
            auto reading = conversationRows();
            const QList<MessageCacheRow> rows = co_await reading;
            waitingRows = 0;
            for (const MessageCacheRow& row : rows)
                if (row.id < 0 && row.status != QLatin1String("failed"))
                    ++waitingRows;
            const auto now = std::chrono::steady_clock::now();
            if (now > deadline)
                break;
            if (waitingRows != 0 || now - startedAt <= 5s)
                continue;
            // In a storm the peer's messages must have arrived too.
            if (m_options.stormS == 0)
                break;
            auto comparing = cacheCaughtUp(rows);
            if (co_await comparing)
                break;
        }
        auto verifying = verify(waitingRows);
        co_return co_await verifying;
    }

    QCoro::Task<int> verify(int waitingRows)
    {
        const TrialJournal::Contents journal = TrialJournal::read(m_options.journal);

        auto fetching = serverMessages();
        const std::optional<QJsonArray> fetched = co_await fetching;
        if (!fetched)
            co_return 2;
        const QJsonArray& all = *fetched;

        // The server's side of the conversation, by token and by id.
        QHash<QString, int> copiesByToken;
        QHash<qint64, QJsonObject> serverById;
        int incoming = 0;
        for (const QJsonValue& value : all) {
            const QJsonObject m = value.toObject();
            if (!inConversation(m))
                continue;
            serverById.insert(m.value("id").toInteger(), m);
            if (m.value("sender").toString().compare(kUser, Qt::CaseInsensitive) != 0) {
                ++incoming;
                continue;
            }
            const QString text = m.value("message").toString();
            if (text.startsWith(QLatin1String("trial ")))
                ++copiesByToken[text.mid(6)];
        }

        QStringList notes;
        const auto note = [&notes](const QString& line) {
            if (notes.size() < 20)
                notes << line;
        };
        // The cache, read first: in a storm a message the server kept refusing ends "failed",
        // shown so to the user with its retry, which is counted apart from a lost one.
        auto reading = conversationRows();
        const QList<MessageCacheRow> rows = co_await reading;
        QSet<QString> failedTokens;
        if (m_options.stormS > 0)
            for (const MessageCacheRow& row : rows)
                if (row.id < 0 && row.status == QLatin1String("failed") && row.body && row.body->startsWith(QLatin1String("trial ")))
                    failedTokens.insert(row.body->mid(6));

        int lost = 0, doubled = 0, unknown = 0;
        for (const QString& token : journal.accepted)
            if (copiesByToken.value(token) == 0 && !failedTokens.contains(token)) {
                ++lost;
                note(QStringLiteral("lost: %1 (nonce %2)").arg(token, journal.nonceByToken.value(token)));
            }
        for (auto it = copiesByToken.cbegin(); it != copiesByToken.cend(); ++it) {
            if (it.value() > 1) {
                ++doubled;
                note(QStringLiteral("doubled on the server: %1 x%2").arg(it.key()).arg(it.value()));
            }
            if (!journal.nonceByToken.contains(it.key())) {
                ++unknown;
                note(QStringLiteral("on the server but never started: %1").arg(it.key()));
            }
        }

        // The cache against the server.
        int shownFailed = 0;
        int cacheMissing = 0, cacheExtra = 0, cacheDiffering = 0, unsent = 0, cacheDoubled = 0;
        QHash<QString, int> rowsByNonce;
        QHash<QString, int> rowsByText;
        QSet<qint64> cachedIds;
        for (const MessageCacheRow& row : rows) {
            if (row.clientNonce && !row.clientNonce->isEmpty() && ++rowsByNonce[*row.clientNonce] == 2) {
                ++cacheDoubled;
                note(QStringLiteral("two cache rows for nonce %1").arg(*row.clientNonce));
            } else if (const QString text = row.body.value_or(QString());
                       !text.isEmpty() && ++rowsByText[text] == 2) {
                ++cacheDoubled;
                note(QStringLiteral("two cache rows for \"%1\"").arg(text));
            }
            if (row.id < 0 && failedTokens.contains(row.body.value_or(QString()).mid(6))) {
                ++shownFailed;
                note(QStringLiteral("failed after the server's errors, shown so: row %1 \"%2\"").arg(row.id).arg(*row.body));
                continue;
            }
            if (row.id < 0) {
                ++unsent;
                note(QStringLiteral("never sent: row %1 \"%2\" %3").arg(row.id).arg(row.body.value_or(QString()), row.status));
                continue;
            }
            cachedIds.insert(row.id);
            const auto server = serverById.constFind(row.id);
            if (server == serverById.cend()) {
                ++cacheExtra;
                note(QStringLiteral("in the cache only: %1").arg(row.id));
            } else if (server->value("message").toString() != row.body.value_or(QString()) ||
                       server->value("client_nonce").toString() != row.clientNonce.value_or(QString())) {
                ++cacheDiffering;
                note(QStringLiteral("cache differs from the server: %1").arg(row.id));
            }
        }
        for (auto it = serverById.cbegin(); it != serverById.cend(); ++it)
            if (!cachedIds.contains(it.key())) {
                ++cacheMissing;
                note(QStringLiteral("on the server, not in the cache: %1").arg(it.key()));
            }

        for (const QString& line : std::as_const(notes))
            out() << "note: " << line << '\n';
        out() << "verdict: started=" << journal.nonceByToken.size() << " accepted=" << journal.accepted.size()
 << " on_server=" << serverById.size() << " incoming=" << incoming << " lost=" << lost << " doubled=" << doubled << " unknown=" << unknown
              << " cache_missing=" << cacheMissing << " cache_extra=" << cacheExtra << " cache_differing=" << cacheDiffering
              << " cache_doubled=" << cacheDoubled << " shown_failed=" << shownFailed << " unsent=" << unsent << " still_waiting=" << waitingRows
              << " cut_lines=" << journal.cutLines << Qt::endl;
        const bool clean = lost == 0 && doubled == 0 && unknown == 0 && cacheMissing == 0 && cacheExtra == 0 &&
                           cacheDiffering == 0 && cacheDoubled == 0 && unsent == 0;
        co_return clean ? 0 : 1;
    }

    DriverOptions m_options;
    QRandomGenerator m_rng;
    TrialJournal m_journal;
    qint64 m_conversationId;
    ProviderContainer m_container;
    std::shared_ptr<TrialConnectivity> m_link;
    std::unique_ptr<AppController> m_controller;
    std::shared_ptr<SessionController> m_session;
    std::shared_ptr<MessagesRepository> m_repository;
    std::shared_ptr<AppDatabase> m_db;
    QNetworkAccessManager m_net;
    QHash<qint64, QString> m_pending; // temporary id -> token, until the row is committed
    int m_inFlight = 0;
    int m_pointPasses = 0;
    // The storm: sending ends, offline spells end.
    bool m_calm = false;
    std::chrono::steady_clock::time_point m_stormStartedAt;
    QList<std::pair<qint64, qint64>> m_memorySamples; // ms since the storm began, VmRSS in kB
};

QCoro::Task<> runAndQuit(TrialDriver* driver)
{
    int code = 2;
    try {
        auto running = driver->run();
        code = co_await running;
    } catch (const std::exception& error) {
        out() << "driver failed: " << error.what() << Qt::endl;
    }
    QCoreApplication::exit(code);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("com.tembrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Kova Messenger"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Headless client for the kill -9 trials of the outbox"));
    parser.addHelpOption();
    const QCommandLineOption journalOption(QStringLiteral("journal"), QStringLiteral("Journal file."), QStringLiteral("F"));
    const QCommandLineOption peerOption(QStringLiteral("peer"), QStringLiteral("Who the messages go to."),
                                        QStringLiteral("NAME"), QStringLiteral("trial_peer"));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Random seed."), QStringLiteral("N"),
                                        QStringLiteral("1"));
    const QCommandLineOption messagesOption(QStringLiteral("messages"), QStringLiteral("Stop after N (0: until killed)."),
                                            QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption killOnStoreOption(QStringLiteral("kill-on-store"),
                                               QStringLiteral("Have the server kill this process after the K-th stored message."),
                                               QStringLiteral("K"), QStringLiteral("0"));
    const QCommandLineOption dieAtOption(QStringLiteral("die-at"), QStringLiteral("committed, accepted or returned."),
                                         QStringLiteral("POINT"));
    const QCommandLineOption dieAfterOption(QStringLiteral("die-after"), QStringLiteral("At the K-th pass of the point."),
                                            QStringLiteral("K"), QStringLiteral("1"));
    const QCommandLineOption drainOption(QStringLiteral("drain"), QStringLiteral("Drain, then compare."));
    const QCommandLineOption drainTimeoutOption(QStringLiteral("drain-timeout"), QStringLiteral("Seconds."),
                                                QStringLiteral("S"), QStringLiteral("60"));
    const QCommandLineOption stormOption(QStringLiteral("storm"), QStringLiteral("Seconds of the server's storm of faults."),
                                         QStringLiteral("S"), QStringLiteral("0"));
    const QCommandLineOption memoryGrowthOption(QStringLiteral("memory-growth-mb"),
                                                QStringLiteral("Largest growth of the resident memory after the warm-up."),
                                                QStringLiteral("M"), QStringLiteral("40"));
    parser.addOptions({journalOption, peerOption, seedOption, messagesOption, killOnStoreOption, dieAtOption,
                       dieAfterOption, drainOption, drainTimeoutOption, stormOption, memoryGrowthOption});
    parser.process(app);
    if (!parser.isSet(journalOption) || qEnvironmentVariableIsEmpty("KOVA_SERVER_URL")) {
        QTextStream(stderr) << "--journal and KOVA_SERVER_URL are required\n";
        return 2;
    }

    DriverOptions options;
    options.journal = parser.value(journalOption);
    options.peer = parser.value(peerOption);
    options.seed = parser.value(seedOption).toUInt();
    options.messages = parser.value(messagesOption).toInt();
    options.killOnStore = parser.value(killOnStoreOption).toInt();
    options.dieAt = parser.value(dieAtOption);
    options.dieAfter = std::max(1, parser.value(dieAfterOption).toInt());
    options.drain = parser.isSet(drainOption);
    options.drainTimeoutS = std::max(1, parser.value(drainTimeoutOption).toInt());
    options.stormS = std::max(0, parser.value(stormOption).toInt());
    options.memoryGrowthMb = std::max(1, parser.value(memoryGrowthOption).toInt());

    int code = 2;
    {
        TrialDriver driver(options);
        QTimer::singleShot(0, &app, [&driver] { detached(runAndQuit(&driver), QStringLiteral("[trials] driver")); });
        code = app.exec();
    }
    return code;
}
