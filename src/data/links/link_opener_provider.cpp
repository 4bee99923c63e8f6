/*
 * Builds the link opener over the system URL opener it watches.
 */
#include "data/links/link_opener_provider.h"

#include "platform/links/url_opener_provider.h"

const Provider<LinkOpener> linkOpenerProvider("linkOpenerProvider", [](Ref& ref) {
    return std::make_shared<LinkOpener>(ref.watch(urlOpenerProvider));
});
