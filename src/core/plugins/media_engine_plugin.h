#pragma once

#include "core/plugins/engine_plugin.h"

/// The media plugin (kova_media.so): audio and video playback, the microphone recorder and
/// the input devices, over Qt Multimedia and GStreamer. Loaded at the first play, recording,
/// ringback or device question.
EnginePlugin& mediaEnginePlugin();
