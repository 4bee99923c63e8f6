#pragma once

class ProviderContainer;
class WsEventRouter;

/// Makes a click on a message's desktop notification open its chat: the window comes
/// forward (restored first when minimised, then shown and focused) and the router goes to
/// "/chat/<id>". A window step that fails skips the others; the chat still opens. The
/// wiring lasts as long as the event router.
void followNotificationClicks(ProviderContainer& container, WsEventRouter& events);
