#pragma once

#include "features/calls/data/mesh_webrtc_call_service.h"
#include "platform/webrtc/web_rtc_stack.h"
#include "platform/webrtc/web_rtc_stack_options.h"
#include "support/fake_server/fake_chat_server.h"

#include <QStringList>

#include <memory>

class ApiClient;

// One user of a real call on this machine: a signed-in session on the fake chat server,
// an HTTP client of its own, and a call engine on the calls plugin's GStreamer stack (made
// through the plugin's loader, as the program makes it) with test sources (a sine
// tone, a moving ball) and silent sinks, its ICE on 127.0.0.1 only. Several parties in one
// process call each other through the fake server's signalling.
class LoopbackCallParty {
public:
    /// `stack` stands in for the one made through the plugin's loader (the plugin's own
    /// tests, which link it, make theirs directly).
    LoopbackCallParty(FakeChatServer& server, QString username, std::shared_ptr<WebRtcStack> stack = {});
    ~LoopbackCallParty();

    const QString& username() const { return m_username; }
    MeshWebrtcCallService& engine() { return *m_engine; }
    ApiClient& api() { return *m_api; }

    /// Media received from a peer so far (0 while none arrived).
    qint64 audioBuffersFrom(const QString& peer) const;
    qint64 videoBuffersFrom(const QString& peer) const;

    /// The options of the parties' stacks.
    static WebRtcStackOptions stackOptions();
    /// Elements the loopback calls need that this machine lacks.
    static QStringList missingElements();

private:
    QString m_username;
    std::shared_ptr<ApiClient> m_api;
    std::shared_ptr<WebRtcStack> m_stack;
    std::shared_ptr<MeshWebrtcCallService> m_engine;
};

/// Stores a call between the users (the first started it), every one of them accepted;
/// answers it as the clients read it.
Call seedLoopbackCall(FakeChatServer& server, qint64 id, const QStringList& users, bool video);
