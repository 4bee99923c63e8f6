#pragma once

// Another copy of this test program, started in the host role (host_role.h) with a command
// line of its own, as the system starts the program.

#include "test_files.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace kova::host::wintest {

class HostProcess {
public:
    /// Its report and its output go to files named after `name` in `workDir`. `program` is
    /// this program's file or a copy of it.
    HostProcess(const std::wstring& workDir, const std::wstring& name, std::wstring program = programPath());
    ~HostProcess();
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    /// Starts it with `arguments` after the quoted program path (as written on a command line).
    bool start(const std::wstring& arguments = {});
    /// Its exit code, once it has ended within `timeoutMs`; this thread's messages are
    /// handled meanwhile.
    std::optional<DWORD> waitForExit(DWORD timeoutMs = 20000);
    /// Asks its window to close, as a click on the close button does, and waits for its
    /// exit code.
    std::optional<DWORD> closeWindow();
    /// Waits until its report holds `line`.
    bool waitForReportLine(const std::string& line, DWORD timeoutMs = 20000) const;

    std::vector<std::string> report() const;
    /// What it wrote on its standard output and error.
    std::string output() const;

private:
    std::wstring program_;
    std::wstring reportPath_;
    std::wstring outputPath_;
    PROCESS_INFORMATION process_{};
};

} // namespace kova::host::wintest
