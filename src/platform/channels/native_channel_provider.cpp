/*
 * Gives an UnhandledNativeChannel for whatever name is asked; the name only serves the error text.
 */
#include "platform/channels/native_channel_provider.h"

#include "platform/channels/unhandled_native_channel.h"

const ProviderFamily<NativeChannel, QString> nativeChannelProvider(
    "nativeChannelProvider", [](Ref&, const QString& name) { return std::make_shared<UnhandledNativeChannel>(name); });
