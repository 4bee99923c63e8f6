#pragma once

#include <QAudioDevice>
#include <QAudioFormat>
#include <QByteArrayView>
#include <QObject>
#include <QTimer>

#include <memory>

class QAudioSource;
class QIODevice;

/// Listens to an audio input beside a recording and reports its loudest sample every
/// 200 ms, in dBFS. (The recorder itself reports no level.)
class AudioLevelProbe : public QObject {
    Q_OBJECT
public:
    /// Reported for silence, and when no sample arrived in an interval.
    static constexpr double kSilenceDbfs = -160.0;

    explicit AudioLevelProbe(QObject* parent = nullptr);
    ~AudioLevelProbe() override;

    void start(const QAudioDevice& device);
    void stop();

    /// The level of the loudest sample in `pcm` (whole frames of `format`), in dBFS:
    /// 0 for full scale, kSilenceDbfs for silence or no samples.
    static double peakDbfs(QByteArrayView pcm, const QAudioFormat& format);

signals:
    void level(double dbfs);

private:
    void readAvailable();
    void report();

    std::unique_ptr<QAudioSource> m_source;
    QIODevice* m_input = nullptr; // owned by m_source
    QAudioFormat m_format;
    QTimer m_timer;
    double m_peak = 0.0; // linear, 0 to 1, since the last report
};
