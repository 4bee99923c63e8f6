/*
 * Retries one message through the repository and answers a std::exception with display text, so
 * the awaiting caller need not catch it.
 */
#include "screens/chat/screen/message_resend.h"

#include "core/text/sanitize.h"
#include "features/chat/data/messages_repository.h"
#include "screens/chat/screen/chat_screen_rules.h"

QCoro::Task<std::optional<QString>> resendMessage(std::shared_ptr<MessagesRepository> repository, qint64 messageId)
{
    std::exception_ptr failure;
    try {
        auto resending = repository->retry(messageId);
        co_await resending;
    } catch (const std::exception&) {
        // Only stored here; the text is built after the handler.
        failure = std::current_exception();
    }
    if (!failure)
        co_return std::nullopt;
    co_return sanitizeForText(ChatScreenRules::describeChatError(failure));
}
