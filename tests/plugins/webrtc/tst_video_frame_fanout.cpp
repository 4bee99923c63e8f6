#include "platform/webrtc/rtc_picture_sink.h"
#include "plugins/webrtc/video_frame_fanout.h"
#include "support/harness/test_main.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <cstring>
#include <memory>

namespace {

/// A plain frame of one colour, `width` wide (the width tells frames apart).
QVideoFrame fanoutFrame(int width, QRgb colour = qRgb(40, 160, 40))
{
    QVideoFrame frame(QVideoFrameFormat(QSize(width, 8), QVideoFrameFormat::Format_RGBA8888));
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    QImage picture(width, 8, QImage::Format_RGBA8888);
    picture.fill(colour);
    for (int row = 0; row < picture.height(); ++row)
        memcpy(frame.bits(0) + row * frame.bytesPerLine(0), picture.constScanLine(row), size_t(picture.bytesPerLine()));
    frame.unmap();
    return frame;
}

} // namespace

// A stream's frames on their way to the views: both kinds of sink are fed on their own
// thread, only the newest waiting frame is shown, a late view starts from the last frame,
// and a view let go goes blank.
class TestVideoFrameFanout : public QObject {
    Q_OBJECT

private slots:
    void feedsBothKindsOfSinkFromAnotherThread()
    {
        auto fanout = std::make_shared<VideoFrameFanout>();
        QVideoSink video;
        RtcPictureSink picture;
        QSignalSpy videoFrames(&video, &QVideoSink::videoFrameChanged);
        QSignalSpy pictures(&picture, &RtcPictureSink::pictureChanged);
        fanout->attach(&video);
        fanout->attach(&picture);
        fanout->attach(&video); // once is enough
        QVERIFY(fanout->hasSinks());

        std::unique_ptr<QThread> producer(QThread::create([fanout] {
            for (int width = 2; width <= 20; width += 2)
                fanout->deliver(fanoutFrame(width));
        }));
        producer->start();
        QVERIFY(producer->wait(30000));
        // Ten frames were delivered while the UI thread waited: each view shows only the last.
        QTRY_COMPARE(video.videoFrame().width(), 20);
        QTRY_COMPARE(picture.picture().width(), 20);
        QCOMPARE(picture.picture().height(), 8);
        QCOMPARE(videoFrames.count(), 1);
        QCOMPARE(pictures.count(), 1);
    }

    void lateViewStartsFromTheLastFrameAndALetGoViewBlanks()
    {
        auto fanout = std::make_shared<VideoFrameFanout>();
        fanout->deliver(fanoutFrame(6)); // nobody watches yet
        RtcPictureSink late;
        fanout->attach(&late);
        QCOMPARE(late.picture().width(), 6);

        QVideoSink video;
        fanout->attach(&video);
        QCOMPARE(video.videoFrame().width(), 6);

        fanout->detach(&video);
        QVERIFY(!video.videoFrame().isValid());
        fanout->detach(&late);
        QVERIFY(late.picture().isNull());
        QVERIFY(!fanout->hasSinks());

        // A view that was never fed keeps its picture.
        QVideoSink other;
        other.setVideoFrame(fanoutFrame(4));
        fanout->detach(&other);
        QCOMPARE(other.videoFrame().width(), 4);
    }

    void aDestroyedViewIsSkipped()
    {
        auto fanout = std::make_shared<VideoFrameFanout>();
        auto gone = std::make_unique<QVideoSink>();
        QVideoSink stays;
        fanout->attach(gone.get());
        fanout->attach(&stays);
        fanout->deliver(fanoutFrame(8));
        gone.reset(); // before its queued frame arrives
        QTRY_COMPARE(stays.videoFrame().width(), 8);
    }
};

KOVA_TEST_MAIN(TestVideoFrameFanout)
#include "tst_video_frame_fanout.moc"
