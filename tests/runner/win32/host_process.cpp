/*
 * Runs a copy of the program as a child process, with its output redirected to a file and its
 * progress read from the report file it writes. start comes first: without a process, waitForExit
 * and closeWindow return nothing. Both files are read by path, so they remain readable after the
 * child has ended. The destructor ends a child that is still running.
 */
#include "host_process.h"

#include "platform/host_identity.h"
#include "test_files.h"
#include "wait_for.h"

#include <algorithm>

namespace kova::host::wintest {

// A report left from an earlier run would satisfy waitForReportLine at once, so it is deleted
// here. The output file is emptied in start by CREATE_ALWAYS.
HostProcess::HostProcess(const std::wstring& workDir, const std::wstring& name, std::wstring program)
    : program_(std::move(program))
    , reportPath_(workDir + L"\\" + name + L".report")
    , outputPath_(workDir + L"\\" + name + L".output")
{
    ::DeleteFileW(reportPath_.c_str());
}

HostProcess::~HostProcess()
{
    if (!process_.hProcess)
        return;
    // The zero timeout only asks whether the child still runs. TerminateProcess returns before the
    // process is gone, so up to five seconds are allowed for it to end.
    if (::WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
        ::TerminateProcess(process_.hProcess, 99);
        ::WaitForSingleObject(process_.hProcess, 5000);
    }
    ::CloseHandle(process_.hThread);
    ::CloseHandle(process_.hProcess);
}

bool HostProcess::start(const std::wstring& arguments)
{
    // The child can use this handle only if it is inheritable and CreateProcessW is told to
    // inherit. The share flags let the file be read while the child still writes.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE output = ::CreateFileW(outputPath_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (output == INVALID_HANDLE_VALUE)
        return false;

    // The quotes keep a path with spaces in one piece, since CreateProcessW takes the program from
    // this line when no application name is given.
    std::wstring commandLine = L"\"" + program_ + L"\"";
    if (!arguments.empty())
        commandLine += L" " + arguments;

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = output;
    // The role and the report reach the copy through its environment, so that its command
    // line holds nothing but the arguments under test.
    ::SetEnvironmentVariableW(L"KOVA_WIN32_TEST_ROLE", L"host");
    ::SetEnvironmentVariableW(L"KOVA_WIN32_TEST_REPORT", reportPath_.c_str());
    // CreateProcessW may write to the command line, hence the mutable buffer. The environment
    // belongs to the whole process, so the two variables are removed again whether or not the
    // start worked, and starts on several threads at once would mix them up.
    const BOOL started = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                          &startup, &process_);
    ::SetEnvironmentVariableW(L"KOVA_WIN32_TEST_ROLE", nullptr);
    ::SetEnvironmentVariableW(L"KOVA_WIN32_TEST_REPORT", nullptr);
    ::CloseHandle(output);
    // Keeps hProcess null, which the other methods and the destructor take as "never started".
    if (!started)
        process_ = {};
    return started;
}

std::optional<DWORD> HostProcess::waitForExit(DWORD timeoutMs)
{
    if (!process_.hProcess)
        return std::nullopt;
    // Polling lets this thread go on handling messages, so a child that acts on one of its windows
    // is not held up.
    if (!waitFor([this] { return ::WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0; }, timeoutMs))
        return std::nullopt;
    DWORD code = 0;
    ::GetExitCodeProcess(process_.hProcess, &code);
    return code;
}

std::optional<DWORD> HostProcess::closeWindow()
{
    // The search covers the whole desktop, so the owner is compared with the child's process id
    // before anything is posted. With no window found, owner stays 0 and does not match a running
    // child.
    HWND window = ::FindWindowW(L"" KOVA_HOST_WINDOW_CLASS, L"" KOVA_HOST_WINDOW_TITLE);
    DWORD owner = 0;
    if (window)
        ::GetWindowThreadProcessId(window, &owner);
    if (!process_.hProcess || owner != process_.dwProcessId || !::PostMessageW(window, WM_CLOSE, 0, 0))
        return std::nullopt;
    return waitForExit();
}

bool HostProcess::waitForReportLine(const std::string& line, DWORD timeoutMs) const
{
    return waitFor(
        [&] {
            const auto lines = report();
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        },
        timeoutMs);
}

std::vector<std::string> HostProcess::report() const
{
    return readReport(reportPath_);
}

std::string HostProcess::output() const
{
    return readFileText(outputPath_);
}

} // namespace kova::host::wintest
