#pragma once

#include <QtTest/QtTest>

// A wait ends as soon as its condition holds; its limit only bounds a check that fails. The
// limit is generous, since on a loaded machine (other builds, a sanitizer build, ctest -j)
// what takes milliseconds alone may take seconds. QTRY_VERIFY and QTRY_COMPARE use it.
namespace kova::test {
inline constexpr int kTryLimitMs = 30000;
} // namespace kova::test

#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT((expr), kova::test::kTryLimitMs)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT((expr), (messageExpression), kova::test::kTryLimitMs)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT((expr), expected, kova::test::kTryLimitMs)

// A test program holds the test classes of one folder. Each class registers itself under the
// name of its file ("tst_outbox_drain.cpp" is "outbox_drain"); the program runs the class
// named by its first argument, with the rest of the arguments going to QtTest, so CTest still
// runs every class as a process of its own.
//
// Use these in place of QtTest's QTEST_MAIN, QTEST_GUILESS_MAIN and QTEST_APPLESS_MAIN.
namespace kova::test {

using TestRunner = int (*)(int argc, char* argv[]);

class TestRegistration {
public:
    TestRegistration(const char* sourceFile, TestRunner runner);
};

} // namespace kova::test

#define KOVA_TEST_ENTRY_(TestObject, ...)                                                      \
    static int kovaRunTest_##TestObject(int argc, char* argv[])                                \
    {                                                                                          \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                     \
        __VA_ARGS__                                                                            \
        TestObject tc;                                                                         \
        QTEST_SET_MAIN_SOURCE_PATH                                                             \
        return QTest::qExec(&tc, argc, argv);                                                  \
    }                                                                                          \
    static const kova::test::TestRegistration kovaTestRegistration_##TestObject(              \
        __FILE__, &kovaRunTest_##TestObject);

// A GUI test starts like the program: the report viewer's web engine, loaded with its QML
// plugin whenever a screen under test opens a report, draws into the OpenGL context the
// application object shares only when asked before it exists.
#define KOVA_TEST_MAIN(TestObject)                                                             \
    KOVA_TEST_ENTRY_(TestObject, QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);   \
                     QTEST_QAPP_SETUP(QGuiApplication))
#define KOVA_TEST_GUILESS_MAIN(TestObject)                                                     \
    KOVA_TEST_ENTRY_(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
#define KOVA_TEST_APPLESS_MAIN(TestObject) KOVA_TEST_ENTRY_(TestObject)
