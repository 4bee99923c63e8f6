/*
 * Any read that reaches this default throws, so an override must supply the window first.
 */
#include "platform/window/window_controller_provider.h"

const Provider<WindowController> windowControllerProvider(
    QStringLiteral("windowControllerProvider"),
    [](Ref&) -> std::shared_ptr<WindowController> { throw ProviderError("no application window"); });
