#include "support/platform/gst_gate_element.h"

#include <condition_variable>
#include <mutex>

#pragma push_macro("signals")
#undef signals
#include <gst/gst.h>
#pragma pop_macro("signals")

namespace {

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
    GstGateElement::pass();
}

} // namespace

namespace GstGateElement {

bool registerOnce()
{
    static const bool registered = [] {
        gst_init(nullptr, nullptr);
        return gst_element_register(nullptr, kName, GST_RANK_NONE, kova_test_gate_get_type()) == TRUE;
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
    ++gate.waiting;
    gate.opened.wait(lock, [&gate] { return !gate.shut; });
    --gate.waiting;
}

} // namespace GstGateElement
