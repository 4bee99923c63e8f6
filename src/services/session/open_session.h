#pragma once

#include "services/session/session_objects.h"

#include <memory>

/// Where the open session scope hands its objects to the event router and the full sync,
/// which hold this for as long as the application runs. The scope hands them in when it
/// opens and takes them back when it closes: between a close and the next open there are
/// none, so an event or a run of that moment reaches no user's objects and builds none.
class OpenSession {
public:
    /// The objects of the scope that is open; none while no scope is.
    std::shared_ptr<const SessionObjects> objects() const { return m_objects; }

    /// The scope that opens hands its objects in (the ones held before are let go).
    void hold(std::shared_ptr<const SessionObjects> objects) { m_objects = std::move(objects); }
    /// The scope that closes takes its objects back; another scope's are kept.
    void release(const SessionObjects* objects)
    {
        if (m_objects.get() == objects)
            m_objects.reset();
    }

private:
    std::shared_ptr<const SessionObjects> m_objects;
};
