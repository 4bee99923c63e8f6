/*
 * Gives QML the same breakpoint as C++ through a singleton. The width is constant, so bindings on
 * it need no change signal.
 */
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

/// The layout breakpoint for QML: `Breakpoints.isDesktop(Window.width)`.
class LayoutBreakpoints : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Breakpoints)
    QML_SINGLETON
    Q_PROPERTY(qreal desktopMinWidth READ desktopMinWidth CONSTANT)
public:
    using QObject::QObject;
    qreal desktopMinWidth() const;
    Q_INVOKABLE bool isDesktop(qreal logicalWidth) const;
};
