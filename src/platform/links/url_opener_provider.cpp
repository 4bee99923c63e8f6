/*
 * Supplies the opener backed by the desktop's handlers; it needs no other provider.
 */
#include "platform/links/url_opener_provider.h"

#include "platform/links/desktop_url_opener.h"

const Provider<UrlOpener> urlOpenerProvider("urlOpenerProvider",
                                            [](Ref&) { return std::make_shared<DesktopUrlOpener>(); });
