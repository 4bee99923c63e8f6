/*
 * Keeps a sink attached to a named stream of the view-model whenever view-model, source and sink
 * are all set. Each setter detaches with the old values, stores the new one and attaches again, so
 * the properties may arrive in any order.
 */
#include "screens/calls/call_video_feed.h"

#include "screens/calls/active_call_view_model.h"

CallVideoFeed::~CallVideoFeed()
{
    detach();
}

void CallVideoFeed::detach()
{
    // The guarded pointers turn null when their objects are destroyed, which makes this a no-op.
    if (m_viewModel && m_sink && !m_source.isEmpty())
        m_viewModel->detachVideo(m_source, m_sink);
}

void CallVideoFeed::attach()
{
    if (m_viewModel && m_sink && !m_source.isEmpty())
        m_viewModel->attachVideo(m_source, m_sink);
}

void CallVideoFeed::setViewModel(ActiveCallViewModel* viewModel)
{
    if (viewModel == m_viewModel)
        return;
    detach();
    m_viewModel = viewModel;
    attach();
    emit changed();
}

void CallVideoFeed::setSource(const QString& source)
{
    if (source == m_source)
        return;
    detach(); // blanks the sink
    m_source = source;
    attach();
    emit changed();
}

void CallVideoFeed::setVideoSink(QObject* sink)
{
    if (sink == m_sink)
        return;
    detach();
    m_sink = sink;
    attach();
    emit changed();
}
