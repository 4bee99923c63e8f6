#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class ActiveCallViewModel;


/// Feeds one video view of the call screen: the stream named by `source` ("local",
/// "remote" or "peer:<user name>") of the screen's view-model, shown in `videoSink` (a
/// VideoOutput's sink or a VideoPicture's). The view follows a replaced stream; it lets
/// go when it goes.
class CallVideoFeed : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ActiveCallViewModel* viewModel READ viewModel WRITE setViewModel NOTIFY changed)
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY changed)
    Q_PROPERTY(QObject* videoSink READ videoSink WRITE setVideoSink NOTIFY changed)

public:
    using QObject::QObject;
    ~CallVideoFeed() override;

    ActiveCallViewModel* viewModel() const { return m_viewModel; }
    void setViewModel(ActiveCallViewModel* viewModel);
    QString source() const { return m_source; }
    void setSource(const QString& source);
    QObject* videoSink() const { return m_sink; }
    void setVideoSink(QObject* sink);

signals:
    void changed();

private:
    void detach();
    void attach();

    QPointer<ActiveCallViewModel> m_viewModel;
    QString m_source;
    QPointer<QObject> m_sink;
};
