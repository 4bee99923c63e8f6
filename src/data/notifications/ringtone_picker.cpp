/*
 * Sends one "pick" call over a native channel and turns the answer into a sound choice. Failures
 * of the call end inside pick(), so the caller sees a choice or none, not an exception.
 */
#include "data/notifications/ringtone_picker.h"

#include "core/logger/app_logger.h"
#include "platform/channels/no_native_handler_exception.h"
#include "platform/channels/native_channel_provider.h"

#include <stdexcept>

RingtonePicker::RingtonePicker(std::shared_ptr<NativeChannel> channel)
    : m_channel(std::move(channel))
{
}

QCoro::Task<std::optional<RingtoneChoice>> RingtonePicker::pick(std::optional<QString> currentUri, RingtoneKind kind)
{
    // The key is present even without a current sound, then holding an invalid variant.
    QVariantMap arguments{{QStringLiteral("currentUri"), QVariant()}, {QStringLiteral("kind"), ringtoneKindName(kind)}};
    if (currentUri)
        arguments.insert(QStringLiteral("currentUri"), *currentUri);
    // The local copy keeps the channel alive while the coroutine is suspended, even if this picker
    // is destroyed meanwhile.
    std::shared_ptr<NativeChannel> channel = m_channel;
    try {
        const QVariant answer = co_await channel->invokeMethod(QStringLiteral("pick"), arguments);
        if (!answer.isValid() || answer.isNull())
            co_return std::nullopt;
        // Caught below, so a malformed answer is logged and gives none.
        if (answer.typeId() != QMetaType::QVariantMap)
            throw std::runtime_error("the answer is not an object");
        const QVariantMap map = answer.toMap();
        co_return RingtoneChoice{map.value(QStringLiteral("uri")).toString(), map.value(QStringLiteral("title")).toString()};
    } catch (const NoNativeHandlerException&) {
        // No native picker on this platform.
    } catch (...) {
        AppLogger::instance().w(QStringLiteral("[ringtone] pick failed"), std::current_exception());
    }
    co_return std::nullopt;
}

const Provider<RingtonePicker> ringtonePickerProvider("ringtonePickerProvider", [](Ref& ref) {
    return std::make_shared<RingtonePicker>(ref.watch(nativeChannelProvider(QStringLiteral("kova/ringtone"))));
});
