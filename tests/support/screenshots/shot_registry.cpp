/*
 * Keeps the lists of shots and galleries that registrar objects fill during static initialisation
 * and that main later walks through. Each list is a static inside a function, built on first use,
 * because the order in which different source files initialise their globals is not fixed.
 * Preparations and properties are looked up separately, by gallery name.
 */
#include "shot_registry.h"

#include "core/time/clock_provider.h"
#include "support/harness/qml_harness.h"
#include "support/platform/fake_clock.h"

namespace {

std::vector<Shot>& shotList()
{
    static std::vector<Shot> shots;
    return shots;
}

std::vector<QString>& galleryList()
{
    static std::vector<QString> galleries;
    return galleries;
}

std::vector<PreparedGallery>& preparedGalleryList()
{
    static std::vector<PreparedGallery> galleries;
    return galleries;
}

} // namespace

ShotRegistrar::ShotRegistrar(std::vector<Shot> shots)
{
    for (Shot& shot : shots)
        shotList().push_back(std::move(shot));
}

GalleryRegistrar::GalleryRegistrar(std::vector<QString> galleries)
{
    for (QString& gallery : galleries)
        galleryList().push_back(std::move(gallery));
}

const std::vector<Shot>& registeredShots()
{
    return shotList();
}

const std::vector<QString>& registeredGalleries()
{
    return galleryList();
}

PreparedGalleryRegistrar::PreparedGalleryRegistrar(PreparedGallery gallery)
{
    // The name is copied before the gallery is moved from. Being in both lists, the gallery is
    // rendered like a plain one and its preparation can still be found.
    galleryList().push_back(gallery.name);
    preparedGalleryList().push_back(std::move(gallery));
}

std::function<std::shared_ptr<void>(QmlHarness&)> galleryPreparation(const QString& name)
{
    // With duplicate names the first registration wins.
    for (const PreparedGallery& gallery : preparedGalleryList())
        if (gallery.name == name)
            return gallery.prepare;
    return {};
}

std::function<QVariantMap(const std::shared_ptr<void>&)> galleryProperties(const QString& name)
{
    for (const PreparedGallery& gallery : preparedGalleryList())
        if (gallery.name == name)
            return gallery.properties;
    return {};
}

void advanceShotClock(QmlHarness& harness, std::chrono::milliseconds by)
{
    // With any other kind of clock this does nothing.
    if (auto clock = std::dynamic_pointer_cast<FakeClock>(harness.container.read(clockProvider)))
        clock->advance(by);
}
