// The JSON models of the server's replies: the first byte picks the model, the rest is the
// reply. A reader may refuse a reply with an exception of the std::exception family (a
// JSON kind error, an application error); anything else, a crash or undefined behaviour is
// a fault.

#include "fuzz_common.h"

#include "core/user/user.h"
#include "features/calls/domain/call.h"
#include "features/calls/domain/call_history_entry.h"
#include "features/calls/domain/call_signal.h"
#include "features/calls/domain/ice_server.h"
#include "features/chat/domain/integration_button.h"
#include "features/chat/domain/message.h"
#include "features/chat/domain/message_reaction.h"
#include "features/chat/domain/previa_da_citacao.h"
#include "features/contacts/data/contact_from_sent_request_row.h"
#include "features/conversations/domain/conversation.h"
#include "features/groups/domain/group.h"
#include "features/groups/domain/member.h"
#include "features/integrations/domain/api_key.h"
#include "features/integrations/domain/bot.h"
#include "features/integrations/domain/quota_summary.h"
#include "features/integrations/domain/webhook.h"
#include "features/integrations/domain/webhook_ping_result.h"
#include "features/link_preview/domain/link_preview.h"
#include "features/profile/domain/profile.h"
#include "features/profile/domain/shared_media.h"

#include <exception>

namespace {

// A fixed "now" instead of the real clock, so that an input which fails once takes the same path
// when it is run again.
const QDateTime kFuzzNow = QDateTime::fromMSecsSinceEpoch(1'765'000'000'000LL, Qt::UTC);

// The modulus must equal the number of cases: a byte of 40 gives 40 % 18 = 4, a CallSignal. A new
// case needs a larger modulus, which also shifts the model that existing inputs select. Results
// are dropped, since what is tested is that reading returns or throws.
void readModel(uint8_t model, const QJsonObject& json)
{
    switch (model % 18) {
    case 0: {
        // The message goes on to the quote preview and the buttons, so odd values that the reader
        // lets through are tried there too. A missing id counts as 0 and gives false, as a
        // negative one does.
        const Message message = Message::fromJson(json, 7, kFuzzNow);
        (void)previaDaCitacao(message);
        (void)IntegrationButton::shownButtons(message.integrationPayload, message.id.value_or(0) > 0);
        break;
    }
    case 1: (void)Conversation::fromJson(json); break;
    case 2: (void)Conversation::fromJson(json, QStringLiteral("peer")); break;
    case 3: (void)Call::fromJson(json, kFuzzNow); break;
    case 4: (void)CallSignal::fromJson(json); break;
    case 5: (void)CallHistoryEntry::fromJson(json, kFuzzNow); break;
    case 6: (void)IceServer::fromJson(json); break;
    // The avatar resolver passes a string through unchanged and gives none for any other JSON
    // kind, so the row reader meets both outcomes.
    case 7:
        (void)contactFromSentRequestRow(json, [](const QJsonValue& avatar, const QString&) -> std::optional<QString> {
            return avatar.isString() ? std::optional<QString>(avatar.toString()) : std::nullopt;
        });
        break;
    case 8: (void)Group::fromJson(json); break;
    case 9: (void)Member::fromJson(json); break;
    case 10: (void)Profile::fromJson(json, QStringLiteral("https://chat.kova.example")); break;
    case 11: (void)ApiKey::fromJson(json); break;
    case 12: (void)Bot::fromJson(json); break;
    case 13: (void)QuotaSummary::fromJson(json); break;
    // Two readers share this case and run in order: if the first throws, the second never sees
    // that object.
    case 14:
        (void)Webhook::fromKeyJson(json);
        (void)WebhookPingResult::fromJson(json);
        break;
    case 15: (void)LinkPreview::fromJson(json); break;
    case 16: (void)User::fromJson(json); break;
    case 17:
        (void)SharedMediaRules::parsePage(json);
        (void)MessageReaction::fromJson(json);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startApp();
    // Without a first byte there is no model to pick, and size - 1 would wrap round to a huge
    // unsigned length.
    if (size < 1)
        return 0;
    const uint8_t model = data[0];
    // One input can yield several objects, and the same model reads each of them.
    for (const QJsonObject& json : fuzz::jsonObjects(fuzz::bytes(data + 1, size - 1))) {
        // The try stands inside the loop so that one refused object does not keep the following
        // ones from being read. An exception outside the std::exception family is not caught here
        // and ends the run.
        try {
            readModel(model, json);
        } catch (const std::exception&) {
            // a refused reply
        }
    }
    return 0;
}
