#pragma once

// GStreamer's C headers for the webrtc stack's sources. Qt defines `signals` as a macro,
// and GStreamer uses the word as a field name, so it is lifted around them.

#pragma push_macro("signals")
#undef signals
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#ifndef GST_USE_UNSTABLE_API
#define GST_USE_UNSTABLE_API
#endif
#include <gst/webrtc/webrtc.h>
#include <gst/video/video.h>
#pragma pop_macro("signals")
