/*
 * Measures the peak level of an audio input and reports it in dBFS every 200 ms. Arriving samples
 * raise a linear peak shared by the reader and the timer; each report emits it and resets it, so a
 * level covers one interval.
 */
#include "plugins/media/audio_level_probe.h"

#include <QAudioSource>
#include <QIODevice>

#include <algorithm>
#include <cmath>

namespace {

double toDbfs(double linearPeak)
{
    // The negated test also sends NaN to silence, along with zero, whose logarithm is minus
    // infinity.
    if (!(linearPeak > 0.0))
        return AudioLevelProbe::kSilenceDbfs;
    // A peak of 0.5 gives about -6 dBFS; full scale, 1.0, gives 0, the upper limit.
    return std::max(AudioLevelProbe::kSilenceDbfs, std::min(0.0, 20.0 * std::log10(linearPeak)));
}

} // namespace

AudioLevelProbe::AudioLevelProbe(QObject* parent)
    : QObject(parent)
{
    m_timer.setInterval(200);
    connect(&m_timer, &QTimer::timeout, this, &AudioLevelProbe::report);
}

AudioLevelProbe::~AudioLevelProbe()
{
    stop();
}

void AudioLevelProbe::start(const QAudioDevice& device)
{
    stop();
    // A null device leaves the probe stopped, with no levels reported.
    if (device.isNull())
        return;
    QAudioFormat format;
    format.setSampleRate(44100);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        format = device.preferredFormat();
    m_format = format;
    m_source = std::make_unique<QAudioSource>(device, format);
    m_input = m_source->start();
    if (m_input)
        connect(m_input, &QIODevice::readyRead, this, &AudioLevelProbe::readAvailable);
    m_peak = 0.0;
    // Runs even if the source gave no input, in which case each report is silence.
    m_timer.start();
}

void AudioLevelProbe::stop()
{
    m_timer.stop();
    if (m_source) {
        m_source->stop();
        m_source.reset();
    }
    // The input belonged to the source just destroyed, so the pointer must not outlive it.
    m_input = nullptr;
    m_peak = 0.0;
}

double AudioLevelProbe::peakDbfs(QByteArrayView pcm, const QAudioFormat& format)
{
    const int bytesPerSample = format.bytesPerSample();
    if (bytesPerSample <= 0)
        return kSilenceDbfs;
    double peak = 0.0;
    // Samples of all channels count alike, and an incomplete sample at the end is skipped.
    for (qsizetype at = 0; at + bytesPerSample <= pcm.size(); at += bytesPerSample)
        peak = std::max(peak, double(std::abs(format.normalizedSampleValue(pcm.data() + at))));
    return toDbfs(peak);
}

void AudioLevelProbe::readAvailable()
{
    if (!m_input)
        return;
    const QByteArray pcm = m_input->readAll();
    const double dbfs = peakDbfs(pcm, m_format);
    // Back to linear for comparison: -20 dBFS becomes 0.1. Silence is skipped, since converting
    // its floor would leave a small non-zero peak.
    if (dbfs > kSilenceDbfs)
        m_peak = std::max(m_peak, std::pow(10.0, dbfs / 20.0));
}

void AudioLevelProbe::report()
{
    // Takes in what is already buffered, so it counts towards this interval.
    readAvailable();
    emit level(toDbfs(m_peak));
    m_peak = 0.0;
}
