/*
 * Supplies the known folders as StandardKnownFolders, built without any other provider.
 */
#include "platform/storage/known_folders_provider.h"

const Provider<KnownFolders> knownFoldersProvider("knownFoldersProvider",
                                                  [](Ref&) { return std::make_shared<StandardKnownFolders>(); });
