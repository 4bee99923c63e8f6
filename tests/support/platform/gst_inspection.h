#pragma once

#include <QStringList>

#pragma push_macro("signals")
#undef signals
#include <gst/gst.h>
#pragma pop_macro("signals")

// What a test reads of GStreamer's elements, each under the element's own lock.
namespace GstInspection {

/// The names of `bin`'s elements, sorted.
inline QStringList elementNamesOf(GstElement* bin)
{
    QStringList names;
    GST_OBJECT_LOCK(bin);
    for (GList* child = GST_BIN_CHILDREN(bin); child; child = child->next)
        names << QString::fromUtf8(GST_OBJECT_NAME(child->data));
    GST_OBJECT_UNLOCK(bin);
    names.sort();
    return names;
}

/// Whether `element` is one of `bin`'s.
inline bool holds(GstElement* bin, GstElement* element)
{
    GST_OBJECT_LOCK(bin);
    const bool found = g_list_find(GST_BIN_CHILDREN(bin), element) != nullptr;
    GST_OBJECT_UNLOCK(bin);
    return found;
}

/// `bin`'s first element made by `factory`, with a reference for the caller; null if none.
inline GstElement* elementMadeBy(GstElement* bin, const char* factory)
{
    GstElement* found = nullptr;
    GST_OBJECT_LOCK(bin);
    for (GList* child = GST_BIN_CHILDREN(bin); child && !found; child = child->next) {
        GstElementFactory* made = gst_element_get_factory(GST_ELEMENT(child->data));
        if (made && g_strcmp0(GST_OBJECT_NAME(made), factory) == 0)
            found = GST_ELEMENT(gst_object_ref(child->data));
    }
    GST_OBJECT_UNLOCK(bin);
    return found;
}

inline GstState stateOf(GstElement* element)
{
    GST_OBJECT_LOCK(element);
    const GstState state = GST_STATE(element);
    GST_OBJECT_UNLOCK(element);
    return state;
}

/// The state `element` is being taken to, as soon as the change has begun.
inline GstState targetStateOf(GstElement* element)
{
    GST_OBJECT_LOCK(element);
    const GstState target = GST_STATE_TARGET(element);
    GST_OBJECT_UNLOCK(element);
    return target;
}

inline int sourcePadsOf(GstElement* element)
{
    GST_OBJECT_LOCK(element);
    const int pads = element->numsrcpads;
    GST_OBJECT_UNLOCK(element);
    return pads;
}

inline int sinkPadsOf(GstElement* element)
{
    GST_OBJECT_LOCK(element);
    const int pads = element->numsinkpads;
    GST_OBJECT_UNLOCK(element);
    return pads;
}

} // namespace GstInspection
