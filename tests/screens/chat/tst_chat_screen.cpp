#include "app/router/router.h"
#include "app/shell/navigation_host.h"
#include "core/conversation/dm_conversation_id.h"
#include "core/time/clock_provider.h"
#include "data/http/sessionless_api_client_provider.h"
#include "data/media/providers.h"
#include "data/local/app_database_provider.h"
#include "features/auth/data/auth_providers.h"
#include "features/chat/data/messages_repository_provider.h"
#include "screens/chat/controller/chat_controller_provider.h"
#include "screens/chat/bodies/message_body_content.h"
#include "screens/chat/screen/chat_screen_view_model.h"
#include "screens/chat/timeline_model.h"
#include "data/storage/storage_keys.h"
#include "screens/chat/actions/message_action_rules.h"
#include "screens/forward/recipient_rows_model.h"
#include "screens/forward/recipients_view_model.h"
#include "features/contacts/data/contact_nicknames_notifier.h"
#include "features/contacts/data/contacts_providers.h"
#include "platform/camera/quick_camera_picker.h"
#include "platform/media/desktop_image_picker.h"
#include "platform/media/media_platform_providers.h"
#include "platform/storage/key_value_store_provider.h"
#include "platform/storage/known_folders_provider.h"
#include "services/session/open_session_provider.h"
#include "services/session/session_providers.h"
#include "services/ws/ws_event_router.h"
#include "services/ws/ws_event_router_provider.h"
#include "shared/avatar/avatar_face.h"
#include "shared/navigation/pedido_de_foco_provider.h"
#include "support/harness/literal_text.h"
#include "support/harness/qml_harness.h"
#include "support/harness/queued_turns.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_camera_session.h"
#include "support/platform/fake_clipboard.h"
#include "support/platform/fake_connectivity_source.h"
#include "support/platform/fake_file_picker.h"
#include "support/platform/in_memory_key_value_store.h"

#include "chat_screen_wiring.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

using namespace std::chrono_literals;

namespace {

// Generous, for loaded machines and sanitized builds; nothing waits this long when all goes well.
constexpr int kChatScreenWaitMs = 15000;

QJsonObject chatScreenServerMessage(qint64 id, const QString& sender, const QString& text, qint64 ts)
{
    return {{"id", id}, {"conversation_id", ChatControllerRig::kGroup}, {"sender", sender},
            {"message", text}, {"msg_type", "text"}, {"ts", ts}};
}

// A picture message (or, with `type` "file", an image sent as a file).
QJsonObject chatScreenServerPicture(qint64 id, const QString& caption, qint64 ts, const char* type = "image")
{
    QJsonObject message = chatScreenServerMessage(id, QStringLiteral("ana"), QString(), ts);
    message.insert("msg_type", type);
    message.insert("file_name", QStringLiteral("foto%1.png").arg(id));
    message.insert("file_mime", "image/png");
    if (!caption.isEmpty())
        message.insert("caption", caption);
    return message;
}

// A reply to message `replyTo`.
QJsonObject chatScreenServerReply(qint64 id, const QString& sender, const QString& text, qint64 ts, qint64 replyTo)
{
    QJsonObject message = chatScreenServerMessage(id, sender, text, ts);
    message.insert("reply_to_id", replyTo);
    return message;
}

// Every picture address the rows of a history hand out, in order: each avatar's and each
// message body's server picture, noted whenever it changes, in the rows the list has and in
// those it makes later; and the messages each row has shown. A row that the list reuses
// takes its new message's fields one at a time; whether the picture loader reaches the
// server with an address that stood only in between depends on its thread's timing, so
// every address handed out is kept here.
class HistoryPictureAddresses : public QObject {
public:
    explicit HistoryPictureAddresses(QQuickItem* list)
        : m_rows(list->property("contentItem").value<QQuickItem*>())
    {
        connect(m_rows, &QQuickItem::childrenChanged, this, &HistoryPictureAddresses::follow);
        follow();
    }

    /// The messages (their keys) a followed row has shown, in order.
    QStringList keysShownBy(QQuickItem* row) const { return m_keys.value(row); }
    /// The addresses handed out that contain `part`.
    QStringList containing(const QString& part) const { return m_addresses.filter(part); }

private:
    void follow()
    {
        for (QQuickItem* row : m_rows->childItems()) {
            if (!row->objectName().startsWith(u"historyRow:"_qs) || m_followed.contains(row))
                continue;
            m_followed.insert(row);
            m_keys[row].append(row->objectName().mid(11));
            connect(row, &QObject::objectNameChanged, this, [this, row] { m_keys[row].append(row->objectName().mid(11)); });
            if (auto* avatar = qobject_cast<AvatarFace*>(QmlHarness::findUnder(row, u"bubble.avatar"_qs))) {
                note(avatar->imageUrl());
                connect(avatar, &AvatarFace::imageUrlChanged, this, [this, avatar] { note(avatar->imageUrl()); });
            }
            if (auto* body = row->findChild<MessageBodyContent*>()) {
                note(body->imageUrl());
                connect(body, &MessageBodyContent::changed, this, [this, body] { note(body->imageUrl()); });
            }
        }
    }
    void note(const QString& address)
    {
        if (!address.isEmpty())
            m_addresses.append(address);
    }

    QQuickItem* m_rows;
    QSet<QQuickItem*> m_followed;
    QHash<QQuickItem*, QStringList> m_keys;
    QStringList m_addresses;
};

// The ways a picture is picked in the chat, each answered by the test: the camera page over
// a camera the test drives, the file dialog and the clipboard; and the group's controller
// whose media service picks with them.
struct ChatScreenPictureSources {
    std::shared_ptr<FakeCameraSession::State> camera = std::make_shared<FakeCameraSession::State>();
    QPointer<FakeCameraSession> session;
    std::shared_ptr<FakeFilePicker> files = std::make_shared<FakeFilePicker>();
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    std::shared_ptr<ChatController> controller;

    explicit ChatScreenPictureSources(ChatControllerRig& rig)
    {
        auto cameraPage = std::make_shared<QuickCameraPicker>(
            [this] {
                auto opened = std::make_unique<FakeCameraSession>(camera);
                session = opened.get();
                return opened;
            },
            rig.rig.folders, rig.rig.clock);
        controller = rig.controllerWithPickers(std::make_shared<DesktopImagePicker>(files, cameraPage), files);
    }
    ~ChatScreenPictureSources() { controller->dispose(); }
};

QByteArray chatScreenJpeg()
{
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// Leaves the application inactive, with no window active, as it is before its first window
// ever is, whatever ran before in the process: the next window shown is the application's
// first activation. The offscreen platform takes the application's state from the focus
// window, and a window that goes while the focus is being handed to it leaves none with the
// focus.
bool leaveApplicationInactive()
{
    QWindow holder;
    holder.show();
    if (!QTest::qWaitForWindowActive(&holder))
        return false;
    {
        QWindow passing;
        passing.show(); // the focus is handed to it, and delivered once it is gone
    }
    return QTest::qWaitFor([] { return QGuiApplication::applicationState() == Qt::ApplicationInactive; },
                           kChatScreenWaitMs);
}

} // namespace

// The chat screen over a real messages repository, cache and controller, against the fake
// chat server: opening, sending with the ticks that follow the server, the offline queue,
// failures, selection mode, the unread divider, and the jump to a quoted message that is
// several pages back.
class TestChatScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<ChatControllerRig> rig;
    std::unique_ptr<QmlHarness> harness;
    // The router's own container: it delivers the server's events to the same repository.
    std::unique_ptr<ProviderContainer> routerContainer;
    std::shared_ptr<WsEventRouter> router;
    // The pages' router and its stacks, for a chat shown in the shell's stack.
    std::shared_ptr<Router> pages;
    std::unique_ptr<NavigationHost> navigation;
    QQuickItem* root = nullptr;
    ChatScreenViewModel* vm = nullptr;
    QQuickItem* list = nullptr;
    // The user's contacts: "ana" is one.
    std::shared_ptr<ContactsRepository> contacts;
    std::shared_ptr<ContactListStream> accepted;
    // The device's settings, where the nicknames are kept.
    std::shared_ptr<InMemoryKeyValueStore> settings;
    // Where a test that sends pictures picks them (see wirePictureSources).
    std::unique_ptr<ChatScreenPictureSources> pictures;

    // Nicknames given on this device before the screen opens: user -> nickname.
    void giveNicknames(const QHash<QString, QString>& nicknames)
    {
        QJsonObject map;
        for (auto it = nicknames.cbegin(); it != nicknames.cend(); ++it)
            map.insert(it.key(), QJsonObject{{"nickname", it.value()}, {"show_in_lists", false}});
        settings->values.insert(StorageKeys::contactNicknames, QString::fromUtf8(QJsonDocument(map).toJson()));
    }

    // The group's members on the server besides the user: user -> display name.
    void groupMembers(const QList<QPair<QString, QString>>& members)
    {
        rig->rig.server->state().actingUser = QStringLiteral("eu");
        QJsonArray list{QJsonObject{{"user_name", "eu"}, {"display_name", "Eu"}, {"role", "admin"}, {"is_pending", 0}}};
        for (const auto& [user, name] : members)
            list.append(QJsonObject{{"user_name", user}, {"display_name", name}, {"role", "member"}, {"is_pending", 0}});
        rig->rig.server->state().groups.insert(ChatControllerRig::kGroup,
                                               QJsonObject{{"id", ChatControllerRig::kGroup}, {"title", "Equipa"},
                                                           {"members", list}});
    }

    QString textOf(QQuickItem* item) const { return item ? item->property("text").toString() : QStringLiteral("<none>"); }
    QString textUnder(const QString& key, const QString& objectName) const
    {
        return textOf(QmlHarness::findUnder(QmlHarness::findUnder(list, QStringLiteral("bubble:") + key), objectName));
    }

    // Server history of the group: `count` messages from ana, one minute apart, the last one
    // a minute ago. A message sent in the test is stamped "now" by the server's clock, which
    // the client learns from the whole seconds of the replies' Date header: it may run up to a
    // second behind, and a seeded message stamped "now" would then sort after the sent one.
    void seed(int count, qint64 unread = 0)
    {
        FakeMessagesState& messages = rig->rig.server->state().messages;
        const qint64 start = rig->rig.clock->nowMs() - qint64(count + 1) * 60'000;
        for (int i = 1; i <= count; ++i)
            messages.messages << chatScreenServerMessage(i, "ana", QStringLiteral("mensagem %1").arg(i), start + i * 60'000);
        messages.nextMessageId = count + 1;
        publishGroup(QStringLiteral("Equipa"), unread);
    }

    // Server history of the group: these messages, whose ids run from 1.
    void seedMessages(const QList<QJsonObject>& history)
    {
        FakeMessagesState& messages = rig->rig.server->state().messages;
        messages.messages << history;
        seed(0);
        messages.nextMessageId = history.size() + 1;
    }

    // The group as the server's sidebar lists it (the conversation list fetches it when the
    // screen opens).
    void publishGroup(const QString& title, qint64 unread = 0)
    {
        QJsonObject& row = rig->rig.server->state().sidebar.addGroup(ChatControllerRig::kGroup, title);
        row.insert(QStringLiteral("unread_count"), unread);
    }

    // The conversation list told the server the conversation was read.
    bool markedRead(qint64 id) const
    {
        for (const FakeRequest& request : rig->rig.server->requestsTo(QStringLiteral("/api/conversation_sidebar_action.php"))) {
            const QJsonObject body = request.json();
            if (body.value("acao").toString() == u"marcar_lida" && body.value("alvo").toString() == QStringLiteral("group:%1").arg(id))
                return true;
        }
        return false;
    }

    // The providers the screen reads; "ana" is an accepted contact.
    void wireScreen()
    {
        if (!accepted->hasValue()) {
            Contact ana;
            ana.ownerName = QStringLiteral("eu");
            ana.contactName = QStringLiteral("ana");
            ana.status = ContactStatus::Accepted;
            accepted->publish({ana});
        }
        contacts = wireChatScreen(harness->container, *rig, router, settings, accepted);
    }

    bool open(qint64 conversationId = ChatControllerRig::kGroup)
    {
        wireScreen();
        return show(conversationId);
    }
    // The screen over the providers wired before.
    bool show(qint64 conversationId = ChatControllerRig::kGroup)
    {
        root = harness->load(QStringLiteral("screens/chat/screen/ChatScreen.qml"),
                             {{"routeArguments", QVariantMap{{"conversationId", conversationId}}}}, {900, 700});
        if (!root)
            return false;
        vm = root->findChild<ChatScreenViewModel*>();
        list = harness->find(QStringLiteral("chatHistory"));
        return vm && list;
    }

    // The chat at "/chat/<id>" as the shell's stack shows it, opened through a router of
    // its own: `root` is the stack, `vm` and `list` belong to the chat shown.
    bool openInShellStack(qint64 conversationId = ChatControllerRig::kGroup)
    {
        wireScreen();
        pages = std::make_shared<Router>(RouterSessionState::Authenticated);
        navigation = std::make_unique<NavigationHost>();
        navigation->setRouter(pages);
        root = harness->load(QStringLiteral("app/shell/RoutedStackView.qml"),
                             {{"navigation", QVariant::fromValue<QObject*>(navigation.get())},
                              {"shellStack", true},
                              {"desktop", true}},
                             {900, 700});
        if (!root)
            return false;
        pages->go(QStringLiteral("/chat/%1").arg(conversationId));
        QQuickItem* chat = shownChat();
        vm = chat ? chat->findChild<ChatScreenViewModel*>() : nullptr;
        list = QmlHarness::findUnder(chat, QStringLiteral("chatHistory"));
        return vm && list;
    }
    // The chat screen on top of the shell's stack.
    QQuickItem* shownChat() const
    {
        QQuickItem* top = root ? root->property("currentItem").value<QQuickItem*>() : nullptr;
        return top && top->objectName() == u"chatScreen" ? top : nullptr;
    }
    qint64 shownConversation() const
    {
        QQuickItem* chat = shownChat();
        return chat ? chat->property("routeArguments").toMap().value(QStringLiteral("conversationId")).toLongLong() : 0;
    }
    // The text of the shown chat's snack bar while it is visible, else empty.
    QString shownNotice() const
    {
        QQuickItem* bar = QmlHarness::findUnder(shownChat(), QStringLiteral("chatSnackBar"));
        QQuickItem* text = QmlHarness::findUnder(shownChat(), QStringLiteral("chatSnackBarText"));
        return bar && text && bar->isVisible() ? text->property("text").toString() : QString();
    }

    int shownCount() const { return list->property("count").toInt(); }
    QVariant newest(int role) const { return vm->timeline()->data(vm->timeline()->index(0), role); }
    QQuickItem* row(const QString& key) const { return QmlHarness::findUnder(list, QStringLiteral("historyRow:") + key); }
    QString ticksOfNewest() const
    {
        QQuickItem* bubble = QmlHarness::findUnder(list, QStringLiteral("bubble:") + newest(TimelineModel::MessageKeyRole).toString());
        QQuickItem* ticks = QmlHarness::findUnder(bubble, QStringLiteral("bubble.ticks"));
        return ticks ? ticks->property("status").toString() : QString();
    }
    // The preview card of a message's bubble, or nullptr.
    QQuickItem* previewCard(const QString& key) const
    {
        return QmlHarness::findUnder(QmlHarness::findUnder(list, QStringLiteral("bubble:") + key), QStringLiteral("messageBody.linkPreview"));
    }
    QString previewTitle(const QString& key) const
    {
        QQuickItem* card = previewCard(key);
        QQuickItem* title = QmlHarness::findUnder(card, QStringLiteral("linkPreviewCard.title"));
        return card && card->isVisible() && title ? title->property("text").toString() : QString();
    }
    // Taps a mention in a message's text: the text view reports the tapped user name.
    void tapMentionIn(const QString& key, const QString& username)
    {
        QQuickItem* text = QmlHarness::findUnder(QmlHarness::findUnder(list, QStringLiteral("bubble:") + key), QStringLiteral("messageBody.text"));
        QVERIFY(text);
        QVERIFY(QMetaObject::invokeMethod(text, "mentionTapped", Q_ARG(QString, username)));
    }

    void typeAndSend(const QString& text)
    {
        QQuickItem* field = harness->find(QStringLiteral("composer.field"));
        QVERIFY(field);
        harness->type(field, text);
        QTest::keyClick(harness->view(), Qt::Key_Return);
    }

    // The providers the screen reads, with the group's controller picking pictures from
    // `pictures` and the composer pasting from its clipboard.
    void wirePictureSources()
    {
        wireScreen();
        pictures = std::make_unique<ChatScreenPictureSources>(*rig);
        harness->container.overrideWithValue(chatControllerProvider(ChatControllerRig::kGroup), pictures->controller);
        harness->container.overrideWithValue<Clipboard>(clipboardProvider, pictures->clipboard);
    }
    // Sends a picture as the user does: from the camera page ("camera"), the file dialog
    // ("files") or the clipboard ("clipboard"), through the preview sheet.
    void sendPicture(const QString& source)
    {
        const auto pickFromMenu = [&](int entry) {
            QVERIFY(QMetaObject::invokeMethod(harness->find(u"chatAttachments"_qs), "showAttachMenu"));
            QObject* menu = harness->findObject(u"attachMenu"_qs);
            QVERIFY(menu);
            QTRY_VERIFY_WITH_TIMEOUT(menu->property("opened").toBool(), kChatScreenWaitMs);
            QVERIFY(QmlHarness::clickWhenInside(
                harness->view(), [&] { return harness->find(QStringLiteral("attachMenuEntry%1").arg(entry)); }, kChatScreenWaitMs));
            QTRY_VERIFY_WITH_TIMEOUT(!menu->property("visible").toBool(), kChatScreenWaitMs);
        };
        if (source == u"camera"_qs) {
            pickFromMenu(1);
            QTRY_VERIFY_WITH_TIMEOUT(pictures->session && pictures->camera->started, kChatScreenWaitMs);
            pictures->session->showFirstFrame();
            QTRY_VERIFY_WITH_TIMEOUT(harness->shows(u"cameraShutter"_qs) && harness->find(u"cameraShutter"_qs)->isEnabled(),
                                     kChatScreenWaitMs);
            QVERIFY(QmlHarness::clickWhenInside(harness->view(), [&] { return harness->find(u"cameraShutter"_qs); },
                                                kChatScreenWaitMs));
        } else if (source == u"files"_qs) {
            QDir().mkpath(rig->rig.folders->documents());
            const QString path = QDir(rig->rig.folders->documents()).filePath(u"ferias.jpg"_qs);
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(chatScreenJpeg());
            file.close();
            pictures->files->answer = {PickedFile{path, u"ferias.jpg"_qs, file.size()}};
            pickFromMenu(0);
        } else {
            pictures->clipboard->setData(u"image/jpeg"_qs, chatScreenJpeg());
            harness->find(u"composer.field"_qs)->forceActiveFocus();
            QTest::keyClick(harness->view(), Qt::Key_V, Qt::ControlModifier);
        }
        QVERIFY(harness->waitUntilShown(u"pastePreviewImage"_qs, kChatScreenWaitMs));
        QVERIFY(QmlHarness::clickWhenInside(harness->view(), [&] { return harness->find(u"pastePreviewSend"_qs); },
                                            kChatScreenWaitMs));
    }
    // Moves the history by whole pages, one at a time as a reader scrolls (older ones for a
    // negative count).
    void scrollPages(int pages)
    {
        for (int page = 0; page < std::abs(pages); ++page) {
            list->setProperty("contentY", list->property("contentY").toReal() + (pages < 0 ? -1 : 1) * list->height());
            harness->settle();
        }
    }

private slots:
    void init()
    {
        rig = std::make_unique<ChatControllerRig>();
        rig->setOnline(true);
        harness = std::make_unique<QmlHarness>();
        accepted = std::make_shared<ContactListStream>();
        settings = std::make_shared<InMemoryKeyValueStore>();
        routerContainer = std::make_unique<ProviderContainer>();
        // What "eu"'s session scope hands the router when it opens.
        routerContainer->read(openSessionProvider)
            ->hold(std::make_shared<SessionObjects>(SessionObjects{"eu", rig->repo, rig->conversations, nullptr}));
        router = std::make_shared<WsEventRouter>(*routerContainer);
    }
    void cleanup()
    {
        harness.reset();
        pictures.reset();
        navigation.reset();
        pages.reset();
        if (contacts)
            contacts->dispose();
        contacts.reset();
        accepted.reset();
        settings.reset();
        router.reset();
        routerContainer.reset();
        rig.reset();
        root = nullptr;
        vm = nullptr;
        list = nullptr;
    }

    void opensWithTheHistoryAndTellsTheRouter()
    {
        seed(3);
        QVERIFY(open());
        QTRY_COMPARE_WITH_TIMEOUT(shownCount(), 3, kChatScreenWaitMs);
        QCOMPARE(harness->find(QStringLiteral("chatTitleText"))->property("text").toString(), QStringLiteral("Equipa"));
        QVERIFY(harness->find(QStringLiteral("voiceCall"))->isVisible());
        QVERIFY(harness->find(QStringLiteral("videoCall"))->isVisible());
        QCOMPARE(router->activeConversationId(), ChatControllerRig::kGroup);
        QTRY_VERIFY_WITH_TIMEOUT(markedRead(ChatControllerRig::kGroup), kChatScreenWaitMs);
        // The newest message stands at the bottom of the view (the rows come with the
        // view's next layout).
        QTRY_VERIFY_WITH_TIMEOUT(row(QStringLiteral("msg-id-3")) && row(QStringLiteral("msg-id-1")), kChatScreenWaitMs);
        QQuickItem* newestRow = row(QStringLiteral("msg-id-3"));
        QQuickItem* oldestRow = row(QStringLiteral("msg-id-1"));
        QVERIFY(newestRow && oldestRow);
        QVERIFY(newestRow->mapToScene({0, 0}).y() > oldestRow->mapToScene({0, 0}).y());

        harness.reset(); // the screen goes: the router no longer treats the chat as open
        QCOMPARE(router->activeConversationId(), qint64(-1));
    }

    // Texts from the server that look like markup show as they are written, wherever the
    // screen puts them: the group's title, the sender's name, the message itself.
    void textsShapedLikeMarkupShowLiterally()
    {
        const QString markup = QStringLiteral("<b>x</b><img src=\"https://tracker.example/p.png\">");
        FakeMessagesState& messages = rig->rig.server->state().messages;
        messages.messages << chatScreenServerMessage(1, QStringLiteral("<i>ana</i>"), markup, rig->rig.clock->nowMs() - 60'000);
        // Control characters, a direction override and a lone surrogate: drawn, not fatal.
        const char16_t controls[] = u"a\u0000b\u001b[31m\u202Efim\u0007\xD800.";
        messages.messages << chatScreenServerMessage(2, QStringLiteral("ana"), QString::fromUtf16(controls, 15),
                                                     rig->rig.clock->nowMs() - 30'000);
        messages.nextMessageId = 3;
        publishGroup(markup);
        QVERIFY(open());
        QTRY_COMPARE_WITH_TIMEOUT(shownCount(), 2, kChatScreenWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(row(QStringLiteral("msg-id-1")) && row(QStringLiteral("msg-id-2")), kChatScreenWaitMs);
        harness->settle();
        QQuickItem* controlText = QmlHarness::findUnder(row(QStringLiteral("msg-id-2")), QStringLiteral("vortelText.label"));
        QVERIFY(controlText);
        QVERIFY2(controlText->property("text").toString().contains(QStringLiteral("fim")),
                 qPrintable(controlText->property("text").toString()));

        const LiteralText::Found title = LiteralText::viewsShowing(root, QStringLiteral("<b>x</b>"));
        QVERIFY2(title.markup.isEmpty(), qPrintable(title.markup.join(u", ")));
        QVERIFY(title.plain.contains(QStringLiteral("chatTitleText")));
        const LiteralText::Found sender = LiteralText::viewsShowing(row(QStringLiteral("msg-id-1")), QStringLiteral("<i>ana</i>"));
        QVERIFY2(sender.markup.isEmpty(), qPrintable(sender.markup.join(u", ")));
        QCOMPARE(sender.plain, QStringList{QStringLiteral("bubble.sender")});
        // The message's own text is drawn from the markup renderer's rich text, in which
        // every character of the message is escaped.
        QQuickItem* body = QmlHarness::findUnder(row(QStringLiteral("msg-id-1")), QStringLiteral("vortelText.label"));
        QVERIFY(body);
        const QString drawn = body->property("text").toString();
        QVERIFY2(drawn.contains(QStringLiteral("&lt;b&gt;x&lt;/b&gt;&lt;img src=")), qPrintable(drawn));
        QVERIFY2(!drawn.contains(QStringLiteral("<img")) && !drawn.contains(QStringLiteral("<b>")), qPrintable(drawn));
    }

    void sentMessageFollowsTheServerTicks()
    {
        seed(2);
        QVERIFY(open());
        QTRY_COMPARE_WITH_TIMEOUT(shownCount(), 2, kChatScreenWaitMs);
        FakeChatServer::Fault slow;
        slow.delay = 5s;
        slow.times = 1;
        rig->rig.server->injectFault(QStringLiteral("/api/send.php"), slow);

        typeAndSend(QStringLiteral("Olá equipa"));
        // The bubble is there at once, before the server answers.
        QTRY_COMPARE_WITH_TIMEOUT(shownCount(), 3, kChatScreenWaitMs);
        QCOMPARE(newest(TimelineModel::BodyRole).toString(), QStringLiteral("Olá equipa"));
        QTRY_COMPARE_WITH_TIMEOUT(ticksOfNewest(), QStringLiteral("sending"), kChatScreenWaitMs);

        QTRY_COMPARE_WITH_TIMEOUT(rig->requests(QStringLiteral("/api/send.php")), 1, kChatScreenWaitMs); // held by the server until its time passes
        rig->rig.clock->advance(5s);
        QTRY_COMPARE_WITH_TIMEOUT(newest(TimelineModel::StatusRole).toString(), QStringLiteral("sent"), kChatScreenWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(ticksOfNewest(), QStringLiteral("sent"), kChatScreenWaitMs);
        const qint64 id = newest(TimelineModel::IdRole).toLongLong();
        QVERIFY(id > 0);

        const auto receipt = [&](const char* status) {
            router->onEvent({{"event", "receipt:status"}, {"data", QJsonObject{{"message_id", id}, {"status", status}}}});
        };
        receipt("delivered");
        QTRY_COMPARE_WITH_TIMEOUT(ticksOfNewest(), QStringLiteral("delivered"), kChatScreenWaitMs);
        receipt("read");
        QTRY_COMPARE_WITH_TIMEOUT(ticksOfNewest(), QStringLiteral("read"), kChatScreenWaitMs);
        QCOMPARE(shownCount(), 3);
        QCOMPARE(rig->requests(QStringLiteral("/api/send.php")), 1);
    }

    void offlineMessageIsQueuedThenSentOnce()
    {
        seed(1);
        QVERIFY(open());
        QTRY_COMPARE_WITH_TIMEOUT(shownCount(), 1, kChatScreenWaitMs);
        rig->setOnline(false);
        QTRY_VERIFY(!rig->monitor->isOnline()); // the send below reads it
        typeAndSend(QStringLiteral("sem rede"));
        QTRY_COMPARE_WITH_TIMEOUT(newest(TimelineModel::StatusRole).toString(), QStringLiteral("queued"), kChatScreenWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(ticksOfNewest(), QStringLiteral("queued"), kChatScreenWaitMs);

        rig->setOnline(true);
        QTRY_COMPARE_WITH_TIMEOUT(newest(TimelineModel::StatusRole).toString(), QStringLiteral("sent"), kChatScreenWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(shownCount(), 2, kChatScreenWaitMs);
        QCOMPARE(rig->requests(QStringLiteral("/api/send.php")), 1);
    }

    void failedMessageOffersRetry()
    {
        seed(1);
        QVERIFY(open());
        QTRY_COMPARE_WITH_TIMEOUT(shownCount(), 1, kChatScreenWaitMs);
        FakeChatServer::Fault refused;
        refused.status = 400;
        rig->rig.server->injectFault(QStringLiteral("/api/send.php"), refused);
        typeAndSend(QStringLiteral("vai falhar"));
        QTRY_COMPARE_WITH_TIMEOUT(newest(TimelineModel::StatusRole).toString(), QStringLiteral("failed"), kChatScreenWaitMs);

        const QString key = newest(TimelineModel::MessageKeyRole).toString();
        QQuickItem* bubble = QmlHarness::findUnder(list, QStringLiteral("bubble:") + key);
        QVERIFY(bubble);
        // The failed message keeps its menu (where it can be discarded) and offers a retry.
        QVERIFY(bubble->property("menuEnabled").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(QmlHarness::findUnder(bubble, QStringLiteral("bubble.retry")), kChatScreenWaitMs);

        rig->rig.server->clearFaults();
        harness->click(QmlHarness::findUnder(bubble, QStringLiteral("bubble.retry")));
        QTRY_COMPARE_WITH_TIMEOUT(newest(TimelineModel::StatusRole).toString(), QStringLiteral("sent"), kChatScreenWaitMs);
        QCOMPARE(shownCount(), 2);
    }

    // The screen is made before the window was ever active: the application's first
    // activation, which comes after the screen has taken the unread count, is no return to
    // the application and keeps the divider.
    void unreadDividerStandsAboveTheFirstUnread()
    {
        seed(4, 2);
        QVERIFY(leaveApplicationInactive());
        QVERIFY(open());
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::applicationState(), Qt::ApplicationActive, kChatScreenWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(shownCount(), 4, kChatScreenWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(vm->viewport()->unreadAnchorId(), 3.0, kChatScreenWaitMs);
        QQuickItem* divider = QmlHarness::findUnder(row(QStringLiteral("msg-id-3")), QStringLiteral("unreadDividerText"));
        QVERIFY(divider);
        QCOMPARE(divider->property("text").toString(), QStringLiteral("2 mensagens não lidas"));
        QVERIFY(!QmlHarness::findUnder(row(QStringLiteral("msg-id-4")), QStringLiteral("unreadDividerText")));
    }

    // The history reuses its rows: a row that takes another message keeps nothing of the
    // message before. Forty-five messages of one kind (bot texts with the same button id,
    // PDF files, own messages read and delivered in turn); every row made is given a state
    // (answered and pending buttons, a download that never ends), then the list is scrolled
    // to the oldest, so rows go to the pool and come back with other messages of that kind.
    void reusedRowsStartEachMessageAfresh_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("bot buttons") << u"bot"_qs;
        QTest::newRow("file bodies") << u"file"_qs;
        QTest::newRow("delivery labels") << u"own"_qs;
    }
    void reusedRowsStartEachMessageAfresh()
    {
        QFETCH(QString, kind);
        constexpr int count = 45;
        FakeMessagesState& messages = rig->rig.server->state().messages;
        const qint64 start = rig->rig.clock->nowMs() - qint64(count) * 60'000;
        for (int i = 1; i <= count; ++i) {
            QJsonObject m = chatScreenServerMessage(i, u"ana"_qs, QStringLiteral("mensagem %1").arg(i), start + i * 60'000);
            if (kind == u"bot"_qs) {
                m.insert("sender", "bot");
                m.insert("integration_payload", QJsonObject{{"buttons", QJsonArray{QJsonObject{{"id", "sim"}, {"label", "sim"}}}}});
            } else if (kind == u"file"_qs) {
                m.insert("msg_type", "file");
                m.insert("file_name", QStringLiteral("nota_%1.pdf").arg(i));
                m.insert("file_mime", "application/pdf");
                m.insert("file_size", 2048);
            } else {
                m.insert("sender", "eu");
                // The older half read, the newer delivered: rows reused from the newest
                // messages for the oldest change their word, however the view pools them.
                m.insert("status", i <= count / 2 ? "read" : "delivered");
            }
            messages.messages << m;
        }
        messages.nextMessageId = count + 1;
        publishGroup(QStringLiteral("Equipa"));
        harness->container.overrideWithValue(
            mediaDownloaderProvider,
            std::make_shared<MediaDownloader>(rig->rig.container->read(sessionlessApiClientProvider),
                                              std::make_shared<FakeConnectivitySource>(), rig->rig.folders));
        QVERIFY(open());
        QTRY_COMPARE_WITH_TIMEOUT(shownCount(), count, kChatScreenWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(row(QStringLiteral("msg-id-%1").arg(count)) && row(QStringLiteral("msg-id-%1").arg(count - 1)),
                                 kChatScreenWaitMs);
        harness->settle();

        // Every row made so far, with what it shows; each gets a state of its own.
        QHash<QQuickItem*, QString> before;
        QHash<QQuickItem*, QString> labelBefore;
        QList<QPointer<QQuickItem>> rows;
        QQuickItem* content = list->property("contentItem").value<QQuickItem*>();
        for (QQuickItem* item : content->childItems())
            if (item->objectName().startsWith(u"historyRow:"_qs)) {
                before.insert(item, item->objectName());
                rows << item;
                if (QQuickItem* ticks = QmlHarness::findUnder(item, u"bubble.ticks"_qs))
                    labelBefore.insert(item, ticks->property("status").toString());
            }
        QVERIFY(before.size() > 5);
        const auto press = [](QQuickItem* button) { QVERIFY(QMetaObject::invokeMethod(button, "clicked")); };
        const auto idOf = [&before](QQuickItem* item) { return before.value(item).section(u'-', -1).toInt(); };
        if (kind == u"bot"_qs) {
            // rows of even messages answered, the others' replies running (never answered)
            for (QQuickItem* item : before.keys())
                if (idOf(item) % 2 == 0)
                    press(QmlHarness::findUnder(item, u"botButton.0"_qs));
            for (QQuickItem* item : before.keys())
                if (idOf(item) % 2 == 0)
                    QTRY_COMPARE_WITH_TIMEOUT(QmlHarness::findUnder(item, u"botButton.label.0"_qs)->property("text").toString(),
                                              u"sim ✓"_qs, kChatScreenWaitMs);
            rig->rig.server->injectFault(u"/api/integration_interactive_reply.php"_qs, {.hang = true});
            for (QQuickItem* item : before.keys())
                if (idOf(item) % 2 == 1)
                    press(QmlHarness::findUnder(item, u"botButton.0"_qs));
            for (QQuickItem* item : before.keys())
                if (idOf(item) % 2 == 1) // the progress ring in the label's place
                    QTRY_VERIFY_WITH_TIMEOUT(!QmlHarness::findUnder(item, u"botButton.label.0"_qs)->isVisible(), kChatScreenWaitMs);
        } else if (kind == u"file"_qs) {
            rig->rig.server->injectFault(u"/api/serve_file.php"_qs, {.hang = true});
            for (QQuickItem* item : before.keys())
                press(QmlHarness::findUnder(item, u"messageBody.view"_qs));
            for (QQuickItem* item : before.keys())
                QTRY_VERIFY_WITH_TIMEOUT(QmlHarness::findUnder(item, u"messageBody.view"_qs)->property("busy").toBool(),
                                         kChatScreenWaitMs);
        }

        // Back to the oldest a page at a time, as a reader scrolls: the rows leaving the newest
        // end go to the pool and come back at the other end with older messages. (One jump
        // would make the oldest rows before any row had left.)
        for (int page = 0; page < count && !row(u"msg-id-1"_qs); ++page) {
            const qreal oldest = -list->property("contentHeight").toReal();
            list->setProperty("contentY", qMax(oldest, list->property("contentY").toReal() - list->height()));
            harness->settle();
        }
        QTRY_VERIFY_WITH_TIMEOUT(row(u"msg-id-1"_qs), kChatScreenWaitMs);

        int reused = 0;
        int reusedWithAnotherWord = 0;
        for (const QPointer<QQuickItem>& item : rows) {
            if (!item || !item->isVisible() || item->objectName() == before.value(item))
                continue;
            ++reused;
            const QString key = item->objectName();
            if (kind == u"bot"_qs) {
                QQuickItem* button = QmlHarness::findUnder(item, u"botButton.0"_qs);
                QQuickItem* label = QmlHarness::findUnder(item, u"botButton.label.0"_qs);
                QVERIFY2(button && label, qPrintable(key));
                QCOMPARE(label->property("text").toString(), u"sim"_qs);
                QVERIFY2(label->isVisible(), qPrintable(key)); // no progress ring in its place
                QVERIFY2(button->isEnabled(), qPrintable(key));
            } else if (kind == u"file"_qs) {
                QQuickItem* view = QmlHarness::findUnder(item, u"messageBody.view"_qs);
                QVERIFY2(view, qPrintable(key));
                QVERIFY2(!view->property("busy").toBool(), qPrintable(key));
                QVERIFY2(view->isEnabled(), qPrintable(key));
            } else {
                QQuickItem* ticks = QmlHarness::findUnder(item, u"bubble.ticks"_qs);
                QVERIFY2(ticks, qPrintable(key));
                if (ticks->property("status").toString() != labelBefore.value(item))
                    ++reusedWithAnotherWord;
                // the word shows at once: nothing of the message before fades out
                QCOMPARE(ticks->property("shownBefore").toString(), QString());
                // (the fading word exists only once a row's status changed)
                if (QQuickItem* leaving = QmlHarness::findUnder(ticks, u"statusTicks.leaving"_qs))
                    QCOMPARE(leaving->property("opacity").toDouble(), 0.0);
                QCOMPARE(QmlHarness::findUnder(ticks, u"statusTicks.label"_qs)->property("opacity").toDouble(), 1.0);
            }
        }
        QVERIFY2(reused > 0, "no row was reused");
        if (kind == u"own"_qs)
            QVERIFY(reusedWithAnotherWord > 0);
        rig->rig.server->clearFaults();
        rig->rig.server->dropHeld();
    }

    void selectionKeepsTheOrderAndEndsWithTheConversation()
    {
        seed(3);
        QVERIFY(open());
        QTRY_COMPARE_WITH_TIMEOUT(shownCount(), 3, kChatScreenWaitMs);
        vm->selection()->enterSelection(1); // the action panel's "Encaminhar"
        QTRY_VERIFY_WITH_TIMEOUT(harness->find(QStringLiteral("selectionBar"))->isVisible(), kChatScreenWaitMs);
        QCOMPARE(harness->find(QStringLiteral("selectionTitle"))->property("text").toString(), QStringLiteral("1 selecionada"));

        const auto tap = [&](const char* key) {
            const auto target = [&] {
                return QmlHarness::findUnder(QmlHarness::findUnder(list, QStringLiteral("bubble:") + QLatin1String(key)),
                                      QStringLiteral("bubble.selectionTap"));
            };
            QTRY_VERIFY_WITH_TIMEOUT(target(), kChatScreenWaitMs);
            harness->click(target());
        };
        tap("msg-id-3");
        tap("msg-id-2");
        QCOMPARE(vm->selection()->selectedKeys(), (QStringList{"msg-id-1", "msg-id-3", "msg-id-2"}));
        QCOMPARE(harness->find(QStringLiteral("selectionTitle"))->property("text").toString(), QStringLiteral("3 selecionadas"));
        tap("msg-id-1");
        QCOMPARE(vm->selection()->selectedKeys(), (QStringList{"msg-id-3", "msg-id-2"}));
        QVERIFY(harness->find(QStringLiteral("selectionForward"))->isEnabled());
        tap("msg-id-3");
        tap("msg-id-2");
        // Nothing selected: selection mode stays, forwarding is off.
        QCOMPARE(harness->find(QStringLiteral("selectionTitle"))->property("text").toString(), QStringLiteral("Selecionar"));
        QVERIFY(!harness->find(QStringLiteral("selectionForward"))->isEnabled());
        QVERIFY(vm->selection()->selectionMode());
        tap("msg-id-2");

        // Another conversation in the same screen: nothing selected in the previous one
        // can be forwarded, and the new one is marked read once it shows (its only message
        // is the user's own, so only the marking at opening can do it).
        const qint64 other = 77;
        rig->rig.server->state().messages.messages << QJsonObject{{"id", 900}, {"conversation_id", other}, {"sender", "eu"},
                                                                 {"message", "oi"}, {"msg_type", "text"},
                                                                 {"ts", rig->rig.clock->nowMs()}};
        root->setProperty("routeArguments", QVariantMap{{"conversationId", other}});
        QCOMPARE(vm->conversationId(), other);
        QVERIFY(!vm->selection()->selectionMode());
        QVERIFY(vm->selection()->selectedKeys().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!harness->find(QStringLiteral("selectionBar"))->isVisible(), kChatScreenWaitMs);
        QCOMPARE(router->activeConversationId(), other);
        QTRY_VERIFY_WITH_TIMEOUT(markedRead(other), kChatScreenWaitMs);
    }

    void quoteTapJumpsSeveralPagesBack()
    {
        seed(299);
        QJsonObject reply = chatScreenServerMessage(300, "ana", QStringLiteral("respondendo"), rig->rig.clock->nowMs());
        reply.insert("reply_to_id", 12);
        rig->rig.server->state().messages.messages << reply;
        rig->rig.server->state().messages.nextMessageId = 301;
        QVERIFY(open());
        QTRY_VERIFY_WITH_TIMEOUT(row(QStringLiteral("msg-id-300")), kChatScreenWaitMs);
        QVERIFY(vm->viewport()->rowOf(12) < 0);

        // The quoted message is neither loaded nor cached: "carregando…", then the placeholder.
        QQuickItem* bubble = QmlHarness::findUnder(list, QStringLiteral("bubble:msg-id-300"));
        QTRY_COMPARE_WITH_TIMEOUT(QmlHarness::findUnder(bubble, QStringLiteral("replyQuoted.text"))->property("text").toString(),
                                  QStringLiteral("mensagem original"), kChatScreenWaitMs);

        harness->click(QmlHarness::findUnder(bubble, QStringLiteral("replyQuoted")));
        QTRY_VERIFY_WITH_TIMEOUT(vm->viewport()->jumping(), kChatScreenWaitMs);
        // Time runs while the jump pages through the history.
        QTRY_VERIFY_WITH_TIMEOUT((rig->rig.clock->advance(60ms), vm->viewport()->highlightId() == 12.0), 20000);
        QVERIFY(rig->requests(QStringLiteral("/api/get_messages.php")) >= 3);
        QQuickItem* target = row(QStringLiteral("msg-id-12"));
        QVERIFY(target);
        QTRY_VERIFY_WITH_TIMEOUT(QmlHarness::findUnder(target, QStringLiteral("bubble:msg-id-12"))->property("highlighted").toBool(), kChatScreenWaitMs);
        const qreal top = target->mapToItem(list, {0, 0}).y();
        QVERIFY2(top >= -target->height() && top <= list->height(), qPrintable(QString::number(top)));

        rig->rig.clock->advance(std::chrono::milliseconds(ChatHistoryViewport::kHighlightMs));
        QTRY_COMPARE_WITH_TIMEOUT(vm->viewport()->highlightId(), 0.0, kChatScreenWaitMs);
        QVERIFY(!vm->viewport()->jumping());
    }

    // The reply bar takes room from the history; a reader at the newest message keeps it in
    // view instead of finding it behind the bar.
    void replyBarKeepsTheNewestMessageInView()
    {
        seed(30);
        QVERIFY(open());
        QTRY_COMPARE_WITH_TIMEOUT(shownCount(), 30, kChatScreenWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(row(QStringLiteral("msg-id-30")), kChatScreenWaitMs);
        const auto newestBottom = [this] {
            QQuickItem* newest = row(QStringLiteral("msg-id-30"));
            return newest ? newest->mapToItem(list, {0, newest->height()}).y() : -1.0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(newestBottom() <= list->height() + 0.5, kChatScreenWaitMs);
        const qreal heightBefore = list->height();

        vm->replyToKey(QStringLiteral("msg-id-29"));
        QTRY_VERIFY_WITH_TIMEOUT(harness->find(QStringLiteral("composer.replyBar"))->isVisible(), kChatScreenWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(list->height() < heightBefore, kChatScreenWaitMs);
        QTRY_VERIFY2_WITH_TIMEOUT(newestBottom() >= 0 && newestBottom() <= list->height() + 0.5,
                                  qPrintable(QStringLiteral("%1 of %2").arg(newestBottom()).arg(list->height())), kChatScreenWaitMs);
    }

    // The preview the server attached to a message shows as a card above its text; a
    // message whose address the server could not preview (only its address attached)
    // shows none. The bubble asks the server for nothing: the card comes with the message,
    // so a row drawn again after scrolling away still has it.
    void textBubbleShowsTheServersLinkPreview()
    {
        seed(40);
        FakeMessagesState& messages = rig->rig.server->state().messages;
        QJsonObject withPreview = chatScreenServerMessage(41, "ana", QStringLiteral("veja https://kova.example/ajuda"),
                                                          rig->rig.clock->nowMs() - 30'000);
        withPreview.insert("link_preview", QJsonObject{{"url", "https://kova.example/ajuda"},
                                                       {"title", "<b>Central</b> de ajuda"},
                                                       {"description", "Perguntas frequentes"},
                                                       {"site_name", "Kova"}});
        QJsonObject without = chatScreenServerMessage(42, "ana", QStringLiteral("e https://kova.example/fora"),
                                                      rig->rig.clock->nowMs());
        without.insert("link_preview", QJsonObject{{"url", "https://kova.example/fora"}});
        messages.messages << withPreview << without;
        messages.nextMessageId = 43;
        QVERIFY(open());
        QTRY_VERIFY_WITH_TIMEOUT(previewCard(QStringLiteral("msg-id-41")), kChatScreenWaitMs);
        // Server text is shown as it is, never as markup.
        QTRY_COMPARE_WITH_TIMEOUT(previewTitle(QStringLiteral("msg-id-41")), QStringLiteral("<b>Central</b> de ajuda"), kChatScreenWaitMs);
        QCOMPARE(QmlHarness::findUnder(previewCard(QStringLiteral("msg-id-41")), QStringLiteral("linkPreviewCard.title"))
                     ->property("textFormat").toInt(),
                 int(Qt::PlainText));
        // The card stands above the text.
        QQuickItem* card = previewCard(QStringLiteral("msg-id-41"));
        QQuickItem* text = QmlHarness::findUnder(QmlHarness::findUnder(list, QStringLiteral("bubble:msg-id-41")), QStringLiteral("messageBody.text"));
        QVERIFY(card->mapToScene({0, 0}).y() < text->mapToScene({0, 0}).y());
        QQuickItem* bare = previewCard(QStringLiteral("msg-id-42"));
        QVERIFY(bare);
        QVERIFY(!bare->isVisible());

        // Away to the oldest messages and back: the row is drawn again with its card.
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        QTRY_VERIFY_WITH_TIMEOUT(row(QStringLiteral("msg-id-1")), kChatScreenWaitMs);
        QMetaObject::invokeMethod(list, "positionViewAtBeginning");
        QTRY_COMPARE_WITH_TIMEOUT(previewTitle(QStringLiteral("msg-id-41")), QStringLiteral("<b>Central</b> de ajuda"), kChatScreenWaitMs);
        QCOMPARE(rig->requests(QStringLiteral("/api/link_preview.php")), 0);
    }

    // A sent text with an address comes back from the server with the preview it found
    // for it (here from the server's preview data), and the bubble shows it; an address
    // the server cannot preview leaves the bubble without a card.
    void sentLinkGetsThePreviewTheServerFound_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("title");
        QTest::newRow("found") << QStringLiteral("https://kova.example/ajuda") << QStringLiteral("Central de ajuda");
        QTest::newRow("unavailable") << QStringLiteral("https://kova.example/fora") << QString();
    }
    void sentLinkGetsThePreviewTheServerFound()
    {
        QFETCH(QString, address);
        QFETCH(QString, title);
        seed(1);
        rig->rig.server->state().linkPreviews.insert(
            QStringLiteral("https://kova.example/ajuda"),
            QJsonObject{{"success", true}, {"available", 1}, {"url", "https://kova.example/ajuda"}, {"title", "Central de ajuda"}});
        rig->rig.server->state().linkPreviews.insert(QStringLiteral("https://kova.example/fora"),
                                                     QJsonObject{{"success", true}, {"available", 0}});
        QVERIFY(open());
        QTRY_COMPARE_WITH_TIMEOUT(shownCount(), 1, kChatScreenWaitMs);
        // The composer offers the preview once the address settles; the send carries it.
        QQuickItem* field = harness->find(QStringLiteral("composer.field"));
        QVERIFY(field);
        harness->type(field, QStringLiteral("olha ") + address);
        QTRY_COMPARE_WITH_TIMEOUT(rig->controller->state().linkPreviewUrl.value_or(QString()), address, kChatScreenWaitMs);
        QTest::keyClick(harness->view(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(newest(TimelineModel::BodyRole).toString(), QStringLiteral("olha ") + address, kChatScreenWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(newest(TimelineModel::StatusRole).toString(), QStringLiteral("sent"), kChatScreenWaitMs);
        const QString key = newest(TimelineModel::MessageKeyRole).toString();
        QTRY_VERIFY_WITH_TIMEOUT(previewCard(key), kChatScreenWaitMs);
        if (title.isEmpty()) {
            // The server's answer on the preview came with the send's confirmation.
            kova::test::runQueuedTurns();
            QVERIFY(!previewCard(key)->isVisible());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(previewTitle(key), title, kChatScreenWaitMs);
        }
    }

    // A tapped mention: the user's own name does nothing; a contact's opens the direct
    // conversation with the message in its reply bar; anyone else is offered an invitation.
    void mentionTapRoutesByWhoIsMentioned_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("asks");
        QTest::newRow("self") << QStringLiteral("eu") << QString() << false;
        QTest::newRow("self in capitals") << QStringLiteral("EU") << QString() << false;
        QTest::newRow("blank") << QStringLiteral("  ") << QString() << false;
        QTest::newRow("contact") << QStringLiteral("ana")
                                 << QStringLiteral("/chat/%1?peer=ana").arg(dmConversationId(u"ana")) << false;
        QTest::newRow("contact with spaces") << QStringLiteral(" ana ")
                                             << QStringLiteral("/chat/%1?peer=ana").arg(dmConversationId(u"ana")) << false;
        QTest::newRow("not a contact") << QStringLiteral("zeca") << QString() << true;
    }
    void mentionTapRoutesByWhoIsMentioned()
    {
        QFETCH(QString, username);
        QFETCH(QString, location);
        QFETCH(bool, asks);
        seed(2);
        QVERIFY(open());
        QTRY_VERIFY_WITH_TIMEOUT(row(QStringLiteral("msg-id-2")), kChatScreenWaitMs);
        QSignalSpy navigations(vm, &ChatScreenViewModel::navigateRequested);
        QSignalSpy invites(vm, &ChatScreenViewModel::inviteAsked);
        tapMentionIn(QStringLiteral("msg-id-2"), username);
        if (!location.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(navigations.size(), 1, kChatScreenWaitMs);
        if (asks)
            QTRY_COMPARE_WITH_TIMEOUT(invites.size(), 1, kChatScreenWaitMs);
        kova::test::runQueuedTurns();
        QCOMPARE(navigations.size(), location.isEmpty() ? 0 : 1);
        QCOMPARE(invites.size(), asks ? 1 : 0);
        QCOMPARE(harness->shows(QStringLiteral("mentionInviteText")), asks);
        if (!location.isEmpty()) {
            QCOMPARE(navigations.first().at(0).toString(), location);
            QCOMPARE(navigations.first().at(2).toBool(), false); // pushed over the chat
            const auto direct = harness->container.read(chatControllerProvider(dmConversationId(u"ana")));
            QVERIFY(direct->state().replyTo);
            QCOMPARE(direct->state().replyTo->id, std::optional<qint64>(2));
        }
        if (asks)
            QCOMPARE(harness->find(QStringLiteral("mentionInviteText"))->property("text").toString(),
                     QStringLiteral("zeca ainda não está nos seus contatos. Enviar um convite?"));
    }

    // The invitation is sent only on "Enviar convite"; the server's refusal is shown.
    void mentionInvitationIsSentOnlyWhenConfirmed_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<int>("added");
        QTest::newRow("not now") << QStringLiteral("mentionInviteNotNow") << QStringLiteral("zeca") << QString() << 0;
        QTest::newRow("send") << QStringLiteral("mentionInviteSend") << QStringLiteral("zeca") << QStringLiteral("Convite enviado.") << 1;
        QTest::newRow("unknown user") << QStringLiteral("mentionInviteSend") << QStringLiteral("ninguem")
                                      << QStringLiteral("Usuário não encontrado.") << 0;
    }
    void mentionInvitationIsSentOnlyWhenConfirmed()
    {
        QFETCH(QString, button);
        QFETCH(QString, username);
        QFETCH(QString, snack);
        QFETCH(int, added);
        seed(2);
        FakeServerState& server = rig->rig.server->state();
        server.actingUser = QStringLiteral("eu");
        server.users.insert(QStringLiteral("zeca"), QJsonObject{{"user_name", "zeca"}});
        QVERIFY(open());
        QTRY_VERIFY_WITH_TIMEOUT(row(QStringLiteral("msg-id-2")), kChatScreenWaitMs);
        tapMentionIn(QStringLiteral("msg-id-2"), username);
        QTRY_VERIFY_WITH_TIMEOUT(harness->find(button) && harness->find(button)->isVisible(), kChatScreenWaitMs);
        // The dialog's opening transition has ended.
        QTRY_VERIFY_WITH_TIMEOUT(harness->findObject(QStringLiteral("mentionInviteDialog"))->property("opened").toBool(),
                                 kChatScreenWaitMs);
        harness->click(harness->find(button));
        QTRY_VERIFY_WITH_TIMEOUT(!harness->shows(QStringLiteral("mentionInviteText")), kChatScreenWaitMs);
        if (!snack.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(harness->find(QStringLiteral("chatSnackBarText"))->property("text").toString(), snack,
                                      kChatScreenWaitMs);
        else
            kova::test::runQueuedTurns();
        const qsizetype posts = std::count_if(server.contactRows.cbegin(), server.contactRows.cend(), [&](const QJsonObject& r) {
            return r.value("owner_name").toString() == QLatin1String("eu") && r.value("contact_name").toString() == username;
        });
        QCOMPARE(int(posts), added);
        if (button == QLatin1String("mentionInviteNotNow"))
            QCOMPARE(rig->requests(QStringLiteral("/api/contacts.php")), 0);
    }

    void focusRequestJumpsToItsMessage()
    {
        seed(5);
        const std::shared_ptr<PedidoDeFocoNotifier> requests = harness->container.read(pedidoDeFocoProvider);
        requests->set(PedidoDeFoco{99, 2});
        QVERIFY(open());
        QTRY_COMPARE_WITH_TIMEOUT(shownCount(), 5, kChatScreenWaitMs);
        kova::test::runQueuedTurns();
        QCOMPARE(requests->pedido(), (PedidoDeFoco{99, 2})); // another conversation's request waits
        QCOMPARE(vm->viewport()->jumpTargetId(), 0.0);

        requests->set(PedidoDeFoco{ChatControllerRig::kGroup, 2});
        QTRY_VERIFY_WITH_TIMEOUT((rig->rig.clock->advance(60ms), vm->viewport()->highlightId() == 2.0), 20000);
        QVERIFY(!requests->pedido());
    }

    void jumpToAMessageThatIsNotThereSaysSo()
    {
        seed(5);
        QVERIFY(open());
        QTRY_COMPARE_WITH_TIMEOUT(shownCount(), 5, kChatScreenWaitMs);
        QString shown;
        connect(vm, &ChatScreenViewModel::snackBar, this, [&](const QString& text) { shown = text; });
        vm->viewport()->jumpToMessage(4444);
        QTRY_VERIFY_WITH_TIMEOUT((rig->rig.clock->advance(150ms), !vm->viewport()->jumping()), 20000);
        QCOMPARE(shown, QStringLiteral("Mensagem não encontrada nesta conversa."));
        QCOMPARE(vm->viewport()->jumpTargetId(), 0.0);
    }

    // A failed resend from the footer's "Falhou" says why, in the words the chat uses for
    // any failed send.
    void failedRetryFromTheFooterSaysWhy()
    {
        seed(1);
        QVERIFY(open());
        QTRY_COMPARE_WITH_TIMEOUT(shownCount(), 1, kChatScreenWaitMs);
        QString refusal = QStringLiteral("Conversa bloqueada");
        rig->rig.server->handle(QStringLiteral("/api/send.php"), [&refusal](const FakeRequest&, FakeServerState&) {
            return FakeResponse::failure(refusal);
        });
        typeAndSend(QStringLiteral("vai falhar"));
        QTRY_COMPARE_WITH_TIMEOUT(newest(TimelineModel::StatusRole).toString(), QStringLiteral("failed"), kChatScreenWaitMs);
        QQuickItem* snackText = harness->find(QStringLiteral("chatSnackBarText"));

        refusal = QStringLiteral("Destinatário <b>indisponível</b>");
        const QString key = newest(TimelineModel::MessageKeyRole).toString();
        QQuickItem* bubble = QmlHarness::findUnder(list, QStringLiteral("bubble:") + key);
        QTRY_VERIFY_WITH_TIMEOUT(QmlHarness::findUnder(bubble, QStringLiteral("bubble.retry")), kChatScreenWaitMs);
        harness->click(QmlHarness::findUnder(bubble, QStringLiteral("bubble.retry")));
        QTRY_COMPARE_WITH_TIMEOUT(rig->requests(QStringLiteral("/api/send.php")), 2, kChatScreenWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(textOf(snackText), QStringLiteral("Destinatário <b>indisponível</b>"), kChatScreenWaitMs);
        QVERIFY(harness->find(QStringLiteral("chatSnackBar"))->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(newest(TimelineModel::StatusRole).toString(), QStringLiteral("failed"), kChatScreenWaitMs);
    }

    // The action panel's notices go through the chat's one snack bar, the later replacing
    // the earlier: "Texto copiado", then a failed resend from the panel saying why in the
    // words the chat uses for any failed send.
    void actionPanelNoticesShareTheChatsSnackBar()
    {
        const auto clipboard = std::make_shared<FakeClipboard>();
        harness->container.overrideWithValue<Clipboard>(clipboardProvider, clipboard);
        seed(1);
        QVERIFY(open());
        QTRY_COMPARE_WITH_TIMEOUT(shownCount(), 1, kChatScreenWaitMs);
        QString refusal = QStringLiteral("Conversa bloqueada");
        rig->rig.server->handle(QStringLiteral("/api/send.php"), [&refusal](const FakeRequest&, FakeServerState&) {
            return FakeResponse::failure(refusal);
        });
        typeAndSend(QStringLiteral("vai falhar"));
        QTRY_COMPARE_WITH_TIMEOUT(newest(TimelineModel::StatusRole).toString(), QStringLiteral("failed"), kChatScreenWaitMs);
        const QString failedKey = newest(TimelineModel::MessageKeyRole).toString();
        QQuickItem* snackBar = harness->find(QStringLiteral("chatSnackBar"));
        QQuickItem* snackText = harness->find(QStringLiteral("chatSnackBarText"));
        QVERIFY(snackBar && snackText);

        QObject* popover = harness->findObject(QStringLiteral("messageActions.popover"));
        const auto choose = [&](const QString& key, const QString& tile) {
            QTRY_VERIFY_WITH_TIMEOUT(!popover->property("visible").toBool(), kChatScreenWaitMs);
            QMetaObject::invokeMethod(root, "openActions", Q_ARG(QVariant, key), Q_ARG(QVariant, QVariant()),
                                      Q_ARG(QVariant, QVariant::fromValue(QPointF(200, 150))));
            QTRY_VERIFY_WITH_TIMEOUT(popover->property("opened").toBool(), kChatScreenWaitMs);
            harness->settle();
            QVERIFY2(harness->shows(tile), qPrintable(tile));
            harness->click(harness->find(tile));
        };
        choose(QStringLiteral("msg-id-1"), QStringLiteral("copiar"));
        QTRY_COMPARE_WITH_TIMEOUT(textOf(snackText), QStringLiteral("Texto copiado"), kChatScreenWaitMs);
        QVERIFY(snackBar->isVisible());
        QCOMPARE(clipboard->writtenTexts, QStringList{QStringLiteral("mensagem 1")});

        refusal = QStringLiteral("Destinatário <b>indisponível</b>");
        choose(failedKey, QStringLiteral("tentar_novamente"));
        QTRY_COMPARE_WITH_TIMEOUT(rig->requests(QStringLiteral("/api/send.php")), 2, kChatScreenWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(textOf(snackText), QStringLiteral("Destinatário <b>indisponível</b>"), kChatScreenWaitMs);
        QVERIFY(snackBar->isVisible());
        QCOMPARE(harness->countVisibleTexts(QStringLiteral("Texto copiado")), 0); // replaced, not stacked
        QTRY_COMPARE_WITH_TIMEOUT(newest(TimelineModel::StatusRole).toString(), QStringLiteral("failed"), kChatScreenWaitMs);
    }

    // A forward's summary is read on the chat shown after it: the target's chat when the
    // forward opens it, this chat when the target is this conversation.
    void forwardSummaryShowsOnTheChatShownAfter_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<qint64>("shownAfter");
        QTest::newRow("another person's chat") << QStringLiteral("u:ana") << dmConversationId(u"ana");
        QTest::newRow("the open chat itself") << QStringLiteral("g:%1").arg(ChatControllerRig::kGroup)
                                               << ChatControllerRig::kGroup;
    }
    void forwardSummaryShowsOnTheChatShownAfter()
    {
        QFETCH(QString, target);
        QFETCH(qint64, shownAfter);
        groupMembers({{QStringLiteral("ana"), QStringLiteral("Ana")}});
        rig->rig.server->state().users.insert(QStringLiteral("ana"), QJsonObject{{"display_name", "Ana"}});
        rig->rig.server->state().contactRows.append(QJsonObject{
            {"id", 1}, {"owner_name", "eu"}, {"contact_name", "ana"}, {"status", "accepted"}});
        seed(1);
        QVERIFY(openInShellStack());
        QTRY_COMPARE_WITH_TIMEOUT(shownCount(), 1, kChatScreenWaitMs);

        // "Encaminhar" from the selection bar, one target in the recipients sheet.
        vm->selection()->selectKey(QStringLiteral("msg-id-1"));
        QVERIFY(harness->clickWhenInside(QStringLiteral("selectionForward")));
        RecipientsViewModel* recipients = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((recipients = qobject_cast<RecipientsViewModel*>(
                                      harness->findObject(QStringLiteral("recipientsSheet"))->property("viewModel").value<QObject*>()))
                                     && recipients->rows()->rowCount() > 0,
                                 kChatScreenWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(recipients->rows()->match(recipients->rows()->index(0), RecipientRowsModel::KeyRole,
                                                           target, 1, Qt::MatchExactly).size() == 1,
                                 kChatScreenWaitMs);
        recipients->toggle(target);
        QVERIFY(harness->clickWhenInside(QStringLiteral("recipients.confirm")));

        QTRY_COMPARE_WITH_TIMEOUT(rig->requests(QStringLiteral("/api/forward.php")), 1, kChatScreenWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(shownConversation(), shownAfter, kChatScreenWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(shownNotice(), QStringLiteral("1 mensagem encaminhada"), kChatScreenWaitMs);
        QCOMPARE(root->property("depth").toInt(), shownAfter == ChatControllerRig::kGroup ? 2 : 3);
    }

    // A tapped picture opens the gallery of every picture message loaded, oldest first,
    // with their captions and the chat's title, on the tapped one; an image sent as a file
    // is no part of it and opens alone.
    void tappedPictureOpensTheHistorysGallery()
    {
        FakeMessagesState& messages = rig->rig.server->state().messages;
        const qint64 start = rig->rig.clock->nowMs() - 600'000;
        messages.messages << chatScreenServerPicture(1, QStringLiteral("praia"), start + 1000)
                          << chatScreenServerMessage(2, QStringLiteral("ana"), QStringLiteral("texto"), start + 2000)
                          << chatScreenServerPicture(3, QString(), start + 3000)
                          << chatScreenServerPicture(4, QStringLiteral("planilha"), start + 4000, "file")
                          << chatScreenServerPicture(5, QStringLiteral("pôr do sol"), start + 5000);
        seed(0);
        messages.nextMessageId = 6;
        QVERIFY(open());
        QTRY_COMPARE_WITH_TIMEOUT(shownCount(), 5, kChatScreenWaitMs);

        const auto viewer = [&] { return harness->find(QStringLiteral("imageViewer")); };
        // The row is brought into view first and its picture found after: the list may give
        // the row another delegate while it scrolls. On a loaded machine a tap can still land
        // while the list settles, so a tap the viewer did not answer is tried again.
        const auto tapPicture = [&](const QString& key) {
            for (int attempt = 0; attempt < 3; ++attempt) {
                QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, vm->viewport()->rowOf(key.mid(7).toDouble())), Q_ARG(int, 4));
                harness->settle();
                QQuickItem* picture = nullptr;
                QTRY_VERIFY_WITH_TIMEOUT((picture = QmlHarness::findUnder(QmlHarness::findUnder(list, QStringLiteral("bubble:") + key),
                                                                           QStringLiteral("messageBody.picture")))
                                             && picture->isVisible(),
                                         kChatScreenWaitMs);
                harness->click(picture);
                if (QTest::qWaitFor([&] { return viewer() && viewer()->isVisible(); }, 10'000))
                    return;
            }
        };
        tapPicture(QStringLiteral("msg-id-3"));
        QTRY_VERIFY_WITH_TIMEOUT(viewer() && viewer()->isVisible(), kChatScreenWaitMs);
        const QStringList urls = viewer()->property("urls").toStringList();
        QCOMPARE(urls.size(), 3);
        QVERIFY2(urls.at(0).contains(QStringLiteral("id=1")) && urls.at(1).contains(QStringLiteral("id=3"))
                     && urls.at(2).contains(QStringLiteral("id=5")),
                 qPrintable(urls.join(u' ')));
        QCOMPARE(viewer()->property("captions").toStringList(),
                 (QStringList{QStringLiteral("praia"), QString(), QStringLiteral("pôr do sol")}));
        QQuickItem* pager = harness->find(QStringLiteral("imageViewerPager"));
        QTRY_COMPARE_WITH_TIMEOUT(pager->property("currentIndex").toInt(), 1, kChatScreenWaitMs);
        QCOMPARE(textOf(harness->find(QStringLiteral("imageViewerTitle"))), QStringLiteral("Equipa"));
        QVERIFY(!harness->find(QStringLiteral("imageViewerCaption"))->isVisible()); // the middle one has none
        // Paging on shows the next picture's caption.
        pager->setProperty("currentIndex", 2);
        const auto captionShown = [&] {
            QQuickItem* strip = harness->find(QStringLiteral("imageViewerCaption"));
            return strip && strip->isVisible() && !strip->childItems().isEmpty() ? textOf(strip->childItems().first()) : QString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(captionShown(), QStringLiteral("pôr do sol"), kChatScreenWaitMs);

        QTest::keyClick(harness->view(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!viewer() || !viewer()->isVisible(), kChatScreenWaitMs);
        tapPicture(QStringLiteral("msg-id-4"));
        QTRY_VERIFY_WITH_TIMEOUT(viewer() && viewer()->isVisible(), kChatScreenWaitMs);
        QCOMPARE(viewer()->property("urls").toStringList().size(), 1);
        QVERIFY(viewer()->property("urls").toStringList().first().contains(QStringLiteral("inline=1")));
        QCOMPARE(viewer()->property("captions").toStringList(), QStringList{QStringLiteral("planilha")});
    }

    // One person has one name in the chat: the nickname given on this device, else the
    // accepted contact's name, else the group member's display name, else the user name;
    // above messages, on quotes and in the reply bar, and it follows a new nickname.
    void peopleAreNamedByNicknameThenContactThenMember()
    {
        giveNicknames({{QStringLiteral("rui"), QStringLiteral("Ruizinho")}});
        groupMembers({{"ana", "Ana Souza"}, {"rui", "Rui Costa"}, {"bia", "Bia Lima"}, {"caio", ""}});
        Contact ana;
        ana.ownerName = QStringLiteral("eu");
        ana.contactName = QStringLiteral("ana");
        ana.displayName = QStringLiteral("Ana da Contabilidade");
        ana.status = ContactStatus::Accepted;
        accepted->publish({ana});
        FakeMessagesState& messages = rig->rig.server->state().messages;
        const qint64 start = rig->rig.clock->nowMs() - 600'000;
        messages.messages << chatScreenServerMessage(1, QStringLiteral("ana"), QStringLiteral("oi"), start)
                          << chatScreenServerMessage(2, QStringLiteral("Rui"), QStringLiteral("olá"), start + 1000)
                          << chatScreenServerMessage(3, QStringLiteral("bia"), QStringLiteral("bom dia"), start + 2000)
                          << chatScreenServerMessage(4, QStringLiteral("caio"), QStringLiteral("e aí"), start + 3000);
        QJsonObject reply = chatScreenServerMessage(5, QStringLiteral("bia"), QStringLiteral("concordo"), start + 4000);
        reply.insert("reply_to_id", 2);
        messages.messages << reply;
        seed(0);
        messages.nextMessageId = 6;
        QVERIFY(open());
        QTRY_COMPARE_WITH_TIMEOUT(shownCount(), 5, kChatScreenWaitMs);

        QTRY_COMPARE_WITH_TIMEOUT(textUnder(QStringLiteral("msg-id-1"), QStringLiteral("bubble.sender")),
                                  QStringLiteral("Ana da Contabilidade"), kChatScreenWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(textUnder(QStringLiteral("msg-id-2"), QStringLiteral("bubble.sender")),
                                  QStringLiteral("Ruizinho"), kChatScreenWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(textUnder(QStringLiteral("msg-id-3"), QStringLiteral("bubble.sender")),
                                  QStringLiteral("Bia Lima"), kChatScreenWaitMs);
        QCOMPARE(textUnder(QStringLiteral("msg-id-4"), QStringLiteral("bubble.sender")), QStringLiteral("caio"));
        QTRY_COMPARE_WITH_TIMEOUT(textUnder(QStringLiteral("msg-id-5"), QStringLiteral("replyQuoted.title")),
                                  QStringLiteral("Ruizinho"), kChatScreenWaitMs);

        vm->replyToKey(QStringLiteral("msg-id-1"));
        QTRY_VERIFY_WITH_TIMEOUT(harness->find(QStringLiteral("composer.replyBar"))->isVisible(), kChatScreenWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(textOf(harness->find(QStringLiteral("replyBar.title"))), QStringLiteral("Ana da Contabilidade"),
                                  kChatScreenWaitMs);
        QVERIFY(!harness->find(QStringLiteral("replyBar.origin"))->isVisible()); // a reply in this conversation

        // A nickname given now renames her everywhere in the chat.
        const std::shared_ptr<ContactNicknamesNotifier> nicknames = harness->container.read(contactNicknamesProvider);
        awaitTask(nicknames->save(QStringLiteral("ana"), QStringLiteral("Aninha"), false));
        QTRY_COMPARE_WITH_TIMEOUT(textUnder(QStringLiteral("msg-id-1"), QStringLiteral("bubble.sender")), QStringLiteral("Aninha"),
                                  kChatScreenWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(textOf(harness->find(QStringLiteral("replyBar.title"))), QStringLiteral("Aninha"),
                                  kChatScreenWaitMs);
        QCOMPARE(textOf(harness->find(QStringLiteral("chatTitleText"))), QStringLiteral("Equipa")); // a group keeps its title
        QCOMPARE(vm->names()->memberNames().value(QStringLiteral("ana")).toString(), QStringLiteral("Aninha")); // mentions too
    }

    // A group's member names that arrive after the rows are drawn rename the quotes as they
    // rename the bubbles: the quote's title and the mentions inside the quoted text.
    void quotesFollowMemberNamesThatArriveLate()
    {
        groupMembers({{"bia", "Bia Lima"}, {"rui", "Rui Costa"}});
        rig->rig.server->injectFault(QStringLiteral("/api/group_info.php"), {.delay = 10s});
        const qint64 start = rig->rig.clock->nowMs() - 600'000;
        seedMessages({chatScreenServerMessage(1, QStringLiteral("bia"), QStringLiteral("@rui viu o relatório?"), start),
                      chatScreenServerReply(2, QStringLiteral("ana"), QStringLiteral("vi sim"), start + 1000, 1)});
        QVERIFY(open());
        QTRY_COMPARE_WITH_TIMEOUT(shownCount(), 2, kChatScreenWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(textUnder(QStringLiteral("msg-id-2"), QStringLiteral("replyQuoted.title")),
                                  QStringLiteral("bia"), kChatScreenWaitMs);
        QCOMPARE(textUnder(QStringLiteral("msg-id-2"), QStringLiteral("replyQuoted.text")),
                 QStringLiteral("@rui viu o relatório?"));
        QCOMPARE(textUnder(QStringLiteral("msg-id-1"), QStringLiteral("bubble.sender")), QStringLiteral("bia"));

        QTRY_VERIFY_WITH_TIMEOUT(rig->requests(QStringLiteral("/api/group_info.php")) > 0, kChatScreenWaitMs);
        rig->rig.server->clearFault(QStringLiteral("/api/group_info.php"));
        rig->rig.clock->advance(10s); // the members arrive
        QTRY_COMPARE_WITH_TIMEOUT(textUnder(QStringLiteral("msg-id-1"), QStringLiteral("bubble.sender")),
                                  QStringLiteral("Bia Lima"), kChatScreenWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(textUnder(QStringLiteral("msg-id-2"), QStringLiteral("replyQuoted.title")),
                                  QStringLiteral("Bia Lima"), kChatScreenWaitMs);
        QCOMPARE(textUnder(QStringLiteral("msg-id-2"), QStringLiteral("replyQuoted.text")),
                 QStringLiteral("@Rui Costa viu o relatório?"));
    }

    // A group's events are lines without a picture: opening the chat asks the server for
    // the pictures of the people who wrote, never for one of the system sender.
    void systemLinesAskForNoPicture()
    {
        const qint64 start = rig->rig.clock->nowMs() - 600'000;
        seedMessages({chatScreenServerMessage(1, QStringLiteral("ana"), QStringLiteral("bem-vinda!"), start),
                      chatScreenServerMessage(2, QStringLiteral("__system__"),
                                              QStringLiteral("__SYS:member_added|Lia entrou no grupo"), start + 1000),
                      chatScreenServerMessage(3, QStringLiteral("__system__"),
                                              QStringLiteral(R"(__SYS:call_log|{"modo":"voz","est":"encerrada","dur":"75",)"
                                                             R"("ini":"ana","tipo":"grupo"})"),
                                              start + 2000)});
        const auto picturesAskedFor = [&](const QString& user) {
            int count = 0;
            for (const FakeRequest& request : rig->rig.server->requestsTo(QStringLiteral("/api/serve_avatar.php")))
                count += request.query.queryItemValue(QStringLiteral("user"), QUrl::FullyDecoded) == user ? 1 : 0;
            return count;
        };
        QVERIFY(open());
        QTRY_COMPARE_WITH_TIMEOUT(shownCount(), 3, kChatScreenWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(harness->shows(QStringLiteral("systemChipBubble")), kChatScreenWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(harness->shows(QStringLiteral("callLogBubble")), kChatScreenWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(picturesAskedFor(QStringLiteral("ana")) > 0, kChatScreenWaitMs);
        for (const char* key : {"msg-id-2", "msg-id-3"}) {
            QQuickItem* picture = QmlHarness::findUnder(row(QString::fromLatin1(key)), QStringLiteral("avatarPicture"));
            QVERIFY2(!picture || picture->property("source").toUrl().isEmpty(), key);
        }
        QCOMPARE(picturesAskedFor(QStringLiteral("__system__")), 0);
    }

    // What is not there is never asked of the server: the sender's picture of a system line
    // (it has no sender), nor the file of a picture the server has not received, from the
    // camera, the file dialog or the clipboard. Each message comes while the user reads
    // older messages; back at the newest, the list shows it in a row it reuses, which takes
    // the message's fields one at a time (in an order that changes from one run of the
    // program to the next: the message bodies' own test goes through every order). The
    // upload is held at the server until the picture shows from its file; let go, the
    // picture then comes from the server, by its id.
    void nothingAsksForAPictureThatIsNotThere_data()
    {
        QTest::addColumn<QString>("source"); // "server" (a system line), "camera", "files", "clipboard"
        QTest::addColumn<QString>("body");   // the system line's text
        QTest::addColumn<QString>("shown");  // the view the row shows it with
        QTest::newRow("call-log line")
            << "server" << R"(__SYS:call_log|{"modo":"voz","est":"encerrada","dur":"75","ini":"ana","tipo":"grupo"})"
            << "callLogBubble";
        QTest::newRow("membership line") << "server" << "__SYS:member_added|Lia entrou no grupo" << "systemChipBubble";
        QTest::newRow("unrecognised system line") << "server" << "__SYS:outra_coisa|?" << "bubble.time";
        QTest::newRow("picture from the camera") << "camera" << "" << "messageBody.image";
        QTest::newRow("picture from the file dialog") << "files" << "" << "messageBody.image";
        QTest::newRow("picture from the clipboard") << "clipboard" << "" << "messageBody.image";
    }
    void nothingAsksForAPictureThatIsNotThere()
    {
        QFETCH(QString, source);
        QFETCH(QString, body);
        QFETCH(QString, shown);
        constexpr int count = 40;
        seed(count);
        wirePictureSources();
        QVERIFY(show());
        QTRY_COMPARE_WITH_TIMEOUT(shownCount(), count, kChatScreenWaitMs);
        QObject* scroller = harness->findObject(u"historyScroller"_qs);
        QVERIFY(scroller);
        harness->waitUntilStill();
        QTRY_VERIFY_WITH_TIMEOUT(!scroller->property("running").toBool(), kChatScreenWaitMs); // at the newest message
        HistoryPictureAddresses addresses(list);

        // Reading older messages: rows leave the newest end for the pool.
        const qreal newestY = list->property("contentY").toReal();
        scrollPages(-3);
        QCOMPARE(list->property("contentY").toReal(), newestY - 3 * list->height());
        FakeMessagesState& messages = rig->rig.server->state().messages;
        if (source == u"server"_qs) {
            const QJsonObject line = chatScreenServerMessage(count + 1, Message::systemSender(), body, rig->rig.clock->nowMs());
            messages.messages << line;
            messages.nextMessageId = count + 2;
            router->onEvent({{"event", "message:new"}, {"data", line}});
        } else {
            // The upload's first request waits at the server until the test lets it go.
            rig->rig.server->injectFault(u"/api/upload_chunk.php"_qs, {.delay = 5s, .times = 1});
            sendPicture(source);
            QTRY_COMPARE_WITH_TIMEOUT(rig->rig.server->openRequests().size(), 1, kChatScreenWaitMs);
        }
        QTRY_COMPARE_WITH_TIMEOUT(shownCount(), count + 1, kChatScreenWaitMs);
        const QString key = newest(TimelineModel::MessageKeyRole).toString();

        // Back at the newest message, in a row the list reused.
        scrollPages(3);
        QTRY_VERIFY_WITH_TIMEOUT(row(key), kChatScreenWaitMs);
        const QStringList shownByItsRow = addresses.keysShownBy(row(key));
        QVERIFY2(shownByItsRow.size() > 1 && shownByItsRow.last() == key, qPrintable(shownByItsRow.join(u", ")));
        QQuickItem* view = QmlHarness::findUnder(row(key), shown);
        QTRY_VERIFY_WITH_TIMEOUT(view && view->isVisible(), kChatScreenWaitMs);

        const auto asked = [&](const QString& path, const QString& user = QString()) {
            int n = 0;
            for (const FakeRequest& request : rig->rig.server->requests())
                n += request.path.startsWith(path) && (user.isEmpty() || request.queryValue(u"user"_qs) == user);
            return n;
        };
        if (source == u"server"_qs) {
            QTRY_VERIFY_WITH_TIMEOUT(asked(u"/api/serve_avatar.php"_qs, u"ana"_qs) > 0, kChatScreenWaitMs);
            QVERIFY(!addresses.containing(u"serve_avatar.php?user=ana"_qs).isEmpty());
            QCOMPARE(addresses.containing(u"serve_avatar.php?user=__system__"_qs), QStringList());
            QCOMPARE(asked(u"/api/serve_avatar.php"_qs, Message::systemSender()), 0);
            return;
        }
        // The picture shows from its file while the server still holds the upload.
        QTRY_COMPARE_WITH_TIMEOUT(view->property("status").toInt(), 1, kChatScreenWaitMs); // Image.Ready
        QVERIFY(view->property("source").toUrl().isLocalFile());
        QCOMPARE(rig->rig.server->openRequests().size(), 1);
        QCOMPARE(addresses.containing(u"/uploads/"_qs), QStringList());
        QCOMPARE(asked(u"/uploads/"_qs), 0);

        // The upload goes on; the server's copy is asked for by its id.
        rig->rig.clock->advance(5s);
        QTRY_COMPARE_WITH_TIMEOUT(newest(TimelineModel::StatusRole).toString(), u"sent"_qs, kChatScreenWaitMs);
        const qint64 id = newest(TimelineModel::IdRole).toLongLong();
        QVERIFY(messages.filesById.contains(id));
        const auto pictureAsked = [&] {
            for (const FakeRequest& request : rig->rig.server->requestsTo(u"/api/serve_image.php"_qs))
                if (request.queryValue(u"id"_qs) == QString::number(id))
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(pictureAsked(), kChatScreenWaitMs);
        QVERIFY(!addresses.containing(QStringLiteral("serve_image.php?id=%1").arg(id)).isEmpty());
        QCOMPARE(addresses.containing(u"/uploads/"_qs), QStringList());
        QCOMPARE(asked(u"/uploads/"_qs), 0);
    }

    // A direct conversation is titled by the nickname given to its peer, even one kept out
    // of the lists.
    void directConversationIsTitledByThePeersNickname()
    {
        giveNicknames({{QStringLiteral("ana"), QStringLiteral("Aninha")}});
        const qint64 dm = dmConversationId(QStringLiteral("ana"));
        rig->rig.server->state().sidebar.addDm(QStringLiteral("ana"), QStringLiteral("Ana Souza"));
        QJsonObject message = chatScreenServerMessage(1, QStringLiteral("ana"), QStringLiteral("mensagem 1"),
                                                      rig->rig.clock->nowMs() - 60'000);
        message.insert("conversation_id", dm);
        message.insert("receiver", "eu");
        rig->rig.server->state().messages.messages << message;
        rig->rig.server->state().messages.nextMessageId = 2;
        QVERIFY(open(dm));
        QTRY_COMPARE_WITH_TIMEOUT(textOf(harness->find(QStringLiteral("chatTitleText"))), QStringLiteral("Aninha"),
                                  kChatScreenWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(textUnder(QStringLiteral("msg-id-1"), QStringLiteral("bubble.sender")),
                                  QStringLiteral("Aninha"), kChatScreenWaitMs);
    }

    // The action panel as a user meets it: the menu arrow opens the card at the pointer
    // (in the window, wherever the window stands on the screen); "Responder" puts the
    // message in the reply bar; "Responder em particular" prepares the reply in the direct
    // conversation, whose reply bar names the group it came from.
    void actionPanelRepliesHereAndPrivately()
    {
        groupMembers({{"ana", "Ana Souza"}});
        seed(3);
        QVERIFY(open());
        harness->view()->setPosition(250, 150);
        QTRY_COMPARE_WITH_TIMEOUT(shownCount(), 3, kChatScreenWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(row(QStringLiteral("msg-id-2")), kChatScreenWaitMs);

        const auto openMenuOf = [&](const QString& key) -> QPointF {
            QQuickItem* bubble = QmlHarness::findUnder(list, QStringLiteral("bubble:") + key);
            QQuickItem* box = QmlHarness::findUnder(bubble, QStringLiteral("bubbleContentBox"));
            if (!box)
                return {};
            QTest::mouseMove(harness->view(), box->mapToScene({box->width() / 2, box->height() / 2}).toPoint());
            QQuickItem* arrow = QmlHarness::findUnder(bubble, QStringLiteral("bubble.menuArrow"));
            if (!arrow || !QTest::qWaitFor([&] { return arrow->isEnabled(); }, kChatScreenWaitMs))
                return {};
            const QPoint at = arrow->mapToScene({arrow->width() / 2, arrow->height() / 2}).toPoint();
            QTest::mouseClick(harness->view(), Qt::LeftButton, Qt::NoModifier, at);
            return at;
        };
        QObject* popover = harness->findObject(QStringLiteral("messageActions.popover"));
        QVERIFY(popover);
        const QPointF pointer = openMenuOf(QStringLiteral("msg-id-2"));
        QVERIFY(!pointer.isNull());
        QTRY_VERIFY_WITH_TIMEOUT(popover->property("opened").toBool(), kChatScreenWaitMs);
        const MessageActionRules::PopoverPlacement place =
            MessageActionRules::placePopover(pointer, QSizeF(harness->view()->size()));
        QCOMPARE(QPointF(popover->property("x").toReal(), popover->property("y").toReal()), place.topLeft);

        harness->settle();
        QQuickItem* reply = harness->find(QStringLiteral("responder"));
        QVERIFY(reply && reply->isVisible());
        harness->click(reply);
        QTRY_VERIFY_WITH_TIMEOUT(harness->find(QStringLiteral("composer.replyBar"))->isVisible(), kChatScreenWaitMs);
        QCOMPARE(rig->controller->state().replyTo->id, std::optional<qint64>(2));
        QCOMPARE(textOf(harness->find(QStringLiteral("replyBar.text"))), QStringLiteral("mensagem 2"));
        QTRY_VERIFY_WITH_TIMEOUT(harness->find(QStringLiteral("composer.field"))->hasActiveFocus(), kChatScreenWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!popover->property("visible").toBool(), kChatScreenWaitMs);

        QVERIFY(!openMenuOf(QStringLiteral("msg-id-3")).isNull());
        QTRY_VERIFY_WITH_TIMEOUT(popover->property("opened").toBool(), kChatScreenWaitMs);
        harness->settle();
        harness->click(harness->find(QStringLiteral("responder_particular")));
        const qint64 dm = dmConversationId(u"ana");
        QTRY_VERIFY_WITH_TIMEOUT(harness->container.read(chatControllerProvider(dm))->state().replyTo.has_value(),
                                 kChatScreenWaitMs);
        // The desktop shell shows the direct conversation in the same screen.
        root->setProperty("routeArguments", QVariantMap{{"conversationId", dm}, {"peer", "ana"}});
        QTRY_VERIFY_WITH_TIMEOUT(harness->find(QStringLiteral("composer.replyBar"))->isVisible(), kChatScreenWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(textOf(harness->find(QStringLiteral("replyBar.title"))), QStringLiteral("ana"),
                                  kChatScreenWaitMs);
        QCOMPARE(textOf(harness->find(QStringLiteral("replyBar.text"))), QStringLiteral("mensagem 3"));
        QTRY_COMPARE_WITH_TIMEOUT(textOf(harness->find(QStringLiteral("replyBar.origin"))), QStringLiteral("em Equipa"),
                                  kChatScreenWaitMs);
        QVERIFY(harness->find(QStringLiteral("replyBar.origin"))->isVisible());
    }
};

KOVA_TEST_MAIN(TestChatScreen)
#include "tst_chat_screen.moc"
