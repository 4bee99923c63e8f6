/*
 * Builds the notification buttons in three categories and hands them to the local-notification
 * component. The handler claims its one attempt first, then waits for the component and logs
 * whatever is thrown, so the caller sees no failure.
 */
#include "data/push/push_handler.h"

#include "core/logger/app_logger.h"
#include "data/push/notification_actions.h"
#include "platform/notifications/local_notifications.h"

namespace {

LocalNotificationSettings settings()
{
    using namespace NotificationActions;
    LocalNotificationAction open{openConversation, openConversationTitle};
    open.showsUserInterface = true;
    LocalNotificationAction answer{reply, replyTitle};
    answer.textInput = true;
    answer.allowGeneratedReplies = true;
    const LocalNotificationAction read{markRead, markReadTitle};
    LocalNotificationAction accept{callAnswer, callAnswerTitle};
    accept.showsUserInterface = true;
    const LocalNotificationAction decline{callDecline, callDeclineTitle};
    QList<LocalNotificationAction> quick;
    // The id is the prefix followed by the reply's index, so the third reply's id ends in 2;
    // reordering quickReplies changes which text an id stands for.
    for (qsizetype i = 0; i < quickReplies.size(); ++i)
        quick.append(LocalNotificationAction{callQuickPrefix + QString::number(i), quickReplies[i]});
    return LocalNotificationSettings{QStringLiteral("@mipmap/ic_launcher"),
                                     {{messageCategory, {open, answer, read}},
                                      {callCategory, {accept, decline}},
                                      {callQuickRepliesCategory, quick}}};
}

} // namespace

PushHandler::PushHandler(std::shared_ptr<LocalNotifications> notifications)
    : m_notifications(std::move(notifications))
{
}

QCoro::Task<> PushHandler::initialize()
{
    if (m_initialized)
        co_return;
    // Set before the first wait, so a second call made meanwhile returns at once instead of
    // setting the component up twice.
    m_initialized = true;
    // This copy lives in the coroutine's frame and keeps the component alive during the wait, even
    // if the handler is destroyed.
    const std::shared_ptr<LocalNotifications> notifications = m_notifications;
    try {
        // The desktop component never answers, so no response handler is registered.
        QCoro::Task<bool> starting = notifications->initialize(settings(), {});
        co_await std::move(starting);
    } catch (...) {
        AppLogger::instance().w(QStringLiteral("LocalNotifications.initialize failed"), std::current_exception());
    }
}
