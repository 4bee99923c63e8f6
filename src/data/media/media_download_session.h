#pragma once

#include "data/http/cancel_token.h"

#include <memory>

/// Gives up the downloads of a session that ended. Every download runs under its token;
/// `end` cancels it (the downloads abort their requests and remove what they wrote), and
/// none starts after that.
class MediaDownloadSession {
public:
    MediaDownloadSession();

    /// The token of the downloads.
    std::shared_ptr<CancelToken> token() const { return m_token; }
    /// True once the session ended: no download starts and finished ones are not announced.
    bool ended() const { return m_ended; }
    /// Cancels the downloads running now; later calls do nothing.
    void end();

private:
    std::shared_ptr<CancelToken> m_token;
    bool m_ended = false;
};
