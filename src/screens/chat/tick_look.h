#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// The delivery label's word, colour and weight for QML, by status name ("delivered"):
/// `TickLook.label(status)`. An unknown name gives an empty word.
class TickLook : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static QString label(const QString& status);
    Q_INVOKABLE static QColor colour(const QString& status, const QColor& foreground, const QColor& error);
    /// 700 or 600, as `Font.Bold` and `Font.DemiBold`.
    Q_INVOKABLE static int weight(const QString& status);
};
