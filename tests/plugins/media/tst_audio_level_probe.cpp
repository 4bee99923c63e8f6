#include "plugins/media/audio_level_probe.h"
#include "support/harness/test_main.h"

#include <QTest>

#include <cstring>

namespace {

template <typename T>
QByteArray pcm(std::initializer_list<T> samples)
{
    QByteArray out(int(samples.size() * sizeof(T)), '\0');
    std::memcpy(out.data(), samples.begin(), size_t(out.size()));
    return out;
}

QAudioFormat formatOf(QAudioFormat::SampleFormat sampleFormat, int channels = 1)
{
    QAudioFormat format;
    format.setSampleRate(44100);
    format.setChannelCount(channels);
    format.setSampleFormat(sampleFormat);
    return format;
}

} // namespace

class TestAudioLevelProbe : public QObject {
    Q_OBJECT
private slots:
    void peakDbfs_data()
    {
        QTest::addColumn<QByteArray>("samples");
        QTest::addColumn<QAudioFormat>("format");
        QTest::addColumn<double>("dbfs");

        const auto int16 = formatOf(QAudioFormat::Int16);
        const auto float32 = formatOf(QAudioFormat::Float);
        QTest::newRow("nothing") << QByteArray() << int16 << AudioLevelProbe::kSilenceDbfs;
        QTest::newRow("silence") << pcm<qint16>({0, 0, 0}) << int16 << AudioLevelProbe::kSilenceDbfs;
        QTest::newRow("full scale") << pcm<qint16>({0, 32767, 12}) << int16 << 0.0;
        QTest::newRow("negative full scale is clipped to 0") << pcm<qint16>({-32768}) << int16 << 0.0;
        QTest::newRow("half scale, negative") << pcm<qint16>({100, -16384}) << int16 << -6.0206;
        QTest::newRow("a tenth") << pcm<qint16>({3277}) << int16 << -20.0;
        QTest::newRow("float half") << pcm<float>({0.25f, -0.5f}) << float32 << -6.0206;
        QTest::newRow("stereo, loudest channel") << pcm<qint16>({1000, 16384}) << formatOf(QAudioFormat::Int16, 2)
                                                 << -6.0206;
        QTest::newRow("half a sample is ignored") << pcm<qint16>({3277}).append('\x7f') << int16 << -20.0;
    }
    void peakDbfs()
    {
        QFETCH(QByteArray, samples);
        QFETCH(QAudioFormat, format);
        QFETCH(double, dbfs);
        QVERIFY2(std::abs(AudioLevelProbe::peakDbfs(samples, format) - dbfs) < 0.01,
                 qPrintable(QString::number(AudioLevelProbe::peakDbfs(samples, format))));
    }
};

KOVA_TEST_GUILESS_MAIN(TestAudioLevelProbe)
#include "tst_audio_level_probe.moc"
