/*
 * Moves a pretend recording through start, stop, cancel and an outside stop, with `recording` and
 * `path` as the state they share. The counters rise before a scripted failure is thrown, so failed
 * attempts are counted too.
 */
#include "support/platform/fake_audio_recorder.h"

#include <QFile>

#include <stdexcept>

QCoro::Task<MicrophoneAccess> FakeAudioRecorder::microphoneAccess()
{
    co_return access;
}

QCoro::Task<> FakeAudioRecorder::start(AudioRecordConfig startConfig, QString startPath)
{
    ++starts;
    if (failStart)
        throw std::runtime_error("recorder failed to start");
    config = startConfig;
    path = startPath;
    recording = true;
    emit stateChanged(AudioRecorderState::recording);
    co_return;
}

QCoro::Task<std::optional<QString>> FakeAudioRecorder::stop()
{
    ++stops;
    // Only a running recording writes its file, so a second stop leaves the file as it was.
    if (recording && recordedBytes) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(*recordedBytes);
    }
    const bool wasRecording = recording;
    recording = false;
    if (wasRecording)
        emit stateChanged(AudioRecorderState::stopped);
    // An outer value holding an empty inner one reports no path at all. With the outer one unset,
    // the last started path is reported, even on a repeated stop.
    std::optional<QString> reported;
    if (reportedPath)
        reported = *reportedPath;
    else if (!path.isEmpty())
        reported = path;
    co_return reported;
}

QCoro::Task<> FakeAudioRecorder::cancel()
{
    ++cancels;
    if (failCancel)
        throw std::runtime_error("recorder failed to cancel");
    // A failed cancel never gets here, so the recording goes on.
    const bool wasRecording = recording;
    recording = false;
    if (wasRecording)
        emit stateChanged(AudioRecorderState::stopped);
    co_return;
}

void FakeAudioRecorder::stopBySystem()
{
    if (recording && recordedBytes) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(*recordedBytes);
    }
    recording = false;
    // Unlike `stop`, this signals even when nothing was being recorded.
    emit stateChanged(AudioRecorderState::stopped);
}
