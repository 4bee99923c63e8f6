#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QStringList>

#include <functional>

// Reads avatars off the pixels a window draws. Each picture the fake server serves is one
// solid colour that no initials disc can have, so a look at two points of an avatar tells
// the three things it can show: its picture (clipped to the circle), the initials disc (the
// name's gradient with white initials on it), or anything else (nothing, a bare gradient, a
// square picture).
//
// `watch` reads the avatars it is given after every frame the window draws, until `stop`:
// each frame is grabbed at once, before anything else runs, so what is read is what that
// frame showed.
class AvatarProbe : public QObject {
    Q_OBJECT
public:
    enum class Look { Picture, Initials, Other };

    explicit AvatarProbe(QQuickWindow* window, QObject* parent = nullptr);
    ~AvatarProbe() override;

    /// The colour of the picture served at `url` (the avatar's `imageUrl`).
    void expectPicture(const QString& url, const QColor& colour) { m_pictures.insert(url, colour); }

    /// What `avatar` shows in `frame`, a grab of its window; `why` tells what was seen when
    /// the answer is Other.
    Look read(const QImage& frame, QQuickItem* avatar, QString* why = nullptr) const;
    /// The same on a fresh grab of the window.
    Look readNow(QQuickItem* avatar, QString* why = nullptr) const;

    /// Reads, after every frame, the avatars `avatars` gives then; each avatar is named by
    /// its `name` in what is recorded.
    void watch(std::function<QList<QQuickItem*>()> avatars);
    void stop();

    /// Frames read since `watch`.
    int frames() const { return m_frames; }
    /// "frame 3, Ana Souza: <why>" for each avatar that showed neither its picture nor its
    /// initials in a frame.
    const QStringList& faults() const { return m_faults; }
    /// What each watched avatar (by name) showed, frame after frame, without repeats:
    /// "initials", "picture".
    QHash<QString, QStringList> history() const { return m_history; }

    /// The avatars under `root` (items with the avatar's `initials` and `pictureSource`),
    /// visible, and wholly inside the visible part of every clipping item above them.
    static QList<QQuickItem*> avatarsUnder(QQuickItem* root);
    /// Whether `avatar` is visible and wholly inside the window and every clipping ancestor.
    static bool wholeOnScreen(QQuickItem* avatar);

private:
    void onFrame();

    QPointer<QQuickWindow> m_window;
    QHash<QString, QColor> m_pictures;
    std::function<QList<QQuickItem*>()> m_avatars;
    QMetaObject::Connection m_connection;
    bool m_grabbing = false;
    int m_frames = 0;
    QStringList m_faults;
    QHash<QString, QStringList> m_history;
};
