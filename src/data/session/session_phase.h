#pragma once

/// Where the user's session stands, as the data that belongs to one user needs to know it.
enum class SessionPhase {
    /// Before the saved session has been restored.
    Unknown,
    /// Nobody is signed in.
    Anonymous,
    /// A user is signed in.
    Authenticated,
    /// The server ended the session (a 401 reply).
    Expired,
};
