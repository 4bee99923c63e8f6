#pragma once

#include "core/providers/provider_container.h"
#include "platform/channels/native_channel.h"

/// The native channel of the given name ("kova/ringtone"). None has native code behind it
/// on the desktop. Tests override a member with a scripted channel.
extern const ProviderFamily<NativeChannel, QString> nativeChannelProvider;
