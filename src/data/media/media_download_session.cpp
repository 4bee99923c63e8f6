/*
 * Marks a download session as ended and cancels the token its downloads share.
 */
#include "data/media/media_download_session.h"

MediaDownloadSession::MediaDownloadSession()
    : m_token(std::make_shared<CancelToken>())
{
}

void MediaDownloadSession::end()
{
    m_ended = true;
    m_token->cancel();
}
