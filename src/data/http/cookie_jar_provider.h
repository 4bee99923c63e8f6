#pragma once

#include "core/providers/provider_container.h"
#include "data/http/persistent_cookie_jar.h"

#include <QCoro/QCoroTask>

#include <memory>

/// The persistent cookie jar. It has no value of its own: start-up builds the jar with
/// buildCookieJar before the first window is shown and installs it as this provider's
/// value. Reading it before then is a programming error (std::logic_error).
extern const Provider<PersistentCookieJar> cookieJarProvider;

/// Builds the jar over the "cookies" folder of the application-support folder, first
/// moving in the cookies an earlier version kept in its own data folder, and reads the
/// jar's file before answering. Uses the container's folders and clock.
QCoro::Task<std::shared_ptr<PersistentCookieJar>> buildCookieJar(ProviderContainer& container);
