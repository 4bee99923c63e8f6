#pragma once

#include <QObject>

/// The application's top-level window as start-up, the tray and incoming calls drive it.
/// With prevent-close on, the window's close button does not close the window: it
/// raises `closeRequested` instead.
class WindowController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void focus() = 0;
    virtual void restore() = 0;
    virtual void minimize() = 0;
    virtual bool isMinimized() const = 0;
    virtual bool isVisible() const = 0;
    virtual void setPreventClose(bool prevent) = 0;
    virtual bool isPreventClose() const = 0;
    /// Closes the window for good; the program then ends.
    virtual void destroy() = 0;

signals:
    void closeRequested();
};
