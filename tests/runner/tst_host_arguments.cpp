// The program's arguments as the application receives them, and where it finds its files.

#include "engine_project.h"
#include "platform/dpi_scale.h"
#include "platform/linux/linux_host_platform.h"
#include "platform/utf8.h"
#include "support/harness/test_main.h"

#include <QTest>

#include <string>
#include <vector>

using namespace kova::host;

Q_DECLARE_METATYPE(std::string)

class HostArgumentsTest : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs raw bytes with the verdict isValidUtf8() must give. The false rows break
    // different rules, namely stray bytes, overlong forms, surrogates, the upper limit and
    // truncation, so a failing row names the broken rule.
    void utf8Validation_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("ascii") << QByteArray("--flag=value") << true;
        QTest::newRow("two-byte") << QByteArray("ação") << true;
        QTest::newRow("three-byte") << QByteArray("€ ✓") << true;
        QTest::newRow("four-byte") << QByteArray("\xF0\x9F\x98\x80") << true;
        // F4 8F BF BF decodes to U+10FFFF, the last code point. The later row F4 90 80 80 would be
        // U+110000, one past it, so the two rows pin both sides of the limit.
        QTest::newRow("largest code point") << QByteArray("\xF4\x8F\xBF\xBF") << true;
        QTest::newRow("stray byte") << QByteArray("a\xFF") << false;
        QTest::newRow("lone continuation") << QByteArray("\x80") << false;
        // C0 AF would decode to 2F, the slash, which fits in one byte. UTF-8 allows only the
        // shortest form, so the longer spellings of the same character below must fail as well.
        QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << false;
        QTest::newRow("overlong three-byte") << QByteArray("\xE0\x80\xAF") << false;
        QTest::newRow("overlong four-byte") << QByteArray("\xF0\x80\x80\xAF") << false;
        // ED A0 80 would be U+D800, a UTF-16 surrogate, which UTF-8 may not encode.
        QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << false;
        QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
        // The first two of the three bytes of the euro sign, E2 82 AC.
        QTest::newRow("truncated") << QByteArray("\xE2\x82") << false;
        // E7 announces a three-byte sequence, but E3 is no continuation byte.
        QTest::newRow("latin-1 text") << QByteArray("a\xE7\xE3o") << false;
    }

    void utf8Validation()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QCOMPARE(isValidUtf8(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))), valid);
    }

    void argumentsKeepTheirPlaces()
    {
        // The count of 5 leaves out the closing null. The program's name is dropped and the
        // invalid third entry becomes an empty string instead of vanishing, so the arguments after
        // it keep their index.
        const char* argv[] = {"/opt/kova/tembrix_chat_app", "first", "a\xFF", "", "ação", nullptr};
        const std::vector<std::string> expected{"first", "", "", "ação"};
        QVERIFY(utf8Arguments(5, argv) == expected);
        QVERIFY(utf8Arguments(1, argv).empty());
        // The platform layer hands them on unchanged.
        const LinuxHostPlatform platform(5, argv);
        QVERIFY(platform.commandLineArguments() == expected);
    }

    void projectLivesInDataBesideTheProgram()
    {
        // The name carries no folder, so the paths expected below can come only from the folder
        // given to buildEngineProject().
        const char* argv[] = {"tembrix_chat_app", nullptr};
        const LinuxHostPlatform platform(1, argv);
        const EngineProject project = buildEngineProject("/opt/kova", platform);
        QCOMPARE(QString::fromStdString(project.assetsDir), QStringLiteral("/opt/kova/data"));
        QCOMPARE(QString::fromStdString(project.modulePath), QStringLiteral("/opt/kova/data/app.so"));
        // ICU is a system library here: there is no data file to hand over.
        QVERIFY(!project.icuDataFile.has_value());
        QVERIFY(project.arguments.empty());
    }

    void creationRectangleFollowsTheMonitorDpi_data()
    {
        // The expected values are length * dpi / 96, cut to a whole number. At 120 dpi 10 gives
        // 12.5 and so 12, at 168 dpi it gives 17.5 and so 17. The widths and heights divide evenly
        // in these rows, so only the origin shows truncation rather than rounding.
        QTest::addColumn<unsigned>("dpi");
        QTest::addColumn<int>("origin");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("100 %") << 96u << 10 << 1280 << 720;
        QTest::newRow("125 %, truncated") << 120u << 12 << 1600 << 900;
        QTest::newRow("150 %") << 144u << 15 << 1920 << 1080;
        QTest::newRow("175 %, truncated") << 168u << 17 << 2240 << 1260;
        QTest::newRow("200 %") << 192u << 20 << 2560 << 1440;
    }

    void creationRectangleFollowsTheMonitorDpi()
    {
        QFETCH(unsigned, dpi);
        QFETCH(int, origin);
        QFETCH(int, width);
        QFETCH(int, height);
        QCOMPARE(scaleToDpi(10, dpi), origin);
        QCOMPARE(scaleToDpi(1280, dpi), width);
        QCOMPARE(scaleToDpi(720, dpi), height);
    }
};

KOVA_TEST_GUILESS_MAIN(HostArgumentsTest)
#include "tst_host_arguments.moc"
