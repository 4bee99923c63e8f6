// Frames of the live connection: read as the WebSocket client reads them, named and read
// as the event router reads them, replays told apart, and message events and receipts
// stored by the messages engine's own writers into an in-memory cache with the real
// schema. Each line of the input is one frame; the frames of one input arrive in one turn
// of the event loop, as a burst does.

#include "fuzz_common.h"

#include "core/json/json_read.h"
#include "core/time/server_clock.h"
#include "data/local/app_database.h"
#include "data/local/database_connection.h"
#include "data/local/schema_migration.h"
#include "data/ws/evento_reenviado.h"
#include "data/ws/ws_frame.h"
#include "features/chat/data/dm_peer_directory.h"
#include "features/chat/data/message_event_intake.h"
#include "features/chat/data/receipt_status_writer.h"
#include "features/chat/data/stored_message_effects.h"
#include "services/ws/ws_event_fields.h"
#include "support/harness/await_task.h"
#include "support/platform/fake_clock.h"

#include <SQLiteCpp/Database.h>

#include <vector>

namespace {

struct Engine {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<AppDatabase> db = std::make_shared<AppDatabase>(
        std::make_unique<DatabaseConnection>([] {
            auto memory = std::make_unique<SQLite::Database>(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            SchemaMigration::run(*memory);
            return memory;
        }),
        clock);
    SignedInUser user{QStringLiteral("ana")};
    DmPeerDirectory peers{db, user};
    ReceiptStatusWriter receipts{db, user, clock};
    StoredMessageEffects effects{nullptr, nullptr, clock, user};
    MessageEventIntake intake{MessageEventIntake::Parts{
                                  db,
                                  std::make_shared<ServerClock>(clock),
                                  &peers,
                                  &receipts,
                                  &effects,
                                  [](const QString& nonce) -> std::optional<qint64> {
                                      // The device is sending one message, under a temporary row.
                                      if (nonce == QLatin1String("own-nonce"))
                                          return -1;
                                      return std::nullopt;
                                  },
                              },
                              user};
};

Engine& engine()
{
    static Engine* shared = [] {
        fuzz::startApp();
        return new Engine; // lives as long as the process
    }();
    return *shared;
}

QCoro::Task<> storeReceipt(ReceiptStatusWriter& receipts, QJsonObject event)
{
    using namespace WsEventFields;
    const QJsonObject payload = payloadOf(event);
    const std::optional<qint64> messageId = readInt(payload, QStringLiteral("message_id"));
    const QString status = readText(payload, QStringLiteral("status"));
    const QJsonValue played = payload.value(QLatin1String("played"));
    if (!messageId || *messageId <= 0)
        co_return;
    if (status != QLatin1String("delivered") && status != QLatin1String("read"))
        co_return;
    auto applying = receipts.apply(*messageId, status, played.isBool() && played.toBool());
    co_await applying;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Engine& e = engine();
    std::vector<QCoro::Task<>> writes;
    for (const QByteArray& frame : fuzz::bytes(data, size).split('\n').mid(0, 8)) {
        const std::optional<QJsonObject> event = readWsFrame(frame);
        if (!event)
            continue;
        const QString name = WsEventFields::eventName(*event);
        const QJsonObject payload = WsEventFields::payloadOf(*event);
        (void)eventoEhReenvio(*event);
        (void)WsEventFields::readInt(payload, QStringLiteral("_seq"));
        (void)WsEventFields::previewOf(payload);
        if (name == QLatin1String("receipt:status"))
            writes.push_back(storeReceipt(e.receipts, *event));
        else
            writes.push_back(e.intake.persistirEventoWs(*event));
    }
    for (QCoro::Task<>& write : writes) {
        try {
            awaitTask(std::move(write));
        } catch (const std::exception&) {
            // a write the cache refused (logged by the engine in the client)
        }
    }
    return 0;
}
