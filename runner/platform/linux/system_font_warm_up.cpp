#include "platform/linux/system_font_warm_up.h"

#include <fontconfig/fontconfig.h>

#include <system_error>
#include <utility>

namespace kova::host {

SystemFontWarmUp::SystemFontWarmUp(std::function<void()> load)
    : m_load(std::move(load))
{
}

SystemFontWarmUp::~SystemFontWarmUp()
{
    finish();
}

void SystemFontWarmUp::start()
{
    if (m_started)
        return;
    m_started = true;
    try {
        m_worker = std::thread(m_load);
    } catch (const std::system_error&) {
        // No thread to spare: the toolkit does the same work when it first needs it.
    }
}

void SystemFontWarmUp::finish()
{
    if (m_worker.joinable())
        m_worker.join();
}

void SystemFontWarmUp::loadFontConfiguration()
{
    FcInit();
}

} // namespace kova::host
