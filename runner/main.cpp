#include "host_program.h"

#ifdef _WIN32
#include "platform/win32/win32_host_platform.h"

#include <windows.h>

// The command line is read from the system (wide and unmangled); the parameters are unused.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    kova::host::Win32HostPlatform platform;
    static char programName[] = "tembrix_chat_app";
    static char* qtArgv[] = {programName, nullptr};
    int qtArgc = 1;
    return kova::host::runHostProgram(platform, qtArgc, qtArgv);
}
#else
#include "platform/linux/linux_host_platform.h"

int main(int argc, char* argv[])
{
    kova::host::LinuxHostPlatform platform(argc, argv);
    return kova::host::runHostProgram(platform, argc, argv);
}
#endif
