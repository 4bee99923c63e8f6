#pragma once

#include "shared/audio/looped_sound.h"

#include <memory>

class QAudioOutput;
class QMediaPlayer;

/// LoopedSound over Qt Multimedia's QMediaPlayer on the default audio output.
class QtLoopedSound final : public LoopedSound {
public:
    QtLoopedSound();
    ~QtLoopedSound() override;

    void load(const QUrl& source, float volume) override;
    void playFromStart() override;
    void stop() override;

private:
    std::unique_ptr<QMediaPlayer> m_player;
    std::unique_ptr<QAudioOutput> m_output;
};
