#pragma once

#include "data/http/cancel_token.h"

#include <memory>

/// Gives up the downloads of a session that ended. Each download runs under the token
/// current when it starts; `end` cancels that token (the downloads abort their requests
/// and remove what they wrote) and puts a new one in its place for the downloads asked
/// for later.
class MediaDownloadSession {
public:
    MediaDownloadSession();

    /// The token of the downloads starting now.
    std::shared_ptr<CancelToken> token() const { return m_token; }
    /// True once a session ended: finished downloads are no longer announced.
    bool ended() const { return m_ended; }
    /// Cancels the downloads running now.
    void end();

private:
    std::shared_ptr<CancelToken> m_token;
    bool m_ended = false;
};
