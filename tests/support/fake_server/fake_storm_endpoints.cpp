/*
 * Runs a timer-driven storm on the server's own event loop and keeps its settings and counters in
 * the state file's `extra` object. The constructor loads the file, registers the hooks and the
 * control endpoint, then calls apply(), which resumes a storm that was on. apply() first cancels
 * every pending timer and fault, so it can be called in any state. Repeating faults come from
 * every(), and after() ends those that last a while. Saving happens after a handler that moved one
 * of four watched numbers, after a control POST and after each posted message.
 */
#include "support/fake_server/fake_storm_endpoints.h"

#include "support/fake_server/fake_chat_server.h"
#include "support/fake_server/fake_state_file.h"
#include "support/fake_server/fake_ws_endpoints.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <array>
#include <chrono>

namespace {

// How much of the server's records a long storm keeps.
constexpr int kStormRequestLog = 1000;
// Also bounds what a reconnecting client can be given: asking for events older than these makes
// its greeting report a gap.
constexpr qsizetype kStormKeptEvents = 2000;
constexpr qsizetype kStormKeptRecords = 500;
// The replays pick among this many of the latest message events.
constexpr qsizetype kStormReplayWindow = 40;

const char* const kStormCounters[] = {"posted", "socket_drops", "handshake_hangs", "error_spells", "replays", "replayed_events"};

// Drops entries from the front, so it relies on lists that grow at the end; a list of 503 with a
// count of 500 loses its first three.
template <typename T>
void keepLatest(QList<T>& list, qsizetype count)
{
    if (list.size() > count)
        list.remove(0, list.size() - count);
}

// Being a child of the server, it is deleted with it, and its timers, being its own children, go
// too.
class FakeStorm : public QObject {
public:
    FakeStorm(FakeChatServer& server, QString statePath)
        : QObject(&server)
        , m_server(server)
        , m_statePath(std::move(statePath))
    {
        // When the file is missing or refused, the settings stay empty, which reads as off, and
        // the start counter begins at 1.
        if (loadFakeServerState(server.state(), m_statePath, &m_extra))
            m_settings = m_extra.value(QStringLiteral("storm")).toObject();
        m_extra.insert(QStringLiteral("starts"), m_extra.value(QStringLiteral("starts")).toInt() + 1);
        // Mixing in the start count gives each restart another random sequence that can still be
        // repeated: seed 1 on the second start gives 7919 + 2 = 7921. Unsigned arithmetic lets
        // large seeds wrap.
        m_rng.seed(static_cast<quint32>(m_settings.value(QStringLiteral("seed")).toInteger(1)) * 7919u +
                   static_cast<quint32>(m_extra.value(QStringLiteral("starts")).toInt()));
        // The loaded state counts as saved, so a first request that changes nothing does not write
        // the file.
        rememberSaved();

        server.setRequestLogLimit(kStormRequestLog);
        server.setAfterHandler([this](const FakeRequest&) {
            if (changedSinceSaved())
                save();
        });
        auto* trim = new QTimer(this);
        connect(trim, &QTimer::timeout, this, [this] { trimRecords(); });
        trim->start(std::chrono::seconds(5));

        server.handle(QStringLiteral("/__faults/storm"), [this](const FakeRequest& r, FakeServerState&) {
            if (r.method == "POST") {
                const QJsonObject body = r.json();
                if (body.value(QStringLiteral("on")).toBool()) {
                    const QString from = body.value(QStringLiteral("from")).toString();
                    const QString to = body.value(QStringLiteral("to")).toString();
                    if (from.isEmpty() || to.isEmpty())
                        return FakeResponse::failure(QStringLiteral("from and to are needed."), 400);
                    m_settings = QJsonObject{{QStringLiteral("on"), true},
                                             {QStringLiteral("from"), from},
                                             {QStringLiteral("to"), to},
                                             {QStringLiteral("seed"), body.value(QStringLiteral("seed")).toInteger(1)}};
                    // A storm begun by request uses the plain seed; the start count joins in only
                    // when the program starts again.
                    m_rng.seed(static_cast<quint32>(body.value(QStringLiteral("seed")).toInteger(1)));
                } else {
                    m_settings.insert(QStringLiteral("on"), false);
                }
                // The settings are not among the numbers changedSinceSaved() compares, so they
                // need a save of their own.
                save();
                apply();
            }
            QJsonObject reply = counters();
            reply.insert(QStringLiteral("success"), true);
            reply.insert(QStringLiteral("on"), isOn());
            reply.insert(QStringLiteral("starts"), m_extra.value(QStringLiteral("starts")));
            return FakeResponse::json(reply);
        });
        apply();
    }

private:
    bool isOn() const { return m_settings.value(QStringLiteral("on")).toBool(); }

    QJsonObject counters() const { return m_extra.value(QStringLiteral("counters")).toObject(); }

    // Changes only `m_extra` in memory; the new count reaches the disk with the next save(),
    // whatever causes it.
    void count(const char* name, int by = 1)
    {
        QJsonObject all = counters();
        all.insert(QLatin1String(name), all.value(QLatin1String(name)).toInt() + by);
        m_extra.insert(QStringLiteral("counters"), all);
    }

    void save()
    {
        // `m_settings` is the working copy, so it must be put back into `m_extra` before writing.
        m_extra.insert(QStringLiteral("storm"), m_settings);
        if (!saveFakeServerState(m_server.state(), m_statePath, m_extra))
            qWarning("cannot write the server's state to %s", qPrintable(m_statePath));
        rememberSaved();
    }

    void rememberSaved()
    {
        // Four numbers stand in for comparing the whole state: a new message, a new session, a
        // removed session or a new live event moves at least one. The order must match that in
        // changedSinceSaved(). A change that moves none of them does not cause a save.
        const FakeServerState& s = m_server.state();
        m_saved = {s.messages.nextMessageId, static_cast<qint64>(s.auth.nextSession),
                   static_cast<qint64>(s.auth.sessions.size()), s.ws.lastSeq};
    }

    bool changedSinceSaved() const
    {
        const FakeServerState& s = m_server.state();
        const std::array<qint64, 4> now{s.messages.nextMessageId, static_cast<qint64>(s.auth.nextSession),
                                        static_cast<qint64>(s.auth.sessions.size()), s.ws.lastSeq};
        return now != m_saved;
    }

    void trimRecords()
    {
        FakeServerState& s = m_server.state();
        keepLatest(s.ws.events, kStormKeptEvents);
        keepLatest(s.ws.framesReceived, kStormKeptRecords);
        keepLatest(s.ws.pingTimesMs, kStormKeptRecords);
        keepLatest(s.ws.handshakeTimesMs, kStormKeptRecords);
        keepLatest(s.messages.delivered, kStormKeptRecords);
        keepLatest(s.messages.played, kStormKeptRecords);
    }

    // Starts or ends the faults as the settings say.
    void apply()
    {
        // Timers go first so that no delayed action of the previous storm acts on the new one.
        // Deleting them directly is possible because apply() is called from the constructor and
        // the control endpoint, not from a timer's own action.
        qDeleteAll(m_timers);
        m_timers.clear();
        m_server.clearFault(QStringLiteral("/api/"));
        m_server.clearFault(QStringLiteral("/ws"));
        m_server.dropHeld();
        if (!isOn())
            return;
        every(200, 1500, [this] { post(); });
        every(2000, 8000, [this] {
            dropWebSockets(m_server);
            count("socket_drops");
        });
        every(4000, 15000, [this] {
            FakeChatServer::Fault hang;
            hang.hang = true;
            m_server.injectFault(QStringLiteral("/ws"), hang);
            count("handshake_hangs");
            // The fault is cleared before the held connections are dropped, so that clients which
            // reconnect at once are not held again.
            after(1000, 8000, [this] {
                m_server.clearFault(QStringLiteral("/ws"));
                m_server.dropHeld();
            });
        });
        every(3000, 12000, [this] {
            static constexpr int kStatuses[] = {500, 502, 503, 504};
            FakeChatServer::Fault failing;
            // bounded(4) gives 0 to 3, the indexes of the four statuses; one status serves for the
            // whole spell.
            failing.status = kStatuses[m_rng.bounded(4)];
            m_server.injectFault(QStringLiteral("/api/"), failing);
            count("error_spells");
            after(300, 4000, [this] { m_server.clearFault(QStringLiteral("/api/")); });
        });
        every(1000, 5000, [this] { replay(); });
    }

    // Runs `action` again and again, a random while apart, until the faults end.
    void every(int minMs, int maxMs, std::function<void()> action)
    {
        auto* timer = new QTimer(this);
        // Single-shot and restarted after the action, so each pause is drawn anew; the upper bound
        // is exclusive, so 200 and 1500 give 200 to 1499 ms. The action must not call apply(),
        // which would delete the timer restarted here.
        timer->setSingleShot(true);
        m_timers << timer;
        connect(timer, &QTimer::timeout, this, [this, timer, minMs, maxMs, action] {
            action();
            timer->start(m_rng.bounded(minMs, maxMs));
        });
        timer->start(m_rng.bounded(minMs, maxMs));
    }

    // Runs `action` once, a random while from now, unless the faults end first.
    void after(int minMs, int maxMs, std::function<void()> action)
    {
        auto* timer = new QTimer(this);
        timer->setSingleShot(true);
        m_timers << timer;
        connect(timer, &QTimer::timeout, this, [this, timer, action] {
            // Leaving the list first keeps a later apply() from deleting the timer a second time;
            // deleteLater() is needed because the timer is still emitting its signal.
            m_timers.removeOne(timer);
            timer->deleteLater();
            action();
        });
        timer->start(m_rng.bounded(minMs, maxMs));
    }

    // A message from the other user, stored, announced and saved before any of it leaves.
    void post()
    {
        FakeMessagesState& s = m_server.state().messages;
        // Takes the id from the counter the server's state keeps for messages, so storm messages
        // share its numbering and the raised counter is saved with them.
        const qint64 id = s.nextMessageId++;
        const QJsonObject message{
            {QStringLiteral("id"), id},
            {QStringLiteral("conversation_id"), 0},
            {QStringLiteral("sender"), m_settings.value(QStringLiteral("from")).toString()},
            {QStringLiteral("receiver"), m_settings.value(QStringLiteral("to")).toString()},
            {QStringLiteral("message"), QStringLiteral("storm-in ") + QUuid::createUuid().toString(QUuid::Id128)},
            {QStringLiteral("msg_type"), QStringLiteral("text")},
            {QStringLiteral("ts"), m_server.nowMs()},
            {QStringLiteral("status"), QStringLiteral("sent")},
        };
        s.messages.append(message);
        // Numbers and stores the event, so the save() below writes the message, its event and the
        // raised counters together.
        pushWsEvent(m_server, QJsonObject{{QStringLiteral("event"), QStringLiteral("message:new")},
                                          {QStringLiteral("data"), message}});
        count("posted");
        save();
    }

    // A few of the latest message events again, out of order.
    void replay()
    {
        QList<QJsonObject> recent;
        const QList<QJsonObject>& events = m_server.state().ws.events;
        // Walks back from the newest event and stops at 40 matches or at the start of the list;
        // other kinds of event are skipped and do not count.
        for (qsizetype i = events.size() - 1; i >= 0 && recent.size() < kStormReplayWindow; --i)
            if (events.at(i).value(QStringLiteral("event")).toString() == QLatin1String("message:new"))
                recent << events.at(i);
        if (recent.isEmpty())
            return;
        // Gives 1 to 6 picks. Each is drawn from the full window, so the same event may be sent
        // twice in one round.
        const int picks = static_cast<int>(m_rng.bounded(1, 7));
        for (int i = 0; i < picks; ++i) {
            QJsonObject event = recent.at(static_cast<int>(m_rng.bounded(static_cast<int>(recent.size()))));
            if (m_rng.bounded(2) == 0)
                event.insert(QStringLiteral("_replay"), true);
            // Sent as a bare frame rather than through pushWsEvent(), so it keeps its old "_seq"
            // and adds nothing to the stored events.
            sendWsFrame(m_server, event);
        }
        count("replays");
        count("replayed_events", picks);
    }

    FakeChatServer& m_server;
    QString m_statePath;
    // Saved as the file's `extra`: "starts", "counters" and "storm".
    QJsonObject m_extra;
    QJsonObject m_settings;
    QRandomGenerator m_rng;
    // Pending timers of the current storm, kept so that apply() can cancel them; the trimming
    // timer is not among them and runs with the storm off too.
    QList<QTimer*> m_timers;
    std::array<qint64, 4> m_saved{};
};

} // namespace

void installFakeStorm(FakeChatServer& server, const QString& statePath)
{
    // Not leaked: the constructor passes the server to QObject as the parent, which takes
    // ownership.
    new FakeStorm(server, statePath);
}
