#pragma once

#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "features/profile/data/peer_profile_api.h"
#include "features/profile/data/peer_profile_repository.h"
#include "features/profile/data/profile_api.h"
#include "features/profile/data/profile_repository.h"
#include "features/profile/data/shared_media_api.h"

#include <QString>

// Profiles belong to one signed-in session: the repository (with its kept copy) and every
// profile value below are built again after each change of session, so the next user's
// screens load afresh.

/// "/api/profile.php" over the session's HTTP client (rebuilt with each session).
extern const Provider<ProfileApi> profileApiProvider;

/// The signed-in user's profile and its changes; one per session.
extern const Provider<ProfileRepository> profileRepositoryProvider;

/// The signed-in user's profile, from ProfileRepository::loadMine. A failure is the error
/// "Bad state: <message>". Screens invalidate it to show the repository's current copy.
extern const Provider<AsyncValue<Profile>> myProfileProvider;

extern const Provider<PeerProfileApi> peerProfileApiProvider;
extern const Provider<PeerProfileRepository> peerProfileRepositoryProvider;

/// Another user's profile by user name, read once per session; a failure is the error
/// "Bad state: <message>".
extern const ProviderFamily<AsyncValue<Profile>, QString> peerProfileProvider;

/// "/api/conversation_attachments.php" over the session's HTTP client.
extern const Provider<SharedMediaApi> sharedMediaApiProvider;

/// The text of a failed profile value: "Bad state: <message>".
QString profileStateError(const QString& message);
