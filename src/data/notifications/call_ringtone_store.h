#pragma once

#include "core/providers/provider_container.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

/// Hands the chosen call sounds to native code that rings for incoming calls. Nothing
/// rings natively on the desktop, so this completes at once and does nothing.
class CallRingtoneStore {
public:
    virtual ~CallRingtoneStore() = default;
    /// The addresses of the voice-call and video-call sounds, none for a sound not set.
    virtual QCoro::Task<> mirror(std::optional<QString> callUri, std::optional<QString> videoUri);
};

extern const Provider<CallRingtoneStore> callRingtoneStoreProvider;
