/*
 * Keeps a table of test runners that is filled while static objects are built, before `main` runs,
 * and then starts the one named on the command line. The runner's result becomes the exit code,
 * while a missing or unknown name gives 2. The private home is created only once a name has been
 * found, so listing and usage errors leave none behind.
 */
#include "support/harness/test_main.h"

#include "support/harness/private_test_home.h"

#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

std::map<std::string, kova::test::TestRunner>& registry()
{
    // Registrations run during static initialisation, in no fixed order between source files, so
    // the map is built on first use instead of as a plain global.
    static std::map<std::string, kova::test::TestRunner> tests;
    return tests;
}

std::string testNameOf(const char* sourceFile)
{
    // "dir/tst_outbox_drain.cpp" becomes "tst_outbox_drain", then "outbox_drain"; a file without
    // the prefix keeps its whole base name.
    std::string name = QFileInfo(QString::fromLocal8Bit(sourceFile)).completeBaseName().toStdString();
    if (name.rfind("tst_", 0) == 0)
        name.erase(0, 4);
    return name;
}

int usage(const char* program)
{
    std::fprintf(stderr, "usage: %s <test> [QtTest arguments]\n       %s --list\n", program, program);
    return 2;
}

} // namespace

kova::test::TestRegistration::TestRegistration(const char* sourceFile, TestRunner runner)
{
    const std::string name = testNameOf(sourceFile);
    // `emplace` leaves an existing entry alone and reports false, so two files of the same name in
    // different folders end the program before `main`.
    if (!registry().emplace(name, runner).second) {
        std::fprintf(stderr, "two test classes are registered as \"%s\"\n", name.c_str());
        std::abort();
    }
}

int main(int argc, char* argv[])
{
    if (argc < 2)
        return usage(argv[0]);
    if (std::strcmp(argv[1], "--list") == 0) {
        for (const auto& [name, runner] : registry())
            std::printf("%s\n", name.c_str());
        return 0;
    }
    const auto found = registry().find(argv[1]);
    if (found == registry().end()) {
        std::fprintf(stderr, "no test named \"%s\"\n", argv[1]);
        return usage(argv[0]);
    }
    // Everything the test writes for "the user" stays in a home of its own, gone at the end.
    const kova::test::PrivateTestHome home;
    // QtTest sees the program name followed by its own arguments.
    std::vector<char*> arguments{argv[0]};
    // With {prog, name, -v2} the runner gets {prog, -v2, null} and a count of 2; the closing null
    // is not counted.
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    arguments.push_back(nullptr);
    return found->second(argc - 1, arguments.data());
}
