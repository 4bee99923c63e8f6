#pragma once

/// Voice or video ("modo" on the wire: "audio" or "video").
enum class CallKind { Audio, Video };
