#pragma once

#include <QString>

class ProviderContainer;
class QObject;
class QQmlEngine;

/// How QML-created objects (view-models) reach the provider container: start-up, or a
/// test, attaches the container to the QML engine before loading any QML, and a
/// view-model asks for it once it is complete.
class QmlServices {
public:
    /// Makes `container` the one of `engine`. The container must outlive the engine's objects.
    static void attach(QQmlEngine* engine, ProviderContainer* container);

    /// The container attached to the engine that created `qmlObject`, or null when the
    /// object was not created by QML or no container was attached.
    static ProviderContainer* container(const QObject* qmlObject);
    static ProviderContainer* container(const QQmlEngine* engine);
};
