/*
 * Pins down the help page in two parts: the fixed topic list as plain data, then the page that
 * shows it. The data test runs once per table row and checks a topic's place, its id and the shape
 * of its body. The page test loads the real QML into a harness, finds items by name and clicks
 * headers to open and close bodies. The two share the topic count and the ids, so adding, dropping
 * or moving a topic means changing both.
 */
#include "features/help/domain/help_topic.h"
#include "support/harness/qml_harness.h"
#include "support/harness/test_main.h"

#include <QQuickItem>
#include <QTest>

// The help page: its fixed topics and how they open.
class TestHelpScreen : public QObject {
    Q_OBJECT

private slots:
    void topicsInOrderWithTheirBlocks_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("blocks");
        // Row order is the expected page order, as the index becomes the position. The number is
        // how many parts the body gives when split at empty lines.
        const QList<QPair<QString, int>> table{
            {"visao-geral", 4},  {"menu-mais", 5},       {"arquivados", 3},       {"novo-grupo", 2},
            {"perfil-config", 4}, {"perfil-contato", 7}, {"mensagens-texto", 19}, {"mensagens-midia", 12},
            {"reacoes", 3},      {"chamadas-iniciar", 4}, {"chamadas-em-curso", 3}, {"chamadas-gravar", 4},
            {"chamadas-receber", 3}, {"grupo-info", 2}, {"fixar-arquivar", 3}, {"pastas-lista-conversas", 4},
            {"pedidos", 1},      {"notificacoes-push", 2}, {"pwa-instalar", 2}, {"atualhos-url", 1},
            {"offline-sync", 10}, {"logs-suporte", 1},   {"ajuda-pagina", 2}};
        for (int i = 0; i < table.size(); ++i)
            QTest::newRow(qPrintable(table[i].first)) << i << table[i].first << table[i].second;
    }
    void topicsInOrderWithTheirBlocks()
    {
        QFETCH(int, position);
        QFETCH(QString, id);
        QFETCH(int, blocks);
        // Comes before at(), which needs a valid index: with fewer topics the test stops here with
        // a clear message.
        QCOMPARE(helpTopics().size(), 23);
        const HelpTopic& topic = helpTopics().at(position);
        QCOMPARE(topic.id, id);
        const QStringList parts = topic.body.split(QStringLiteral("\n\n"));
        QCOMPARE(parts.size(), blocks);
        for (const QString& block : parts) {
            QVERIFY2(!block.trimmed().isEmpty(), qPrintable(id));
            QVERIFY2(!block.contains(QStringLiteral("\n\n")), qPrintable(id));
            // A block of several lines is a bullet block, perhaps under a line of its own.
            const QStringList lines = block.split(QLatin1Char('\n'));
            // Starts at 1 because the first line may be a lead-in without a bullet. A wrapped
            // plain sentence on a later line fails here.
            for (qsizetype i = 1; i < lines.size(); ++i)
                QVERIFY2(lines[i].startsWith(QStringLiteral("• ")), qPrintable(id));
        }
    }

    void topicsExpandOneByOne()
    {
        QmlHarness harness;
        QVERIFY(harness.load("screens/help/HelpScreen.qml", {}, QSize(800, 900)));
        QCOMPARE(harness.find("helpTopics")->property("count").toInt(), 23);
        QCOMPARE(harness.find("helpTopic.visao-geral")->property("title").toString(),
                 QStringLiteral("Visão geral do Kova Messenger"));
        QCOMPARE(harness.find("helpTopic.ajuda-pagina")->property("title").toString(),
                 QStringLiteral("Esta página de ajuda"));

        QQuickItem* overview = harness.find("helpTopicBody.visao-geral");
        QQuickItem* calls = harness.find("helpTopicBody.chamadas-gravar");
        QVERIFY(!overview->isVisible());
        QVERIFY(!calls->isVisible());

        harness.click(harness.find("helpTopicHeader.chamadas-gravar"));
        // Polls, since the body may need some event loop turns to show after the click.
        QTRY_VERIFY(calls->isVisible());
        QVERIFY(!overview->isVisible());
        // The body keeps its empty lines between blocks and the line breaks of its bullets.
        const QString body = calls->property("text").toString();
        QVERIFY(body.contains(QStringLiteral("\n\n• ")));
        QVERIFY(body.contains(QStringLiteral("\n• ")));
        QCOMPARE(calls->property("readOnly").toBool(), true);
        QCOMPARE(calls->property("selectByMouse").toBool(), true);

        // A second topic is opened while the first stays open, then the first is closed alone:
        // opening one must not fold another.
        harness.click(harness.find("helpTopicHeader.visao-geral"));
        QTRY_VERIFY(overview->isVisible());
        QVERIFY(calls->isVisible());
        harness.click(harness.find("helpTopicHeader.chamadas-gravar"));
        QTRY_VERIFY(!calls->isVisible());
        QVERIFY(overview->isVisible());
    }
};

KOVA_TEST_MAIN(TestHelpScreen)
#include "tst_help_screen.moc"
