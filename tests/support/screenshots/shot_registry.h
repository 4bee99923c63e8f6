#pragma once

#include "app/router/router_session_state.h"

#include <QString>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QmlHarness;

// One screen rendered by kova_screenshots: the route it opens, the session state the router
// starts in, and an optional preparation that fills the harness's container (a fake server,
// a cache with rows, overridden providers) and an optional `act` run on the loaded screen.
// What `prepare` returns is kept alive until the picture is saved.
struct Shot {
    QString name;
    QString location;
    RouterSessionState session = RouterSessionState::Authenticated;
    std::function<std::shared_ptr<void>(QmlHarness&)> prepare;
    // What a user does on the screen before the picture (types, opens a menu); optional.
    std::function<void(QmlHarness&)> act;
};

// Each area adds its shots and galleries from a file of its own:
//   const ShotRegistrar contactsShots({{"contacts", "/contacts"}});
//   const GalleryRegistrar bubbles({"BubbleGallery"});   // galleries/BubbleGallery.qml
struct ShotRegistrar {
    explicit ShotRegistrar(std::vector<Shot> shots);
};

struct GalleryRegistrar {
    explicit GalleryRegistrar(std::vector<QString> galleries);
};

// A gallery whose views need more than the default container: `prepare` fills it before the
// gallery loads, like a shot's.
//   const PreparedGalleryRegistrar composer({"ComposerGallery", prepareComposerGallery});
struct PreparedGallery {
    QString name;
    std::function<std::shared_ptr<void>(QmlHarness&)> prepare;
    // The gallery's initial properties, made from what `prepare` returned; optional.
    std::function<QVariantMap(const std::shared_ptr<void>&)> properties = {};
};

struct PreparedGalleryRegistrar {
    explicit PreparedGalleryRegistrar(PreparedGallery gallery);
};

/// Moves the container's clock on when it is a FakeClock (debounces, call durations).
void advanceShotClock(QmlHarness& harness, std::chrono::milliseconds by);

const std::vector<Shot>& registeredShots();
const std::vector<QString>& registeredGalleries();
/// The preparation registered with a gallery; empty when it has none.
std::function<std::shared_ptr<void>(QmlHarness&)> galleryPreparation(const QString& name);
/// The initial properties registered with a gallery; empty when it has none.
std::function<QVariantMap(const std::shared_ptr<void>&)> galleryProperties(const QString& name);
