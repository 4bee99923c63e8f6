#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

class ProviderContainer;
class TimelineModel;

/// The gallery a tapped picture opens: every picture message of the loaded history,
/// oldest first, with their captions, at the tapped one (rows whose parsed message the
/// history no longer keeps are read again from the cache); a picture that is no picture
/// message (an image sent as a file) opens alone.
class ChatPictureGallery : public QObject {
    Q_OBJECT
public:
    explicit ChatPictureGallery(const TimelineModel& timeline, QObject* parent = nullptr);

    void attach(ProviderContainer* container) { m_container = container; }
    /// `messageKey` is the tapped picture's history key.
    void open(const QString& messageKey, const QString& url, const QString& caption);

signals:
    void imagesRequested(const QStringList& urls, int index, const QStringList& captions);

private:
    QCoro::Task<> run(QString messageKey, QString url, QString caption);

    const TimelineModel& m_timeline;
    QPointer<ProviderContainer> m_container;
};
