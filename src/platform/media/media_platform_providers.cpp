/*
 * Binds the media interfaces to their desktop classes. The image picker is put together from
 * whatever the file and camera picker providers give, so overriding one of those also changes what
 * it uses.
 */
#include "platform/media/media_platform_providers.h"

#include "platform/camera/camera_picker_provider.h"
#include "platform/media/desktop_image_picker.h"
#include "platform/media/lazy_audio_recorder.h"
#include "platform/media/media_capture_engine.h"
#include "platform/media/qt_clipboard.h"
#include "platform/media/quick_file_picker.h"

const Provider<Clipboard> clipboardProvider("clipboardProvider",
                                            [](Ref&) { return std::make_shared<QtClipboard>(); });

const Provider<FilePicker> filePickerProvider("filePickerProvider",
                                              [](Ref&) { return std::make_shared<QuickFilePicker>(); });

const Provider<ImagePicker> imagePickerProvider("imagePickerProvider", [](Ref& ref) {
    return std::make_shared<DesktopImagePicker>(ref.watch(filePickerProvider), ref.watch(cameraPickerProvider));
});

const Provider<AudioRecorderFactory> audioRecorderFactoryProvider("audioRecorderFactoryProvider", [](Ref&) {
    auto factory = std::make_shared<AudioRecorderFactory>();
    // The media plugin is loaded by the first recording (or access question), not by
    // opening a conversation.
    factory->create = [] {
        // The delay has two stages: create only wraps the inner lambda, and mediaCaptureEngine()
        // runs when the lazy recorder first has to build the real one, so a plugin failure
        // surfaces there and not in create.
        return std::make_unique<LazyAudioRecorder>([] { return mediaCaptureEngine().makeAudioRecorder(); });
    };
    return factory;
});
