#pragma once

#include "core/providers/provider_container.h"
#include "data/notifications/ringtone_choice.h"
#include "data/notifications/ringtone_kind.h"
#include "platform/channels/native_channel.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

/// Asks native code to let the user pick a system sound, over the channel "kova/ringtone".
class RingtonePicker {
public:
    explicit RingtonePicker(std::shared_ptr<NativeChannel> channel);

    /// The chosen sound; none when nothing was chosen or picking is not possible here (no
    /// native picker: silently; any other failure: a warning).
    QCoro::Task<std::optional<RingtoneChoice>> pick(std::optional<QString> currentUri, RingtoneKind kind);

private:
    std::shared_ptr<NativeChannel> m_channel;
};

extern const Provider<RingtonePicker> ringtonePickerProvider;
