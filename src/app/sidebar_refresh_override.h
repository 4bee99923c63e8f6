#pragma once

class ProviderContainer;

/// Makes a screen's sidebar refresh (`sidebarRefreshProvider`) fetch the signed-in user's
/// sidebar; with nobody signed in it does nothing.
void installSidebarRefresh(ProviderContainer& container);
