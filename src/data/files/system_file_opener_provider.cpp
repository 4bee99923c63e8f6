#include "data/files/system_file_opener_provider.h"

#include "platform/links/url_opener_provider.h"

const Provider<SystemFileOpener> systemFileOpenerProvider("systemFileOpenerProvider", [](Ref& ref) {
    return std::make_shared<SystemFileOpener>(ref.watch(urlOpenerProvider));
});
