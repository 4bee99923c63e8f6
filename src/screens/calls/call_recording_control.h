#pragma once

#include "features/calls/domain/call.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class CallsRepository;
class MessagesRepository;

/// The recording control of the call screen: the call's recording mark, shown at once and
/// kept by the calls repository, and a message telling each other participant the call was
/// opened with that recording started or ended.
class CallRecordingControl : public QObject {
    Q_OBJECT
public:
    /// The messages engine, looked up when a notice goes out (may throw when there is none:
    /// the mark changes all the same).
    using Messages = std::function<std::shared_ptr<MessagesRepository>()>;

    CallRecordingControl(std::shared_ptr<CallsRepository> calls, Messages messages, Call call, QString me,
                         QObject* parent = nullptr);

    bool isRecording() const { return m_recording; }
    void toggle();

signals:
    void changed();

private:
    std::shared_ptr<CallsRepository> m_calls;
    Messages m_messages;
    Call m_call;
    QString m_me;
    bool m_recording = false;
};
