#pragma once

#include "core/providers/provider_container.h"
#include "platform/media/audio_recorder_factory.h"
#include "platform/media/clipboard.h"
#include "platform/media/file_picker.h"
#include "platform/media/image_picker.h"

/// The system clipboard. Tests override it with `FakeClipboard`.
extern const Provider<Clipboard> clipboardProvider;
/// The "open file" dialog.
extern const Provider<FilePicker> filePickerProvider;
/// Photos and videos from the user's files, or taken with the camera on its page.
extern const Provider<ImagePicker> imagePickerProvider;
/// Makes microphone recorders. Tests override it with one that makes `FakeAudioRecorder`s.
extern const Provider<AudioRecorderFactory> audioRecorderFactoryProvider;
