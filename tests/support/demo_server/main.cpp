// The fake chat server on a fixed loopback port, serving every endpoint it knows.
//   kova_demo_server --port 8787
//   kova_demo_server --port 8787 --faults   also the control endpoints of the crash trials
//   kova_demo_server --port 8787 --faults --state F
//                                           and of the storm, keeping the state in F across
//                                           restarts (scripts/storm)
//   kova_demo_server --accounts-only ...    the accounts, none of the demo's history or media

#include "support/fake_server/fake_auth_endpoints.h"
#include "support/fake_server/fake_chat_server.h"
#include "support/fake_server/fake_data_demo.h"
#include "support/fake_server/fake_fault_endpoints.h"
#include "support/fake_server/fake_storm_endpoints.h"
#include "support/harness/private_test_home.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int demoSignalPipe[2] = {-1, -1};

void demoOnSignal(int)
{
    const char byte = 1;
    static_cast<void>(::write(demoSignalPipe[0], &byte, 1));
}

/// SIGTERM and SIGINT (the scripts stop the server so) end the event loop, so that the
/// server's home goes with it.
void quitOnTermination(QCoreApplication& app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, demoSignalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(demoSignalPipe[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    struct sigaction action = {};
    action.sa_handler = demoOnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    // The recordings and videos made for the demo's messages, and whatever else is written
    // for "the user", stay in a home of the server's own, gone when it stops.
    const kova::test::PrivateTestHome home;
    QCoreApplication app(argc, argv);
    quitOnTermination(app);
    QCoreApplication::setApplicationName(QStringLiteral("kova_demo_server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local chat server for trying the client"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Loopback port to listen on."),
                                        QStringLiteral("N"), QStringLiteral("8787"));
    parser.addOption(portOption);
    const QCommandLineOption ringOption(QStringLiteral("ring-after"),
                                       QStringLiteral("Seconds after the first client connects until \"ana\" calls \"demo\" (0: never)."),
                                       QStringLiteral("S"), QStringLiteral("8"));
    parser.addOption(ringOption);
    const QCommandLineOption faultsOption(QStringLiteral("faults"),
                                          QStringLiteral("Serve the control endpoints under /__faults/ (crash trials)."));
    parser.addOption(faultsOption);
    const QCommandLineOption stateOption(QStringLiteral("state"),
                                         QStringLiteral("With --faults: keep the state in this file across restarts and serve the storm."),
                                         QStringLiteral("F"));
    parser.addOption(stateOption);
    const QCommandLineOption accountsOnlyOption(QStringLiteral("accounts-only"),
                                                QStringLiteral("Seed the accounts only: no demo history or media (a start in a moment)."));
    parser.addOption(accountsOnlyOption);
    parser.process(app);

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port == 0 || port > 65535) {
        QTextStream(stderr) << "invalid port: " << parser.value(portOption) << '\n';
        return 2;
    }

    FakeChatServer server;
    seedDemoAccounts(server.state());
    const bool demoData = !parser.isSet(accountsOnlyOption);
    if (demoData) {
        seedDemoContactsAndGroups(server.state());
        seedDemoProfiles(server.state());
        seedDemoConversations(server.state());
        seedDemoAvatars(server.state()); // the group's picture, now that its row is there
        seedDemoChatHistory(server.state());
        seedDemoVideos(server.state());
        seedDemoFiles(server.state());
        seedDemoIntegrations(server.state());
        seedDemoLinkPreviews(server.state());
        seedDemoChatLinks(server.state());
        seedDemoContacts(server.state());
        seedDemoCalls(server.state());
        seedDemoFavourites(server.state());
        seedDemoGroupsAndBroadcasts(server.state());
    }
    if (parser.isSet(stateOption) && !parser.isSet(faultsOption)) {
        QTextStream(stderr) << "--state needs --faults\n";
        return 2;
    }
    if (parser.isSet(faultsOption))
        installFakeFaultEndpoints(server);
    if (parser.isSet(stateOption))
        installFakeStorm(server, parser.value(stateOption));
    if (server.start(static_cast<quint16>(port)) == 0) {
        QTextStream(stderr) << "cannot listen on 127.0.0.1:" << port << '\n';
        return 1;
    }
    if (demoData)
        seedDemoUpdate(server.state(), server.baseUrl());
    if (const int ringAfter = parser.value(ringOption).toInt(); ringAfter > 0)
        ringDemoUserOnConnect(server, ringAfter * 1000);
    QTextStream(stdout) << "demo server on " << server.baseUrl().toString() << '\n' << Qt::flush;
    return app.exec();
}
