#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>

class Clock;
class ClockTimer;

/// The clock of the voice recording bar: starts when it is created, looks at the time every
/// 200 ms and changes its text when the whole seconds change (so at most 200 ms late).
/// Runs on the container's clock.
class RecordingStopwatch : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
public:
    static constexpr std::chrono::milliseconds kTick{200};

    explicit RecordingStopwatch(QObject* parent = nullptr);
    ~RecordingStopwatch() override;

    /// Starts on `clock` without the QML container (tests).
    void start(std::shared_ptr<Clock> clock);

    QString text() const { return formatElapsed(m_shown); }
    std::chrono::milliseconds shown() const { return m_shown; }

    /// Whole minutes modulo 60 and whole seconds modulo 60, two digits each: "01:15";
    /// an hour reads "00:00" again.
    static QString formatElapsed(std::chrono::milliseconds elapsed);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void textChanged();

private:
    void tick();

    std::shared_ptr<Clock> m_clock;
    std::unique_ptr<ClockTimer> m_timer;
    qint64 m_startedAt = 0;
    std::chrono::milliseconds m_shown{0};
};
