/*
 * Turns webrtcbin's promise-style actions into QFutures that a coroutine can await. Each call puts
 * a QPromise into a heap context, hands it to a GstPromise as callback data and emits the action.
 * GStreamer runs the callback when the answer is there, on a thread of its choosing; the callback
 * fills in a result or an exception and finishes the QPromise. Input that cannot be used comes
 * back as a future that has already failed, so callers see every failure in one place, the wait.
 */
#include "plugins/webrtc/gst_sdp_exchange.h"

#include "plugins/webrtc/gst_includes.h"

#include <QPromise>

#include <memory>
#include <stdexcept>

namespace {

// The field names both the entry to read from the reply and the type of the resulting description,
// for example offer. Applying a description has no use for it and leaves it empty.
template <typename T>
struct GstPromiseContext {
    std::shared_ptr<QPromise<T>> promise;
    QString field;
};

// Given to the GstPromise as its destroy function, so the context lives exactly as long as the
// promise needs it.
template <typename T>
void gstFreePromiseContext(gpointer data)
{
    delete static_cast<GstPromiseContext<T>*>(data);
}

void gstOnDescription(GstPromise* promise, gpointer data)
{
    auto* context = static_cast<GstPromiseContext<RtcSessionDescription>*>(data);
    const GstStructure* reply = gst_promise_get_reply(promise);
    GstWebRTCSessionDescription* description = nullptr;
    // There may be no reply at all, for instance when the promise was interrupted; the description
    // then stays null and the future fails.
    if (reply && gst_structure_has_field(reply, context->field.toUtf8().constData()))
        gst_structure_get(reply, context->field.toUtf8().constData(), GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description,
                          nullptr);
    if (description) {
        gchar* text = gst_sdp_message_as_text(description->sdp);
        context->promise->addResult(RtcSessionDescription{context->field, QString::fromUtf8(text)});
        g_free(text);
        // Reading from the structure made a copy, which belongs to this function, as does the
        // text.
        gst_webrtc_session_description_free(description);
    } else {
        context->promise->setException(std::make_exception_ptr(std::runtime_error("webrtcbin gave no description")));
    }
    context->promise->finish();
    // Drops the reference made in describe. The context may be freed with it, so this must stay
    // the last step.
    gst_promise_unref(promise);
}

void gstOnApplied(GstPromise* promise, gpointer data)
{
    auto* context = static_cast<GstPromiseContext<bool>*>(data);
    const GstStructure* reply = gst_promise_get_reply(promise);
    GError* error = nullptr;
    // Only an error field means failure: no reply, or a reply without that field, counts as
    // applied.
    if (reply && gst_structure_has_field(reply, "error"))
        gst_structure_get(reply, "error", G_TYPE_ERROR, &error, nullptr);
    if (error) {
        context->promise->setException(std::make_exception_ptr(std::runtime_error(error->message)));
        g_error_free(error);
    } else {
        context->promise->addResult(true);
    }
    context->promise->finish();
    gst_promise_unref(promise);
}

} // namespace

template <typename T>
QFuture<T> GstSdpExchange::failed(const char* why)
{
    QPromise<T> promise;
    promise.start();
    // The future shares the promise's state, so it stays valid after the local promise is gone.
    QFuture<T> future = promise.future();
    promise.setException(std::make_exception_ptr(std::runtime_error(why)));
    promise.finish();
    return future;
}

// The template's body is visible in this source file only; this instantiation lets other files
// link to the bool form.
template QFuture<bool> GstSdpExchange::failed<bool>(const char*);

QFuture<RtcSessionDescription> GstSdpExchange::describe(GstElement* webrtc, const char* action, const QString& type)
{
    auto promise = std::make_shared<QPromise<RtcSessionDescription>>();
    promise->start();
    // Taken before the action is emitted, since the callback may finish the promise at any moment
    // from then on.
    QFuture<RtcSessionDescription> future = promise->future();
    GstPromise* gstPromise = gst_promise_new_with_change_func(
        gstOnDescription, new GstPromiseContext<RtcSessionDescription>{promise, type},
        gstFreePromiseContext<RtcSessionDescription>);
    g_signal_emit_by_name(webrtc, action, nullptr, gstPromise);
    return future;
}

QFuture<bool> GstSdpExchange::apply(GstElement* webrtc, const char* action, const RtcSessionDescription& description)
{
    // The type is matched by its exact text. Any other, such as rollback, fails here and never
    // reaches webrtcbin.
    GstWebRTCSDPType type = GST_WEBRTC_SDP_TYPE_OFFER;
    if (description.type == u"answer")
        type = GST_WEBRTC_SDP_TYPE_ANSWER;
    else if (description.type == u"pranswer")
        type = GST_WEBRTC_SDP_TYPE_PRANSWER;
    else if (description.type != u"offer")
        return failed<bool>("unusable session description");
    GstSDPMessage* sdp = nullptr;
    gst_sdp_message_new(&sdp);
    const QByteArray text = description.sdp.toUtf8();
    if (!sdp
        || gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(text.constData()), guint(text.size()), sdp)
               != GST_SDP_OK) {
        if (sdp)
            gst_sdp_message_free(sdp);
        return failed<bool>("unusable session description");
    }
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> future = promise->future();
    // Takes over the parsed message, so from here on freeing the description frees both.
    GstWebRTCSessionDescription* webrtcDescription = gst_webrtc_session_description_new(type, sdp);
    GstPromise* gstPromise =
        gst_promise_new_with_change_func(gstOnApplied, new GstPromiseContext<bool>{promise, QString()},
                                         gstFreePromiseContext<bool>);
    g_signal_emit_by_name(webrtc, action, webrtcDescription, gstPromise);
    // The signal does not take the description over, so it is freed here while the answer may
    // still be pending.
    gst_webrtc_session_description_free(webrtcDescription);
    return future;
}
