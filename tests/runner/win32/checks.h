#pragma once

// The Win32 test program's own small assertion helper: cases run one after another, a failed
// expectation prints "FAIL <case>: <what>" at once and the case goes on, so one run tells
// everything that is wrong.

#include <sstream>
#include <string>

namespace kova::host::wintest {

class Checks {
public:
    /// Starts a case; the case before it ends here.
    void beginCase(const std::string& name);

    /// Records a failure of the current case when `ok` is false. Returns `ok`.
    bool expect(bool ok, const std::string& what);

    template <typename Actual, typename Expected>
    bool expectEqual(const Actual& actual, const Expected& expected, const std::string& what)
    {
        if (actual == expected)
            return true;
        std::ostringstream detail;
        detail << what << ": expected " << expected << ", got " << actual;
        return expect(false, detail.str());
    }

    /// Ends the last case and prints the summary. The process exit code: 0 when every case
    /// passed, 1 otherwise.
    int finish();

private:
    void endCase();

    std::string current_;
    bool currentFailed_ = false;
    int cases_ = 0;
    int failedCases_ = 0;
};

/// Prints one line on standard output at once.
void printLine(const std::string& line);

} // namespace kova::host::wintest
