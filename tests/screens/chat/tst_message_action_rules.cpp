/*
 * Checks the static functions of MessageActionRules with plain values: no server, database or
 * window takes part. Messages are made by actionsMessage() and passed to tilesFor() or
 * copyableTextForMessage(). The two are linked by a rule: a message with no text to copy gets no
 * copy tile. The placement rows give a pointer, a window and a top inset, and expect the card's
 * corner and the height it may take.
 */
#include "screens/chat/actions/message_action_rules.h"
#include "support/harness/test_main.h"
#include "support/harness/test_metatypes.h"

#include <QTest>

using ActionTile = MessageActionRules::Tile;
using ActionTiles = QList<ActionTile>;

namespace {

// Defaults to a sent text with a body, so a row names only what makes it differ. The conversation
// id is the same for all; whether the message is in a group is told to tilesFor() separately.
Message actionsMessage(qint64 id, const QString& sender, MessageStatus status = MessageStatus::sent,
                       MessageType type = MessageType::text, const QString& body = QStringLiteral("olá"))
{
    Message m;
    m.id = id;
    m.conversationId = 5;
    m.sender = sender;
    m.status = status;
    m.type = type;
    m.body = body;
    return m;
}

} // namespace

// What the action panel offers per message, the text "Copiar" takes and where the desktop
// card goes.
class TestMessageActionRules : public QObject {
    Q_OBJECT

private slots:
    void tilesByMessageState_data()
    {
        QTest::addColumn<Message>("message");
        QTest::addColumn<bool>("group");
        QTest::addColumn<ActionTiles>("tiles");

        // Also the expected list for someone else's message in a direct conversation: outside a
        // group there is no private reply to add.
        const ActionTiles sentOwn{ActionTile::reply, ActionTile::copy, ActionTile::info, ActionTile::forward, ActionTile::favorite};
        QTest::newRow("own sent, direct") << actionsMessage(10, "eu") << false << sentOwn;
        QTest::newRow("own sent, group") << actionsMessage(10, "eu") << true << sentOwn;
        QTest::newRow("other's, direct") << actionsMessage(11, "ana") << false << sentOwn;
        QTest::newRow("other's, group")
            << actionsMessage(11, "ana") << true
            << ActionTiles{ActionTile::reply, ActionTile::replyPrivately, ActionTile::copy, ActionTile::info, ActionTile::forward, ActionTile::favorite};
        // Unsent messages, here with negative local ids, get no reply, forward or favourite.
        // Failed and queued ones get retry and discard in front instead.
        QTest::newRow("failed, local id")
            << actionsMessage(-77, "eu", MessageStatus::failed) << true
            << ActionTiles{ActionTile::retry, ActionTile::discard, ActionTile::copy, ActionTile::info};
        QTest::newRow("queued, local id")
            << actionsMessage(-78, "eu", MessageStatus::queued) << false
            << ActionTiles{ActionTile::retry, ActionTile::discard, ActionTile::copy, ActionTile::info};
        // While the send is running neither retry nor discard is offered, which leaves copy and
        // info.
        QTest::newRow("sending: nothing to retry yet")
            << actionsMessage(-79, "eu", MessageStatus::sending) << false << ActionTiles{ActionTile::copy, ActionTile::info};
        // The type does not decide this, the text does: an image with no caption and a text of two
        // spaces both lose the copy tile and keep the rest.
        QTest::newRow("image without caption: no copy")
            << actionsMessage(12, "ana", MessageStatus::sent, MessageType::image, QString()) << false
            << ActionTiles{ActionTile::reply, ActionTile::info, ActionTile::forward, ActionTile::favorite};
        QTest::newRow("blank text: no copy")
            << actionsMessage(13, "ana", MessageStatus::sent, MessageType::text, QStringLiteral("  ")) << false
            << ActionTiles{ActionTile::reply, ActionTile::info, ActionTile::forward, ActionTile::favorite};
    }
    void tilesByMessageState()
    {
        QFETCH(Message, message);
        QFETCH(bool, group);
        QFETCH(ActionTiles, tiles);
        // The second argument pairs the group flag with the signed-in user, whose name is compared
        // with the sender to tell own messages from others'.
        QCOMPARE(MessageActionRules::tilesFor(message, {group, QStringLiteral("eu")}), tiles);
    }

    void nobodySignedInMakesEveryGroupMessageSomeoneElses()
    {
        // With an empty user name even the sender "eu" is not recognised as oneself, so the
        // private reply is offered.
        QVERIFY(MessageActionRules::tilesFor(actionsMessage(10, "eu"), {true, QString()}).contains(ActionTile::replyPrivately));
    }

    void tileKeysAndLabels()
    {
        // The keys double as the object names by which the tests of the panel find its tiles, so
        // changing one breaks those lookups.
        QCOMPARE(MessageActionRules::tileKey(ActionTile::reply), u"responder"_qs);
        QCOMPARE(MessageActionRules::tileKey(ActionTile::replyPrivately), u"responder_particular"_qs);
        QCOMPARE(MessageActionRules::tileKey(ActionTile::copy), u"copiar"_qs);
        QCOMPARE(MessageActionRules::tileKey(ActionTile::info), u"dados"_qs);
        QCOMPARE(MessageActionRules::tileKey(ActionTile::forward), u"encaminhar"_qs);
        QCOMPARE(MessageActionRules::tileKey(ActionTile::favorite), u"favoritar"_qs);
        // The flag says whether the message is a favourite already, and turns the label into its
        // opposite.
        QCOMPARE(MessageActionRules::tileLabel(ActionTile::favorite, false), u"Favoritar"_qs);
        QCOMPARE(MessageActionRules::tileLabel(ActionTile::favorite, true), u"Desfavoritar"_qs);
        QCOMPARE(MessageActionRules::tileLabel(ActionTile::retry, false), u"Tentar novamente"_qs);
        QCOMPARE(MessageActionRules::tileLabel(ActionTile::info, false), u"Dados da mensagem"_qs);
        // The order counts, too. The extra parentheses keep the macro from splitting the list at
        // its commas.
        QCOMPARE(MessageActionRules::quickReactions(), (QStringList{u"👍"_qs, u"❤️"_qs, u"😂"_qs, u"😮"_qs, u"😢"_qs, u"🙏"_qs}));
    }

    void copyableText_data()
    {
        QTest::addColumn<Message>("message");
        QTest::addColumn<QString>("text"); // null: nothing to copy

        QTest::newRow("text trimmed") << actionsMessage(1, "a", MessageStatus::sent, MessageType::text, "  oi  ") << u"oi"_qs;
        Message image = actionsMessage(2, "a", MessageStatus::sent, MessageType::image, QString());
        // The caption carries a marker, "|gid:" and a number, which the user must not get: "Foto
        // da obra |gid:12" loses it together with the space before it.
        image.caption = QStringLiteral("Foto da obra |gid:12");
        QTest::newRow("image caption without marker") << image << u"Foto da obra"_qs;
        Message file = actionsMessage(3, "a", MessageStatus::sent, MessageType::file, QString());
        file.caption = QStringLiteral(" contrato |GID:99 ");
        QTest::newRow("file caption without marker, any case") << file << u"contrato"_qs;
        // The row above has its own copy of the message, so changing the caption here does not
        // touch it. Nothing is left once the marker is gone, so there is nothing to copy.
        file.caption = QStringLiteral("|gid:4");
        QTest::newRow("file caption of only the marker") << file << QString();
        Message voice = actionsMessage(4, "a", MessageStatus::sent, MessageType::audio, QString());
        QTest::newRow("voice without caption") << voice << QString();
        // Tags have to go before entities are decoded, or "<junho>" would be taken for a tag and
        // vanish. Among the entities "&amp;" comes last: "&amp;lt;" has to end as "&lt;", while
        // decoding it first would go on to "<". The line break between the two blocks becomes one
        // space.
        QTest::newRow("html without tags, entities last")
            << actionsMessage(5, "a", MessageStatus::sent, MessageType::html,
                              "<h1>Relatório</h1>\n<p>Vendas &lt;junho&gt; &amp;&nbsp;&quot;metas&quot; d&#39;água &amp;lt;</p>")
            << u"Relatório Vendas <junho> & \"metas\" d'água &lt;"_qs;
        QTest::newRow("html of only tags")
            << actionsMessage(6, "a", MessageStatus::sent, MessageType::html, "<div><br/></div>") << QString();
    }
    void copyableText()
    {
        QFETCH(Message, message);
        QFETCH(QString, text);
        const std::optional<QString> copied = MessageActionRules::copyableTextForMessage(message);
        // A null text asks for no value at all; an empty string in the optional would fail. In the
        // other branch a missing value reads as an empty string, which differs from each text
        // expected there.
        if (text.isNull())
            QVERIFY2(!copied, qPrintable(copied.value_or(QString())));
        else
            QCOMPARE(copied.value_or(QString()), text);
    }

    void popoverPlacement_data()
    {
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<qreal>("topInset");
        QTest::addColumn<QPointF>("topLeft");
        QTest::addColumn<qreal>("maxHeight");

        const QSizeF window(1200, 800);
        // The rows fit a card 300 wide and 340 high that keeps 12 from the window's edges. Its
        // height may reach down to the lower margin: 800 - 12 - 100 = 688.
        QTest::newRow("room right and below") << QPointF(100, 100) << window << 0.0 << QPointF(100, 100) << 688.0;
        // 1000 + 300 is past the limit of 1188, so the card ends at the pointer: 1000 - 300 = 700.
        QTest::newRow("near the right edge: opens left") << QPointF(1000, 100) << window << 0.0 << QPointF(700, 100) << 688.0;
        // 700 + 340 is past 788, so the card ends at the pointer: 700 - 340 = 360, which leaves
        // 788 - 360 = 428.
        QTest::newRow("near the bottom: opens above") << QPointF(100, 700) << window << 0.0 << QPointF(100, 360) << 428.0;
        // Both directions flip. 1195 - 300 = 895 would still overrun the right margin, so x is
        // held at 1200 - 12 - 300 = 888; y is 795 - 340 = 455.
        QTest::newRow("bottom right corner") << QPointF(1195, 795) << window << 0.0 << QPointF(888, 455) << 333.0;
        QTest::newRow("left edge: 12 px margin") << QPointF(2, 100) << window << 0.0 << QPointF(12, 100) << 688.0;
        // The margin is added to the inset: 30 + 12 = 42, and 788 - 42 = 746 remain.
        QTest::newRow("top edge under the inset") << QPointF(100, 0) << window << 30.0 << QPointF(100, 42) << 746.0;
        // 888 + 300 = 1188 is just the limit and still opens to the right; one more pixel flips it
        // to 889 - 300 = 589.
        QTest::newRow("exactly fits on the right") << QPointF(888, 100) << window << 0.0 << QPointF(888, 100) << 688.0;
        QTest::newRow("one pixel past the right") << QPointF(889, 100) << window << 0.0 << QPointF(589, 100) << 688.0;
        // Flipping gives -200 and -240, so both are held at the margin of 12, and the height is
        // cut to 300 - 12 - 12 = 276.
        QTest::newRow("window narrower than the card")
            << QPointF(100, 100) << QSizeF(250, 300) << 0.0 << QPointF(12, 12) << 276.0;
    }
    void popoverPlacement()
    {
        QFETCH(QPointF, pointer);
        QFETCH(QSizeF, window);
        QFETCH(qreal, topInset);
        QFETCH(QPointF, topLeft);
        QFETCH(qreal, maxHeight);
        const MessageActionRules::PopoverPlacement place = MessageActionRules::placePopover(pointer, window, topInset);
        QCOMPARE(place.topLeft, topLeft);
        QCOMPARE(place.maxHeight, maxHeight);
    }
};

KOVA_TEST_APPLESS_MAIN(TestMessageActionRules)
#include "tst_message_action_rules.moc"
