#pragma once

#include "features/link_preview/domain/link_preview.h"

#include <QVariantMap>

/// What the preview card draws, as QML reads it: "url", "siteName", "title",
/// "description" (each "" when absent), "imageUrl" (the image's address on the server at
/// `baseUrl`, "" without an image) and "hasContent".
QVariantMap linkPreviewCardData(const LinkPreview& preview, const QString& baseUrl);
