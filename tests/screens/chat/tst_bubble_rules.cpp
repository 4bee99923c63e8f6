/*
 * Checks the rules that turn a message into what its bubble shows, by calling plain functions with
 * values and comparing the results, with no screen, server or cache. Most tests are pairs: a _data
 * method lists the cases, and the method of the same name runs once for each row. A message's
 * status, type and flags become a tick, which the footer places and which is given its label,
 * colour and weight. The remaining tests cover the forwarded label, the keys that identify a
 * bubble, and the corners, margins and colours of its frame.
 */
#include "screens/chat/bubble_footer.h"
#include "screens/chat/bubble_keys.h"
#include "screens/chat/bubble_look.h"
#include "screens/chat/forwarded_label.h"
#include "screens/chat/tick_status.h"
#include "support/harness/test_main.h"
#include "support/harness/test_metatypes.h"

#include <QTest>

// QTest carries the columns of a table as QVariant values, so an enum has to be declared as a
// metatype, outside any namespace, before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(TickStatus)
Q_DECLARE_METATYPE(BubbleFooter::Delivery)

namespace {

// A message with fixed values that the expected texts rely on: the sender "ana" appears in the
// swipe keys, and the local time 09:05 in the footer. Tests change only the fields they are about.
Message bubbleRulesMessage(MessageStatus status = MessageStatus::sent, MessageType type = MessageType::text)
{
    Message m;
    m.id = 7;
    m.sender = QStringLiteral("ana");
    m.status = status;
    m.type = type;
    m.timestamp = QDateTime(QDate(2026, 6, 15), QTime(9, 5));
    return m;
}

} // namespace

// What the frame of a message bubble shows: the delivery label of own messages, the footer,
// the forwarded label, the keys of the bubble and the measures of its frame.
class TestBubbleRules : public QObject {
    Q_OBJECT

private slots:
    // The order of the rules matters. Queued, sending and failed win over both flags, since such a
    // message has not gone out. After them a played voice message shows played, then a read
    // message shows read, and otherwise the status itself decides. The played flag counts for
    // audio only: a delivered text with it stays delivered, while a delivered voice message with
    // it becomes played.
    void deliveryStatus_data()
    {
        QTest::addColumn<MessageStatus>("status");
        QTest::addColumn<MessageType>("type");
        QTest::addColumn<bool>("isRead");
        QTest::addColumn<bool>("audioPlayed");
        QTest::addColumn<TickStatus>("expected");

        // Typed constants keep the rows short and still put a MessageType into the column, whose
        // type each value must match exactly.
        const auto text = MessageType::text;
        const auto voice = MessageType::audio;
        QTest::newRow("queued") << MessageStatus::queued << text << false << false << TickStatus::queued;
        QTest::newRow("queued stays queued when read") << MessageStatus::queued << text << true << false << TickStatus::queued;
        QTest::newRow("queued voice played") << MessageStatus::queued << voice << true << true << TickStatus::queued;
        QTest::newRow("sending") << MessageStatus::sending << text << true << false << TickStatus::sending;
        QTest::newRow("sending voice played") << MessageStatus::sending << voice << false << true << TickStatus::sending;
        QTest::newRow("sent") << MessageStatus::sent << text << false << false << TickStatus::sent;
        QTest::newRow("sent and read") << MessageStatus::sent << text << true << false << TickStatus::read;
        QTest::newRow("sent voice played") << MessageStatus::sent << voice << false << true << TickStatus::played;
        QTest::newRow("delivered") << MessageStatus::delivered << text << false << false << TickStatus::delivered;
        QTest::newRow("delivered and read") << MessageStatus::delivered << text << true << false << TickStatus::read;
        QTest::newRow("delivered voice played") << MessageStatus::delivered << voice << false << true << TickStatus::played;
        QTest::newRow("delivered voice read, not played") << MessageStatus::delivered << voice << true << false << TickStatus::read;
        QTest::newRow("played flag on a text counts for nothing") << MessageStatus::delivered << text << false << true << TickStatus::delivered;
        QTest::newRow("played flag on a text, read") << MessageStatus::delivered << text << true << true << TickStatus::read;
        QTest::newRow("played flag on an image") << MessageStatus::sent << MessageType::image << false << true << TickStatus::sent;
        QTest::newRow("read") << MessageStatus::read << text << false << false << TickStatus::read;
        QTest::newRow("read voice played") << MessageStatus::read << voice << false << true << TickStatus::played;
        QTest::newRow("failed") << MessageStatus::failed << text << false << false << TickStatus::failed;
        QTest::newRow("failed stays failed when read") << MessageStatus::failed << voice << true << true << TickStatus::failed;
    }
    void deliveryStatus()
    {
        QFETCH(MessageStatus, status);
        QFETCH(MessageType, type);
        QFETCH(bool, isRead);
        QFETCH(bool, audioPlayed);
        QFETCH(TickStatus, expected);
        // Compared as text, so that a failure prints the names of the ticks.
        QCOMPARE(textForm(deriveTickStatus(status, type, isRead, audioPlayed)), textForm(expected));
    }

    // Colour and weight form three groups: read and played are blue and bolder, failed takes the
    // error colour, and the others fade the foreground to 72 percent.
    void deliveryLabelLooks_data()
    {
        QTest::addColumn<TickStatus>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("weight");

        const QColor foreground(Qt::white);
        // The same value as the error colour handed to tickColour below, so the failed row proves
        // that the colour comes from the caller.
        const QColor error(0xB3, 0x26, 0x1E);
        const QColor faded = QColor::fromRgbF(1, 1, 1, 0.72f);
        const QColor blue = QColor::fromRgba(0xFF9BE0FF);
        QTest::newRow("queued") << TickStatus::queued << "Aguardando" << faded << 600;
        QTest::newRow("sending") << TickStatus::sending << "Enviando" << faded << 600;
        QTest::newRow("sent") << TickStatus::sent << "Enviado" << faded << 600;
        QTest::newRow("delivered") << TickStatus::delivered << "Entregue" << faded << 600;
        QTest::newRow("read") << TickStatus::read << "Lida" << blue << 700;
        QTest::newRow("played") << TickStatus::played << "Reproduzido" << blue << 700;
        QTest::newRow("failed") << TickStatus::failed << "Falhou" << error << 600;
    }
    void deliveryLabelLooks()
    {
        QFETCH(TickStatus, status);
        QFETCH(QString, label);
        QFETCH(QColor, colour);
        QFETCH(int, weight);
        QCOMPARE(tickLabel(status), label);
        const QColor shown = tickColour(status, Qt::white, QColor(0xB3, 0x26, 0x1E));
        // rgb() reports the colour as opaque whatever its alpha, so the fading needs the second
        // comparison.
        QCOMPARE(shown.rgb(), colour.rgb());
        QCOMPARE(shown.alpha(), colour.alpha());
        QCOMPARE(tickWeight(status), weight);
        // The name of each status has to lead back to that same status.
        QCOMPARE(tickStatusFromName(tickStatusName(status)), std::optional<TickStatus>(status));
    }

    // A dark foreground shows that the faded colour is built from the argument and is not a fixed
    // white. Only the alpha changes: 255 * 0.72 = 183.6, rounded to 184. The red error colour must
    // play no part for a delivered message.
    void deliveryLabelFadesTheGivenForeground()
    {
        const QColor onSurface(0x1A, 0x1C, 0x1E);
        const QColor shown = tickColour(TickStatus::delivered, onSurface, Qt::red);
        QCOMPARE(shown.rgb(), onSurface.rgb());
        QCOMPARE(shown.alpha(), qRound(255 * 0.72));
    }

    void statusNames()
    {
        QCOMPARE(textForm(TickStatus::played), QStringLiteral("TickStatus.played"));
        QCOMPARE(tickStatusFromName(u"delivered"), std::optional<TickStatus>(TickStatus::delivered));
        // Names are matched exactly, with their case, and an unknown or empty name gives no status
        // instead of a default one.
        QCOMPARE(tickStatusFromName(u"Delivered"), std::nullopt);
        QCOMPARE(tickStatusFromName(u""), std::nullopt);
    }

    // Retry needs three things at once: the message is one's own, it has failed, and the place it
    // is shown in can retry. Without the last, as in favourites, the failure is shown as a plain
    // label. Another person's message shows no delivery at all, even when failed.
    void footer_data()
    {
        QTest::addColumn<bool>("isMine");
        QTest::addColumn<MessageStatus>("status");
        QTest::addColumn<bool>("canRetry");
        QTest::addColumn<BubbleFooter::Delivery>("delivery");
        QTest::addColumn<TickStatus>("tick");

        using D = BubbleFooter::Delivery;
        QTest::newRow("other person's sent message") << false << MessageStatus::sent << false << D::none << TickStatus::sent;
        QTest::newRow("other person's failed message") << false << MessageStatus::failed << true << D::none << TickStatus::sent;
        QTest::newRow("own delivered") << true << MessageStatus::delivered << false << D::label << TickStatus::delivered;
        QTest::newRow("own delivered, retry given") << true << MessageStatus::delivered << true << D::label << TickStatus::delivered;
        QTest::newRow("own queued") << true << MessageStatus::queued << true << D::label << TickStatus::queued;
        QTest::newRow("own failed in the chat") << true << MessageStatus::failed << true << D::retry << TickStatus::failed;
        QTest::newRow("own failed in favourites") << true << MessageStatus::failed << false << D::label << TickStatus::failed;
    }
    void footer()
    {
        QFETCH(bool, isMine);
        QFETCH(MessageStatus, status);
        QFETCH(bool, canRetry);
        QFETCH(BubbleFooter::Delivery, delivery);
        QFETCH(TickStatus, tick);
        const BubbleFooter footer = BubbleFooter::of(bubbleRulesMessage(status), isMine, canRetry);
        QCOMPARE(footer.delivery, delivery);
        // With no delivery shown the tick has no meaning, so the value in those rows only fills
        // the column.
        if (delivery != BubbleFooter::Delivery::none)
            QCOMPARE(textForm(footer.tick), textForm(tick));
        QCOMPARE(footer.time, QStringLiteral("09:05"));
    }

    // A message is edited when it has an original id at all, whatever the number, so id 0 must not
    // be taken for "not edited". The star and the edited mark are independent of each other.
    void footerMarks_data()
    {
        QTest::addColumn<bool>("favourite");
        QTest::addColumn<std::optional<qint64>>("editedFrom");
        QTest::addColumn<bool>("star");
        QTest::addColumn<bool>("edited");
        QTest::newRow("plain") << false << std::optional<qint64>() << false << false;
        QTest::newRow("favourite") << true << std::optional<qint64>() << true << false;
        QTest::newRow("edited") << false << std::optional<qint64>(3) << false << true;
        QTest::newRow("edited from id 0 is still an edit") << false << std::optional<qint64>(0) << false << true;
        QTest::newRow("both") << true << std::optional<qint64>(3) << true << true;
    }
    void footerMarks()
    {
        QFETCH(bool, favourite);
        QFETCH(std::optional<qint64>, editedFrom);
        QFETCH(bool, star);
        QFETCH(bool, edited);
        Message m = bubbleRulesMessage();
        m.isFavorite = favourite;
        m.editedFromId = editedFrom;
        // The marks are asked for on another person's message, so they cannot depend on the
        // delivery part, which is absent there.
        const BubbleFooter footer = BubbleFooter::of(m, false, false);
        QCOMPARE(footer.star, star);
        QCOMPARE(footer.edited, edited);
    }

    // The time has two digits each for hours and minutes on a 24-hour clock. Seconds are cut off,
    // not rounded: 09:05:59 shows "09:05". An invalid time gives an empty text.
    void footerTime_data()
    {
        QTest::addColumn<QDateTime>("timestamp");
        QTest::addColumn<QString>("shown");
        QTest::newRow("morning") << QDateTime(QDate(2026, 6, 15), QTime(9, 5, 59)) << "09:05";
        QTest::newRow("evening, 24-hour") << QDateTime(QDate(2026, 6, 15), QTime(23, 59)) << "23:59";
        QTest::newRow("midnight") << QDateTime(QDate(2026, 6, 15), QTime(0, 0)) << "00:00";
        QTest::newRow("no time") << QDateTime() << "";
    }
    void footerTime()
    {
        QFETCH(QDateTime, timestamp);
        QFETCH(QString, shown);
        QCOMPARE(BubbleFooter::timeText(timestamp), shown);
    }

    void footerTimeIsLocal()
    {
        // The same instant given in UTC and in local time reads the same.
        const QDateTime local(QDate(2026, 1, 10), QTime(14, 30));
        QCOMPARE(BubbleFooter::timeText(local.toUTC()), QStringLiteral("14:30"));
        // The offset is 5 hours and 30 minutes, 19800 seconds, so a conversion that handled whole
        // hours only would be caught.
        QCOMPARE(BubbleFooter::timeText(local.toOffsetFromUtc(5 * 3600 + 1800)), QStringLiteral("14:30"));
    }

    // The origin holds a user and a group parted by "||", and each piece is trimmed. A display
    // name replaces the user in the first line but never the group. The origin decides whether
    // there is a label: a blank one gives none, even with a display name, while "||Equipe" gives a
    // bare "Encaminhada" and the group line.
    void forwardedLabel_data()
    {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("group");
        QTest::newRow("user") << "bia" << "" << true << "Encaminhada de: bia" << "";
        QTest::newRow("user and group") << "bia||Equipe" << "" << true << "Encaminhada de: bia" << "Grupo: Equipe";
        QTest::newRow("pieces trimmed") << "  bia || Equipe  " << "" << true << "Encaminhada de: bia" << "Grupo: Equipe";
        QTest::newRow("display name takes the user's place") << "bia||Equipe" << " Beatriz " << true
                                                             << "Encaminhada de: Beatriz" << "Grupo: Equipe";
        QTest::newRow("group only") << "||Equipe" << "" << true << "Encaminhada" << "Grupo: Equipe";
        QTest::newRow("group only, display name") << "||Equipe" << "Beatriz" << true << "Encaminhada de: Beatriz"
                                                  << "Grupo: Equipe";
        QTest::newRow("blank origin shows nothing, even with a display name") << "   " << "Beatriz" << false << "" << "";
        QTest::newRow("no origin") << "" << "" << false << "" << "";
        QTest::newRow("empty group piece") << "bia||  " << "" << true << "Encaminhada de: bia" << "";
        QTest::newRow("third piece ignored") << "bia||Equipe||x" << "" << true << "Encaminhada de: bia" << "Grupo: Equipe";
        QTest::newRow("blank display name keeps the user") << "bia" << "   " << true << "Encaminhada de: bia" << "";
        // The names come from a message, so the label has to keep their angle brackets as they
        // were typed.
        QTest::newRow("names shaped like markup stay text") << "<b>bia</b>||<i>g</i>" << "" << true
                                                          << "Encaminhada de: <b>bia</b>" << "Grupo: <i>g</i>";
        // The null character is added as a QChar, because a plain string literal would end at it;
        // the label drops it and shows "bia".
        QTest::newRow("broken text is cleaned") << QStringLiteral("bi") + QChar(0) + QStringLiteral("a") << "" << true << "Encaminhada de: bia" << "";
    }
    void forwardedLabel()
    {
        QFETCH(QString, origin);
        QFETCH(QString, displayName);
        QFETCH(bool, shown);
        QFETCH(QString, first);
        QFETCH(QString, group);
        Message m = bubbleRulesMessage();
        m.forwardedFrom = origin;
        // An empty column leaves the field unset, while the row of three spaces does set it, so a
        // missing name and a blank one are both covered.
        if (!displayName.isEmpty())
            m.forwardedFromDisplayName = displayName;
        const std::optional<ForwardedLabel> label = ForwardedLabel::of(m);
        QCOMPARE(label.has_value(), shown);
        if (label) {
            QCOMPARE(label->firstLine, first);
            QCOMPARE(label->groupLine, group);
        }
    }

    // The two keys treat the id differently. The message key uses it only when it is positive,
    // then falls back to the nonce, then to the time. The swipe key uses whatever id there is, so
    // -5 gives "msg-swipe--5" with two dashes, and 0 gives "msg-swipe-0"; without an id it joins
    // the time and the sender and leaves the nonce out.
    void keys_data()
    {
        QTest::addColumn<std::optional<qint64>>("id");
        QTest::addColumn<QString>("nonce");
        QTest::addColumn<QString>("messageKey");
        QTest::addColumn<QString>("swipeKey");
        // 2026-06-15 09:05 local, in microseconds since the epoch.
        const qint64 micros = QDateTime(QDate(2026, 6, 15), QTime(9, 5)).toMSecsSinceEpoch() * 1000;
        // Worked out from the same local time as the message, so the expected keys hold in
        // whatever time zone the test runs.
        const QString ts = QString::number(micros);
        QTest::newRow("server id") << std::optional<qint64>(42) << "n1" << "msg-id-42" << "msg-swipe-42";
        QTest::newRow("temporary id") << std::optional<qint64>(-5) << "n1" << "msg-nonce-n1" << "msg-swipe--5";
        QTest::newRow("id 0") << std::optional<qint64>(0) << "" << "msg-ts-" + ts << "msg-swipe-0";
        QTest::newRow("no id, nonce") << std::optional<qint64>() << "n1" << "msg-nonce-n1" << "msg-swipe-" + ts + "-ana";
        QTest::newRow("no id, no nonce") << std::optional<qint64>() << "" << "msg-ts-" + ts << "msg-swipe-" + ts + "-ana";
    }
    void keys()
    {
        QFETCH(std::optional<qint64>, id);
        QFETCH(QString, nonce);
        QFETCH(QString, messageKey);
        QFETCH(QString, swipeKey);
        Message m = bubbleRulesMessage();
        m.id = id;
        m.clientNonce = nonce;
        QCOMPARE(BubbleKeys::messageKey(m), messageKey);
        QCOMPARE(BubbleKeys::swipeKey(m), swipeKey);
    }

    // Follows one message as it gains fields, from the weakest key to the strongest: the time, the
    // nonce, then the server's id. The key therefore changes at the moment a positive id arrives,
    // and code that remembers a key has to expect that.
    void messageKeySteps()
    {
        Message m;
        // Given in UTC, with 123 milliseconds, to show that the key counts microseconds:
        // 1700000000123 becomes 1700000000123000.
        m.timestamp = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);
        QCOMPARE(BubbleKeys::messageKey(m), QStringLiteral("msg-ts-1700000000123000"));
        m.clientNonce = QStringLiteral("n1");
        QCOMPARE(BubbleKeys::messageKey(m), QStringLiteral("msg-nonce-n1"));
        m.id = -4; // a local row keeps its nonce key
        QCOMPARE(BubbleKeys::messageKey(m), QStringLiteral("msg-nonce-n1"));
        m.id = 42;
        QCOMPARE(BubbleKeys::messageKey(m), QStringLiteral("msg-id-42"));
    }

    // The reverse of keyOfServerId, with the same limit as the message key: only a positive number
    // after "msg-id-" is a server id. A nonce key gives nothing even when its nonce looks like a
    // number, so "msg-nonce-42" is not message 42.
    void serverIdOfKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<std::optional<qint64>>("id");
        QTest::newRow("server id") << "msg-id-42" << std::optional<qint64>(42);
        // Passes a built key back in, so the two functions cannot drift apart in their prefix.
        QTest::newRow("built back") << BubbleKeys::keyOfServerId(7) << std::optional<qint64>(7);
        QTest::newRow("zero") << "msg-id-0" << std::optional<qint64>();
        QTest::newRow("negative") << "msg-id--5" << std::optional<qint64>();
        QTest::newRow("not a number") << "msg-id-x1" << std::optional<qint64>();
        QTest::newRow("bare prefix") << "msg-id-" << std::optional<qint64>();
        QTest::newRow("nonce key") << "msg-nonce-42" << std::optional<qint64>();
    }
    void serverIdOfKey()
    {
        QFETCH(QString, key);
        QFETCH(std::optional<qint64>, id);
        QCOMPARE(BubbleKeys::serverIdOfKey(key), id);
    }

    // The margins are left, top, right and bottom. The wide one, 64, lies on the side away from
    // the writer, which sets own bubbles to the right and the others to the left. The first bubble
    // of a run has 6 above it instead of 2, and its bottom corner on the writer's side shrinks
    // from 16 to 4.
    void frameLook_data()
    {
        QTest::addColumn<bool>("isMine");
        QTest::addColumn<bool>("startsRun");
        QTest::addColumn<qreal>("bottomLeft");
        QTest::addColumn<qreal>("bottomRight");
        QTest::addColumn<QMarginsF>("margins");
        QTest::newRow("own, first of a run") << true << true << 16.0 << 4.0 << QMarginsF(64, 6, 8, 2);
        QTest::newRow("own, inside a run") << true << false << 16.0 << 16.0 << QMarginsF(64, 2, 8, 2);
        QTest::newRow("other, first of a run") << false << true << 4.0 << 16.0 << QMarginsF(8, 6, 64, 2);
        QTest::newRow("other, inside a run") << false << false << 16.0 << 16.0 << QMarginsF(8, 2, 64, 2);
    }
    void frameLook()
    {
        QFETCH(bool, isMine);
        QFETCH(bool, startsRun);
        QFETCH(qreal, bottomLeft);
        QFETCH(qreal, bottomRight);
        QFETCH(QMarginsF, margins);
        // The theme values are the dark flag, the surface and the foreground; this test leaves the
        // colours aside and looks at the measures only.
        const BubbleLook look = BubbleLook::of(isMine, startsRun, {false, Qt::white, Qt::black});
        // The top corners, the padding and the greatest width are the same in each row, so they
        // are written here and not in the table.
        QCOMPARE(look.corners.topLeft, 16.0);
        QCOMPARE(look.corners.topRight, 16.0);
        QCOMPARE(look.corners.bottomLeft, bottomLeft);
        QCOMPARE(look.corners.bottomRight, bottomRight);
        QCOMPARE(look.margins, margins);
        QCOMPARE(look.padding, QMarginsF(13, 9, 13, 7));
        QCOMPARE(look.maxWidth, 520.0);
    }

    // Own bubbles have the same fill, white text and no border in both themes. Another person's
    // bubble takes its fill from the theme only when light; when dark it has a fill of its own,
    // though its text still has the theme's foreground. The shadow depends on the theme alone: 255
    // * 0.06 = 15.3 gives an alpha of 15, and 255 * 0.18 = 45.9 gives 46.
    void frameColours_data()
    {
        QTest::addColumn<bool>("isMine");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("foreground");
        QTest::addColumn<QColor>("border");
        QTest::addColumn<qreal>("borderWidth");
        QTest::addColumn<int>("shadowAlpha");
        const QColor surfaceHighest(0xE2, 0xE2, 0xE6);
        const QColor onSurface(0x1A, 0x1C, 0x1E);
        QTest::newRow("own, light") << true << false << QColor(0x20, 0xA0, 0x78) << QColor(Qt::white) << QColor(Qt::transparent)
                                    << 0.0 << qRound(255 * 0.06);
        QTest::newRow("own, dark") << true << true << QColor(0x20, 0xA0, 0x78) << QColor(Qt::white) << QColor(Qt::transparent)
                                   << 0.0 << qRound(255 * 0.18);
        QTest::newRow("other, light") << false << false << surfaceHighest << onSurface << QColor(0xDD, 0xE3, 0xF5) << 1.0
                                      << qRound(255 * 0.06);
        QTest::newRow("other, dark") << false << true << QColor(0x2C, 0x33, 0x44) << onSurface
                                     << QColor::fromRgbF(1, 1, 1, 0.06f) << 1.0 << qRound(255 * 0.18);
    }
    void frameColours()
    {
        QFETCH(bool, isMine);
        QFETCH(bool, dark);
        QFETCH(QColor, fill);
        QFETCH(QColor, foreground);
        QFETCH(QColor, border);
        QFETCH(qreal, borderWidth);
        QFETCH(int, shadowAlpha);
        // The surface and the foreground passed here equal the ones in the table, so the rows show
        // which colours are taken from the theme and which are fixed.
        const BubbleLook look = BubbleLook::of(isMine, true, {dark, QColor(0xE2, 0xE2, 0xE6), QColor(0x1A, 0x1C, 0x1E)});
        QCOMPARE(look.fill, fill);
        QCOMPARE(look.foreground, foreground);
        // rgba() brings both colours to 8 bits a channel, so a border built from fractions is not
        // told apart by the finer values QColor keeps inside.
        QCOMPARE(look.border.rgba(), border.rgba());
        QCOMPARE(look.borderWidth, borderWidth);
        QCOMPARE(look.shadow.rgb(), QColor(Qt::black).rgb());
        QCOMPARE(look.shadow.alpha(), shadowAlpha);
        QCOMPARE(look.shadowOffsetY, 1.0);
        QCOMPARE(look.shadowBlur, 3.0);
    }

    // Both backgrounds are the primary colour made translucent, stronger in the dark theme, and
    // the highlight is stronger than the selection in each. In the dark theme 255 * 0.24 = 61.2
    // gives an alpha of 61 for the highlight, against 46 for the selection.
    void rowBackgrounds_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("highlightAlpha");
        QTest::addColumn<int>("selectedAlpha");
        QTest::newRow("light") << false << qRound(255 * 0.14) << qRound(255 * 0.10);
        QTest::newRow("dark") << true << qRound(255 * 0.24) << qRound(255 * 0.18);
    }
    void rowBackgrounds()
    {
        QFETCH(bool, dark);
        QFETCH(int, highlightAlpha);
        QFETCH(int, selectedAlpha);
        const QColor primary(0x20, 0x60, 0xC0);
        // The hue must be the caller's primary colour unchanged; the theme may alter the alpha
        // only.
        QCOMPARE(BubbleLook::highlightColour(primary, dark).rgb(), primary.rgb());
        QCOMPARE(BubbleLook::highlightColour(primary, dark).alpha(), highlightAlpha);
        QCOMPARE(BubbleLook::selectedColour(primary, dark).rgb(), primary.rgb());
        QCOMPARE(BubbleLook::selectedColour(primary, dark).alpha(), selectedAlpha);
    }
};

KOVA_TEST_GUILESS_MAIN(TestBubbleRules)
#include "tst_bubble_rules.moc"
