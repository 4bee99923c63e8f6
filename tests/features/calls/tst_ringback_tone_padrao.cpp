#include "features/calls/data/ringback_tone_padrao.h"
#include "shared/audio/looped_sound.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"

#include <QTest>

#include <memory>
#include <stdexcept>

namespace {

/// What the looped sounds of one tone did.
struct SoundRecord {
    int made = 0;
    QStringList calls;
    bool failLoad = false;
    bool failMake = false;
};

class RecordedSound final : public LoopedSound {
public:
    explicit RecordedSound(std::shared_ptr<SoundRecord> record)
        : m_record(std::move(record))
    {
    }
    void load(const QUrl& source, float volume) override
    {
        m_record->calls << QStringLiteral("load %1 %2").arg(source.toString()).arg(double(volume), 0, 'g', 3);
        if (m_record->failLoad)
            throw std::runtime_error("unreadable");
    }
    void playFromStart() override { m_record->calls << QStringLiteral("play"); }
    void stop() override { m_record->calls << QStringLiteral("stop"); }

private:
    std::shared_ptr<SoundRecord> m_record;
};

} // namespace

// The ringback tone over the media plugin's looped sound: the sound is made at the first
// preparation, loaded with the bundled tone at 0.35, played from its start, stopped, and
// made again after the tone is released.
class TestRingbackTonePadrao : public QObject {
    Q_OBJECT

    std::shared_ptr<SoundRecord> record;

    std::unique_ptr<RingbackTonePadrao> tone()
    {
        auto shared = record;
        return std::make_unique<RingbackTonePadrao>(RingbackTonePadrao::defaultSource(), [shared] {
            if (shared->failMake)
                throw std::runtime_error("no media plugin");
            ++shared->made;
            return std::unique_ptr<LoopedSound>(std::make_unique<RecordedSound>(shared));
        });
    }
    static QString loadCall() { return QStringLiteral("load qrc:/qt/qml/Kova/assets/audio/ringback_br.wav 0.35"); }

private slots:
    void init() { record = std::make_shared<SoundRecord>(); }

    void preparesOncePlaysAndStops()
    {
        auto ringback = tone();
        awaitTask(ringback->tocar()); // nothing prepared: nothing plays
        QCOMPARE(record->made, 0);
        awaitTask(ringback->carregar());
        awaitTask(ringback->carregar());
        awaitTask(ringback->tocar());
        awaitTask(ringback->parar());
        QCOMPARE(record->made, 1);
        QCOMPARE(record->calls, (QStringList{loadCall(), QStringLiteral("play"), QStringLiteral("stop")}));
    }

    // A failed preparation (the source refused, or no plugin) is tried again by the next one.
    void aFailedPreparationIsTriedAgain()
    {
        auto ringback = tone();
        record->failMake = true;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, awaitTask(ringback->carregar()));
        record->failMake = false;
        record->failLoad = true;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, awaitTask(ringback->carregar()));
        record->failLoad = false;
        awaitTask(ringback->carregar());
        QCOMPARE(record->made, 1);
        QCOMPARE(record->calls, (QStringList{loadCall(), loadCall()}));
    }

    void releasingStopsAndTheNextPreparationMakesANewSound()
    {
        auto ringback = tone();
        awaitTask(ringback->carregar());
        awaitTask(ringback->tocar());
        awaitTask(ringback->descartar());
        awaitTask(ringback->tocar()); // released: nothing plays
        awaitTask(ringback->carregar());
        QCOMPARE(record->made, 2);
        QCOMPARE(record->calls, (QStringList{loadCall(), QStringLiteral("play"), QStringLiteral("stop"), loadCall()}));
    }
};

KOVA_TEST_GUILESS_MAIN(TestRingbackTonePadrao)
#include "tst_ringback_tone_padrao.moc"
