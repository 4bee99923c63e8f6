/*
 * Ties link previews to the session: one provider builds the API, and the keyed one turns an
 * address into a fetch that its readers follow.
 */
#include "features/link_preview/data/link_preview_providers.h"

#include "core/time/clock_provider.h"
#include "data/session/session_api_client_provider.h"

const Provider<LinkPreviewApi> linkPreviewApiProvider("linkPreviewApiProvider", [](Ref& ref) {
    return std::make_shared<LinkPreviewApi>(ref.watch(sessionApiClientProvider), ref.read(clockProvider));
});

const LeasedProviderFamily<AsyncValue<std::optional<LinkPreview>>, QString> linkPreviewProvider(
    "linkPreviewProvider", [](Ref& ref, const QString& address) {
        // Watched, so a new session's API replaces the old one here too.
        std::shared_ptr<LinkPreviewApi> api = ref.watch(linkPreviewApiProvider);
        return std::make_shared<AsyncValue<std::optional<LinkPreview>>>(api->fetch(address));
    });
