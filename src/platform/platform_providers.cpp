/*
 * Supplies the known folders from Qt's standard locations, through StandardKnownFolders.
 */
#include "platform/platform_providers.h"

const Provider<KnownFolders> knownFoldersProvider("knownFoldersProvider",
                                                  [](Ref&) { return std::make_shared<StandardKnownFolders>(); });
