/*
 * Keeps the newest picture and signals each one set, except when blanking an already blank view.
 */
#include "platform/webrtc/rtc_picture_sink.h"

void RtcPictureSink::setPicture(const QImage& picture)
{
    if (picture.isNull() && m_picture.isNull())
        return;
    m_picture = picture;
    emit pictureChanged();
}
