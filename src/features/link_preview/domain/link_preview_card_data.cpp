/*
 * Flattens a preview into one map for the card, with an empty string for each absent text, so QML
 * finds the same six keys whatever the preview holds.
 */
#include "features/link_preview/domain/link_preview_card_data.h"

// The key is "siteName" here, but "site_name" in the JSON form.
QVariantMap linkPreviewCardData(const LinkPreview& preview, const QString& baseUrl)
{
    return {
        {QStringLiteral("url"), preview.url},
        {QStringLiteral("siteName"), preview.siteName.value_or(QString())},
        {QStringLiteral("title"), preview.title.value_or(QString())},
        {QStringLiteral("description"), preview.description.value_or(QString())},
        {QStringLiteral("imageUrl"), preview.urlDaImagem(baseUrl).value_or(QString())},
        {QStringLiteral("hasContent"), preview.hasContent()},
    };
}
