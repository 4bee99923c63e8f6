/*
 * Checks a holder for one pending request, a conversation id paired with a message id: how
 * requests compare, how long they live, when changes are signalled and who may take them. A
 * request goes in through set(), is seen through pedido() and leaves through clear() or a matching
 * takeFor(). The signal and taking tests use a notifier on the stack, while the lifetime test
 * reads one from a ProviderContainer.
 */
#include "shared/navigation/pedido_de_foco.h"
#include "shared/navigation/pedido_de_foco_provider.h"
#include "support/harness/test_main.h"

#include <QSet>
#include <QSignalSpy>
#include <QTest>

class TestPedidoDeFoco : public QObject {
    Q_OBJECT
private slots:
    void equalityAndHashCoverBothFields()
    {
        const PedidoDeFoco a{12, 900};
        QCOMPARE(a, (PedidoDeFoco{12, 900}));
        QCOMPARE(qHash(a), qHash(PedidoDeFoco{12, 900}));
        QVERIFY(a != (PedidoDeFoco{12, 901}));
        QVERIFY(a != (PedidoDeFoco{13, 900}));
        // The same two ids swapped make a different request, so equality must compare field by
        // field.
        QVERIFY(a != (PedidoDeFoco{900, 12}));

        // Three entries with one repeat leave two, which needs equality and qHash to agree.
        const QSet<PedidoDeFoco> set{a, PedidoDeFoco{12, 900}, PedidoDeFoco{900, 12}};
        QCOMPARE(set.size(), 2);
    }

    void providerStartsEmptyAndLivesWithTheContainer()
    {
        ProviderContainer container;
        auto notifier = container.read(pedidoDeFocoProvider);
        QVERIFY(!notifier->pedido());
        notifier->set(PedidoDeFoco{1, 2});
        QCOMPARE(container.read(pedidoDeFocoProvider)->pedido(), std::optional(PedidoDeFoco{1, 2}));
    }

    void announcesOnlyRealChanges()
    {
        PedidoDeFocoNotifier notifier;
        QSignalSpy changes(&notifier, &PedidoDeFocoNotifier::pedidoChanged);
        notifier.set(PedidoDeFoco{5, 50});
        notifier.set(PedidoDeFoco{5, 50});
        QCOMPARE(changes.size(), 1);
        notifier.set(PedidoDeFoco{5, 51}); // a new request replaces the old one
        QCOMPARE(changes.size(), 2);
        notifier.clear();
        notifier.clear();
        // One signal each for the first set, the replacement and the first clear; clearing an
        // already empty notifier adds none.
        QCOMPARE(changes.size(), 3);
    }

    void takenOnlyByItsConversation_data()
    {
        QTest::addColumn<qint64>("conversationId");
        QTest::addColumn<qint64>("messageId");
        QTest::addColumn<qint64>("openConversation");
        QTest::addColumn<bool>("taken");

        QTest::newRow("its conversation") << qint64(12) << qint64(900) << qint64(12) << true;
        QTest::newRow("another conversation waits") << qint64(12) << qint64(900) << qint64(13) << false;
        // The conversation matches in this row and the next, yet a message id of 0 or below is not
        // taken.
        QTest::newRow("no message") << qint64(12) << qint64(0) << qint64(12) << false;
        QTest::newRow("negative message") << qint64(12) << qint64(-4) << qint64(12) << false;
    }

    void takenOnlyByItsConversation()
    {
        QFETCH(qint64, conversationId);
        QFETCH(qint64, messageId);
        QFETCH(qint64, openConversation);
        QFETCH(bool, taken);

        PedidoDeFocoNotifier notifier;
        const PedidoDeFoco pedido{conversationId, messageId};
        notifier.set(pedido);
        const auto result = notifier.takeFor(openConversation);
        QCOMPARE(result.has_value(), taken);
        if (taken) {
            QCOMPARE(*result, pedido);
            QVERIFY(!notifier.pedido());
        } else {
            // A refused take leaves the request pending: after 13 asks, the request for 12 is
            // still there.
            QCOMPARE(notifier.pedido(), std::optional(pedido));
        }
    }
};

KOVA_TEST_GUILESS_MAIN(TestPedidoDeFoco)
#include "tst_pedido_de_foco.moc"
