/*
 * Answers every channel name with an UnhandledNativeChannel made for that name.
 */
#include "platform/native_channel_provider.h"

#include "platform/unhandled_native_channel.h"

const ProviderFamily<NativeChannel, QString> nativeChannelProvider(
    "nativeChannelProvider", [](Ref&, const QString& name) { return std::make_shared<UnhandledNativeChannel>(name); });
