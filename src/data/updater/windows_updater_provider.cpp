#include "data/updater/windows_updater_provider.h"

#include "core/version/app_version_provider.h"
#include "data/http/server_base_url.h"
#include "data/updater/network_manifest_fetch.h"

const Provider<WindowsUpdater> windowsUpdaterProvider("windowsUpdaterProvider", [](Ref&) {
    auto network = std::make_shared<QNetworkAccessManager>();
    auto manifest = std::make_shared<ManifestClient>(serverBaseUrl().toString(), networkManifestFetch(network),
                                                     [] { return appVersionText(); });
    return std::make_shared<WindowsUpdater>(manifest);
});
