/*
 * Keeps the count of cases and prints each result as it becomes known. A case has no explicit end:
 * the next beginCase() or finish() closes it, and an empty name means that none is open.
 */
#include "checks.h"

#include <cstdio>

namespace kova::host::wintest {

void printLine(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

void Checks::beginCase(const std::string& name)
{
    endCase();
    current_ = name;
    currentFailed_ = false;
}

bool Checks::expect(bool ok, const std::string& what)
{
    if (!ok) {
        printLine("FAIL " + current_ + ": " + what);
        currentFailed_ = true;
    }
    return ok;
}

void Checks::endCase()
{
    // Reached by the first beginCase(), which must not count a case that never was.
    if (current_.empty())
        return;
    ++cases_;
    if (currentFailed_)
        ++failedCases_;
    else
        printLine("PASS " + current_);
    current_.clear();
}

int Checks::finish()
{
    endCase();
    if (failedCases_ == 0) {
        printLine(std::to_string(cases_) + " cases passed");
        return 0;
    }
    printLine(std::to_string(failedCases_) + " of " + std::to_string(cases_) + " cases failed");
    return 1;
}

} // namespace kova::host::wintest
