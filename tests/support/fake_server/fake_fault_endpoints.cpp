/*
 * Lets a test arm a countdown that kills a process when messages are stored, and read back what
 * the server holds. The arming endpoint and the send endpoint share one rule, which lives as long
 * as the handlers that captured it.
 */
#include "support/fake_server/fake_fault_endpoints.h"

#include "support/fake_server/fake_chat_server.h"
#include "support/fake_server/fake_messages_endpoints.h"

#include <QJsonArray>
#include <QTextStream>

#include <memory>

#include <signal.h>
#include <sys/types.h>

namespace {

// Who dies after how many more stored messages.
struct FaultKillRule {
    // 0 means that no kill is armed.
    qint64 pid = 0;
    int remaining = 0;
};

} // namespace

void installFakeFaultEndpoints(FakeChatServer& server)
{
    auto rule = std::make_shared<FaultKillRule>();

    server.handle(QStringLiteral("/__faults/kill-after-store"), [rule](const FakeRequest& r, FakeServerState&) {
        if (r.method != "POST")
            return FakeResponse::failure("POST only.", 405);
        const QJsonObject body = r.json();
        const qint64 pid = body.value("pid").toInteger();
        const int after = body.value("after").toInt(1);
        // A negative pid would make `kill` address a process group, so it is refused; 0 is
        // accepted and disarms the rule.
        if (pid < 0 || after < 1)
            return FakeResponse::failure("pid >= 0 and after >= 1.", 400);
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

    // The send endpoint, followed by the kill when it stored a new message.
    server.handle(QStringLiteral("/api/send.php"), [rule](const FakeRequest& r, FakeServerState& state) {
        const qint64 before = state.messages.nextMessageId;
        FakeResponse response = fakeSendEndpoint(r, state);
        // A moved `nextMessageId` is the sign of a new message. The order of the conditions
        // matters: the countdown drops only when armed and something was stored. With after = 2
        // the first store leaves 1 and the second reaches 0 and kills.
        if (rule->pid > 0 && state.messages.nextMessageId != before && --rule->remaining == 0) {
            const qint64 pid = rule->pid;
            // Disarming first makes the kill happen once per arming.
            rule->pid = 0;
            ::kill(static_cast<pid_t>(pid), SIGKILL);
            QTextStream(stdout) << "killed " << pid << " after storing message " << before << '\n' << Qt::flush;
        }
        return response;
    });
}
