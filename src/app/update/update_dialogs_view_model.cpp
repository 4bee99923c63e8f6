/*
 * Presents an UpdateFlow to QML. The getters read the flow at each call and keep no copy, so its
 * one changed signal, passed on, refreshes every property. The invokable methods hand the user's
 * choices to the flow, and without a flow they do nothing while the getters give empty values,
 * false or -1. A flow is attached when set and detached when replaced or when this object is
 * destroyed.
 */
#include "app/update/update_dialogs_view_model.h"

#include "app/update/update_flow_provider.h"
#include "core/providers/qml_services.h"

UpdateDialogsViewModel::UpdateDialogsViewModel(QObject* parent)
    : QObject(parent)
{
}

UpdateDialogsViewModel::~UpdateDialogsViewModel()
{
    // The flow is shared and can outlive this object, so it must be told that its host is gone.
    if (m_flow)
        m_flow->detachHost();
}

void UpdateDialogsViewModel::componentComplete()
{
    // A flow set before QML finishes the component is kept.
    if (m_flow)
        return;
    ProviderContainer* container = QmlServices::container(this);
    if (!container)
        return;
    try {
        setFlow(container->read(updateFlowProvider));
    } catch (const std::exception&) {
        // A container without the updater: no dialogs.
    }
}

void UpdateDialogsViewModel::setFlow(std::shared_ptr<UpdateFlow> flow)
{
    if (m_flow) {
        // Disconnected before detaching, so nothing the old flow signals while it detaches is
        // passed on. Setting the same flow again still leaves one connection.
        disconnect(m_flow.get(), nullptr, this, nullptr);
        m_flow->detachHost();
    }
    m_flow = std::move(flow);
    if (m_flow) {
        // Connected before attaching, so a change signalled during attachHost is not missed.
        connect(m_flow.get(), &UpdateFlow::changed, this, &UpdateDialogsViewModel::changed);
        m_flow->attachHost();
    }
    emit changed();
}

QString UpdateDialogsViewModel::view() const
{
    return m_flow ? m_flow->dialogView() : QString();
}

QString UpdateDialogsViewModel::version() const
{
    // The manifest can be absent even with a flow, so it is tested before its version is read.
    return m_flow && m_flow->dialogManifest() ? m_flow->dialogManifest()->version : QString();
}

QString UpdateDialogsViewModel::error() const
{
    return m_flow ? m_flow->dialogError() : QString();
}

double UpdateDialogsViewModel::fraction() const
{
    // -1 also stands for having no flow; a download a quarter done gives 0.25.
    return m_flow ? m_flow->dialogState().fraction().value_or(-1) : -1;
}

QString UpdateDialogsViewModel::progressLine() const
{
    return m_flow ? UpdateFlow::progressLine(m_flow->dialogState()) : QString();
}

bool UpdateDialogsViewModel::canInstall() const
{
    // Needs a file path from the download, and turns false while an install runs, so the button
    // cannot start a second one.
    return m_flow && m_flow->dialogState().filePath.has_value() && !m_flow->installing();
}

QString UpdateDialogsViewModel::notice() const
{
    if (!m_flow)
        return QString();
    switch (m_flow->notice()) {
    case UpdateFlow::Notice::CheckFailed:
        return QStringLiteral("checkFailed");
    case UpdateFlow::Notice::UpToDate:
        return QStringLiteral("upToDate");
    case UpdateFlow::Notice::None:
        // No notice gives the same empty text as no flow.
        break;
    }
    return QString();
}

QString UpdateDialogsViewModel::noticeText() const
{
    return m_flow ? m_flow->noticeText() : QString();
}

void UpdateDialogsViewModel::startDownload()
{
    if (m_flow)
        m_flow->startDownload();
}

void UpdateDialogsViewModel::cancelDownload()
{
    if (m_flow)
        m_flow->cancelDownload();
}

void UpdateDialogsViewModel::close()
{
    if (m_flow)
        m_flow->closeDialog();
}

void UpdateDialogsViewModel::acknowledgeError()
{
    if (m_flow)
        m_flow->acknowledgeError();
}

void UpdateDialogsViewModel::install()
{
    if (m_flow)
        m_flow->install(); // handles every failure itself
}

void UpdateDialogsViewModel::closeNotice()
{
    if (m_flow)
        m_flow->closeNotice();
}
