#pragma once

#include "features/chat/data/clipboard_paste_service.h"
#include "features/chat/data/media_upload_service.h"

#include <memory>

class ProviderContainer;

// The composition of an open conversation's media services, for the view-model that owns
// them: the services take their collaborators through their constructors, and only these
// functions read them from the container.

/// A service over the container's recorder factory (a recorder of its own), pickers, clock
/// and folders.
std::unique_ptr<MediaUploadService> createMediaUploadService(ProviderContainer& container);

/// A service over the container's clipboard and clock, writing to the temporary folder.
std::unique_ptr<ClipboardPasteService> createClipboardPasteService(ProviderContainer& container);
