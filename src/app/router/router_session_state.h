#pragma once

// The session as the router needs to see it. The session controller's richer state maps
// onto these four values one to one (the signed-in user itself does not matter here);
// whoever wires the two feeds every change to `Router::setSessionState`, or hands the
// controller's change signal to `Router::listenToSession`.
enum class RouterSessionState {
    Unknown,       // the saved session is still being restored
    Anonymous,     // nobody is signed in
    Authenticated, // a user is signed in
    Expired,       // the server refused the session (HTTP 401)
};
