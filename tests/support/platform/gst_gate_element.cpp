/*
 * Provides two GStreamer elements that hold a pipeline at a chosen moment, and the gate they wait
 * at. The gate is one static state for the whole process, so a single `shut` holds every thread
 * that reaches `pass`. A test calls `registerOnce` and `shut`, lets another thread build or stop
 * the pipeline, checks `holding`, and then calls `open`. Waiting blocks the calling thread, so the
 * opening must come from a different one.
 */
#include "support/platform/gst_gate_element.h"

#include <condition_variable>
#include <mutex>

#pragma push_macro("signals")
#undef signals
#include <gst/gst.h>
#pragma pop_macro("signals")

namespace {

// `lock` guards both `shut` and `waiting`.
struct TestGate {
    std::mutex lock;
    std::condition_variable opened;
    bool shut = false;
    int waiting = 0;
};

TestGate& testGate()
{
    static TestGate gate;
    return gate;
}

struct KovaTestGate {
    // Must come first: GObject treats a pointer to the instance as a pointer to its parent type.
    GstElement parent;
};

struct KovaTestGateClass {
    GstElementClass parentClass;
};

G_DEFINE_TYPE(KovaTestGate, kova_test_gate, GST_TYPE_ELEMENT)

void kova_test_gate_class_init(KovaTestGateClass* gateClass)
{
    gst_element_class_set_static_metadata(GST_ELEMENT_CLASS(gateClass), "Test gate", "Generic",
                                          "Waits, while it is made, for the test to open its gate", "Kova");
}

void kova_test_gate_init(KovaTestGate*)
{
    // Runs inside the element's creation, so whoever builds the pipeline is blocked here.
    GstGateElement::pass();
}

struct KovaTestStubborn {
    GstElement parent;
    gboolean refuse;
};

struct KovaTestStubbornClass {
    GstElementClass parentClass;
};

// Also defines `kova_test_stubborn_parent_class`, through which the state change is passed up.
G_DEFINE_TYPE(KovaTestStubborn, kova_test_stubborn, GST_TYPE_ELEMENT)

enum { kStubbornRefuse = 1 };

// Looks without waiting, for the refusing element, which has to fail at once.
bool gateShut()
{
    const std::scoped_lock lock(testGate().lock);
    return testGate().shut;
}

GstStateChangeReturn kova_test_stubborn_change_state(GstElement* element, GstStateChange transition)
{
    // Other transitions go straight to the parent class. A refused stop returns before the parent
    // sees it, so it can be tried again once the gate is open.
    if (transition == GST_STATE_CHANGE_PAUSED_TO_READY) {
        if (reinterpret_cast<KovaTestStubborn*>(element)->refuse) {
            if (gateShut())
                return GST_STATE_CHANGE_FAILURE;
        } else {
            GstGateElement::pass();
        }
    }
    return GST_ELEMENT_CLASS(kova_test_stubborn_parent_class)->change_state(element, transition);
}

void kova_test_stubborn_set_property(GObject* object, guint id, const GValue* value, GParamSpec* spec)
{
    if (id == kStubbornRefuse)
        reinterpret_cast<KovaTestStubborn*>(object)->refuse = g_value_get_boolean(value);
    else
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
}

void kova_test_stubborn_get_property(GObject* object, guint id, GValue* value, GParamSpec* spec)
{
    if (id == kStubbornRefuse)
        g_value_set_boolean(value, reinterpret_cast<KovaTestStubborn*>(object)->refuse);
    else
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
}

void kova_test_stubborn_class_init(KovaTestStubbornClass* stubbornClass)
{
    GObjectClass* objectClass = G_OBJECT_CLASS(stubbornClass);
    objectClass->set_property = kova_test_stubborn_set_property;
    objectClass->get_property = kova_test_stubborn_get_property;
    // GObject reserves property id 0, so the ids start at 1.
    g_object_class_install_property(objectClass, kStubbornRefuse,
                                    g_param_spec_boolean("refuse", "Refuse", "Fails its stop while the gate is shut",
                                                         FALSE, GParamFlags(G_PARAM_READWRITE)));
    GST_ELEMENT_CLASS(stubbornClass)->change_state = kova_test_stubborn_change_state;
    gst_element_class_set_static_metadata(GST_ELEMENT_CLASS(stubbornClass), "Test stubborn element", "Generic",
                                          "Stops only through the test's gate", "Kova");
}

void kova_test_stubborn_init(KovaTestStubborn* stubborn)
{
    stubborn->refuse = FALSE;
}

} // namespace

namespace GstGateElement {

bool registerOnce()
{
    // Initialised once even if threads call together, and the result is kept: after a failure,
    // later calls return false without another try.
    static const bool registered = [] {
        gst_init(nullptr, nullptr);
        return gst_element_register(nullptr, kName, GST_RANK_NONE, kova_test_gate_get_type()) == TRUE
               && gst_element_register(nullptr, kStubbornName, GST_RANK_NONE, kova_test_stubborn_get_type()) == TRUE;
    }();
    return registered;
}

void shut()
{
    const std::scoped_lock lock(testGate().lock);
    testGate().shut = true;
}

void open()
{
    {
        const std::scoped_lock lock(testGate().lock);
        testGate().shut = false;
    }
    // Wakes all waiters, since several elements may be held at once.
    testGate().opened.notify_all();
}

bool holding()
{
    const std::scoped_lock lock(testGate().lock);
    return testGate().waiting > 0;
}

void pass()
{
    TestGate& gate = testGate();
    std::unique_lock lock(gate.lock);
    // With the gate open, the count rises and falls under one hold of the lock, so `holding` does
    // not see it. With it shut, the wait gives up the lock and the count becomes visible.
    ++gate.waiting;
    // The condition is checked again on waking, so a thread goes on waiting if the gate was shut
    // again before it got the lock.
    gate.opened.wait(lock, [&gate] { return !gate.shut; });
    --gate.waiting;
}

} // namespace GstGateElement
