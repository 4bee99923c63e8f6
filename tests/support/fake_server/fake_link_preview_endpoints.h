#pragma once

#include <QJsonObject>
#include <QString>

class FakeChatServer;
struct FakeServerState;

// "/api/link_preview.php?url=<address>" (GET): the reply stored for the address in
// FakeServerState::linkPreviews, served as it is; an address without one reads as a page
// the server could not preview ({"success": true, "available": 0}).
// "/api/serve_link_preview.php?h=<key>" (GET): the preview picture stored under the key
// in FakeServerState::linkPreviewImages; 404 without one.
void installFakeLinkPreviewEndpoints(FakeChatServer& server);

// The preview the server attaches to a text message sent with "link_preview_url": the
// stored page's "url", "title", "description", "site_name" and "image" when the server
// could preview the address, else only {"url": address}.
QJsonObject fakeAttachedLinkPreview(const FakeServerState& state, const QString& address);
