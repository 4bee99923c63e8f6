#pragma once

#include "platform/media/audio_recorder.h"

#include <functional>
#include <memory>

/// Makes one recorder for each owner that records (every open conversation has its own).
struct AudioRecorderFactory {
    std::function<std::unique_ptr<AudioRecorder>()> create;
};
