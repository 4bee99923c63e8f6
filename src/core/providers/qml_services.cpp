/*
 * Keeps the container pointer in a dynamic property of the QML engine, so the engine itself
 * carries it and no global is needed.
 */
#include "core/providers/qml_services.h"

#include "core/providers/provider_container.h"

#include <QPointer>
#include <QQmlEngine>

namespace {

constexpr const char* kContainerProperty = "_kova_provider_container";

} // namespace

void QmlServices::attach(QQmlEngine* engine, ProviderContainer* container)
{
    if (engine)
        engine->setProperty(kContainerProperty, QVariant::fromValue<QObject*>(container));
}

ProviderContainer* QmlServices::container(const QObject* qmlObject)
{
    return qmlObject ? container(qmlEngine(qmlObject)) : nullptr;
}

ProviderContainer* QmlServices::container(const QQmlEngine* engine)
{
    if (!engine)
        return nullptr;
    // A property that was never set reads as a null QObject pointer, and the cast passes null on.
    return qobject_cast<ProviderContainer*>(engine->property(kContainerProperty).value<QObject*>());
}
