/*
 * Starts the host program once for each command line and compares the arguments its application
 * reports with the expected list. Each run waits for the first frame before the report is read,
 * then closes the window and expects exit code 0. A run that does not get that far is recorded as
 * failed and the next one starts.
 */
#include "argument_cases.h"

#include "checks.h"
#include "host_process.h"
#include "test_files.h"

#include <string>
#include <vector>

namespace kova::host::wintest {

namespace {

struct ArgumentCase {
    const char* name;
    std::wstring arguments; // after the program's path, as typed on a command line
    std::vector<std::string> expected;
};

// What the application's entry got: the "argument" lines of the fake engine, hex back to text.
std::vector<std::string> argumentsSeen(const std::vector<std::string>& report)
{
    std::vector<std::string> arguments;
    for (const std::string& line : report) {
        if (line.rfind("argument ", 0) != 0)
            continue;
        std::string text;
        // The prefix is nine characters long, so the hex pairs start at index 9: "argument 6f6e65"
        // gives 6f, 6e and 65, which is "one". With no digits after the prefix the text stays
        // empty and is still added, which keeps an empty argument in its place.
        for (size_t i = 9; i + 1 < line.size(); i += 2)
            text += static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16));
        arguments.push_back(text);
    }
    return arguments;
}

// Gives expectEqual something it can print. The quotes keep empty items visible: "one" and an
// empty text become ["one", ""].
std::string listText(const std::vector<std::string>& items)
{
    std::string text = "[";
    for (size_t i = 0; i < items.size(); ++i)
        text += (i ? ", \"" : "\"") + items[i] + "\"";
    return text + "]";
}

} // namespace

void runArgumentCases(Checks& checks, const std::wstring& workDir)
{
    const ArgumentCase cases[] = {
        {"arguments: none give an empty list", L"", {}},
        {"arguments: reach the application as UTF-8, in order",
         L"one \"two words\" \"\" tr\u00eas \U0001F600",
         {"one", "two words", "", "tr\xc3\xaas", "\xf0\x9f\x98\x80"}},
        {"arguments: an unpaired surrogate becomes an empty text in its place",
         L"before \xD800 after x\xDC00y last",
         {"before", "", "after", "", "last"}},
    };
    int run = 0;
    for (const ArgumentCase& testCase : cases) {
        checks.beginCase(testCase.name);
        HostProcess host(workDir, L"arguments-" + std::to_wstring(++run));
        if (!checks.expect(host.start(testCase.arguments), "the program did not start"))
            continue;
        if (!checks.expect(host.waitForReportLine("frame"), "the program's window never showed a frame"))
            continue;
        const std::vector<std::string> seen = argumentsSeen(host.report());
        checks.expectEqual(listText(seen), listText(testCase.expected), "the arguments the application received");
        checks.expect(host.closeWindow() == 0u, "the program did not end with 0 once its window was closed");
    }
}

} // namespace kova::host::wintest
