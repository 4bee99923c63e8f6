#pragma once

#include <QObject>

// A bare signal that wakes a coroutine waiting for whichever of several things happens
// first (a timer, another task finishing).
class WakeSignal : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void fire() { emit fired(); }

signals:
    void fired();
};
