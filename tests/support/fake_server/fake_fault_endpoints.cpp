#include "support/fake_server/fake_fault_endpoints.h"

#include "support/fake_server/fake_chat_server.h"

#include <QJsonArray>
#include <QTextStream>

#include <memory>

#include <signal.h>
#include <sys/types.h>

namespace {

// Who dies after how many more stored messages.
struct FaultKillRule {
    qint64 pid = 0;
    int remaining = 0;
};

FakeResponse faultRefuse(int status, const QString& error)
{
    return FakeResponse::json(QJsonObject{{"success", false}, {"error", error}}, status);
}

} // namespace

void installFakeFaultEndpoints(FakeChatServer& server)
{
    auto rule = std::make_shared<FaultKillRule>();

    server.handle(QStringLiteral("/__faults/kill-after-store"), [rule](const FakeRequest& r, FakeServerState&) {
        if (r.method != "POST")
            return faultRefuse(405, QStringLiteral("POST only."));
        const QJsonObject body = r.json();
        const qint64 pid = body.value("pid").toInteger();
        const int after = body.value("after").toInt(1);
        if (pid < 0 || after < 1)
            return faultRefuse(400, QStringLiteral("pid >= 0 and after >= 1."));
        rule->pid = pid;
        rule->remaining = after;
        return FakeResponse::json(QJsonObject{{"success", true}});
    });

    server.handle(QStringLiteral("/__faults/messages"), [](const FakeRequest&, FakeServerState& state) {
        QJsonArray all;
        for (const QJsonObject& m : std::as_const(state.messages.messages))
            all.append(m);
        return FakeResponse::json(QJsonObject{{"success", true}, {"messages", all}});
    });

    // The send endpoint as installed, followed by the kill when a new message was stored.
    const FakeChatServer::Handler send = server.handlerOf(QStringLiteral("/api/send.php"));
    if (!send)
        return;
    server.handle(QStringLiteral("/api/send.php"), [send, rule](const FakeRequest& r, FakeServerState& state) {
        const qint64 before = state.messages.nextMessageId;
        FakeResponse response = send(r, state);
        if (rule->pid > 0 && state.messages.nextMessageId != before && --rule->remaining == 0) {
            const qint64 pid = rule->pid;
            rule->pid = 0;
            ::kill(static_cast<pid_t>(pid), SIGKILL);
            QTextStream(stdout) << "killed " << pid << " after storing message " << before << '\n' << Qt::flush;
        }
        return response;
    });
}
