/*
 * Drives the login, registration and password reset screens with synthetic keys and clicks, then
 * checks what they display and which requests they send. loadScreen builds a fresh harness whose
 * container holds a fake server, a fake clock and an in-memory store, and loads one QML screen
 * into it. The small helpers look items up by object name and read their text. A test shapes or
 * holds back the fake's answer, acts on the screen, and reads the calls the fake recorded. Checks
 * that wait for an answer poll with the QTRY macros, and cleanup drops everything between tests.
 */
#include "app/router/router.h"
#include "app/router/router_provider.h"
#include "core/time/clock_provider.h"
#include "support/fake_server/fake_auth_actions.h"
#include "support/platform/fake_clock.h"
#include "features/auth/domain/auth_actions_provider.h"
#include "support/platform/in_memory_key_value_store.h"
#include "platform/storage/key_value_store_provider.h"
#include "support/harness/qml_harness.h"
#include "support/harness/test_main.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

// The sign-in screens as the user meets them: typed into, submitted, answered.
class TestSignInScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<QmlHarness> harness;
    // Shared with the harness container, so a test can change answers and read recorded calls on
    // the very object the screen uses. Each loadScreen replaces it, so answers have to be set
    // after the load, not before.
    std::shared_ptr<FakeAuthActions> auth;
    // Time moves only when a test advances it, which lets the registration test check a pause to
    // the millisecond without sleeping.
    std::shared_ptr<FakeClock> clock;

    // Returns the root item, or null when loading fails; callers wrap it in QVERIFY, which leaves
    // the test at once, so later lines never work on a screen that is not there.
    QQuickItem* loadScreen(const QString& file, QSize size = {1100, 720})
    {
        harness = std::make_unique<QmlHarness>();
        auth = std::make_shared<FakeAuthActions>();
        clock = std::make_shared<FakeClock>();
        // The overrides have to be in place before load, because the screen can ask for its
        // services while it is being created. An override added later could miss a request already
        // made, such as the one for the stored user name.
        harness->container.overrideWithValue<AuthActions>(authActionsProvider, auth);
        harness->container.overrideWithValue<Clock>(clockProvider, clock);
        harness->container.overrideWithValue<KeyValueStore>(keyValueStoreProvider,
                                                            std::make_shared<InMemoryKeyValueStore>());
        return harness->load(QStringLiteral("screens/auth/") + file, {}, size);
    }
    // Fields are addressed by a base name plus a suffix: "loginUsername" leads to
    // "loginUsername.input" for typing and "loginUsername.message" for the text beneath it.
    // Renaming an item in QML breaks the lookup here.
    QQuickItem* input(const QString& field) { return harness->find(field + QStringLiteral(".input")); }
    // Gives the text only while the item is visible, so a leftover text in a hidden message counts
    // as no message. A missing item gives the same empty string.
    QString message(const QString& field)
    {
        QQuickItem* item = harness->find(field + QStringLiteral(".message"));
        return item && item->isVisible() ? item->property("text").toString() : QString();
    }
    // Same visibility rule as message(), but the banner is a single item for the whole screen and
    // its text sits in the "message" property instead of "text".
    QString banner()
    {
        QQuickItem* item = harness->find(QStringLiteral("authErrorBanner"));
        return item && item->isVisible() ? item->property("message").toString() : QString();
    }

private slots:
    // Qt Test calls this after each test function and each data row, so no screen or recorded call
    // reaches the next one. The harness goes first, so the screen is torn down while the fakes are
    // still held here.
    void cleanup()
    {
        harness.reset();
        auth.reset();
        clock.reset();
    }

    void userNameFieldKeepsLowerCaseLettersAndDigits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // Capitals are lowered rather than refused, while the dot and the hyphen are dropped:
        // "A.b-C" loses two characters and becomes "abc".
        QTest::newRow("punctuation and capitals") << "A.b-C" << "abc";
        QTest::newRow("underscore and digit") << "Ab_C-1" << "abc1";
        QTest::newRow("spaces") << "ana maria" << "anamaria";
        // The limit is ten characters: of the eleven typed here the final "k" is refused and the
        // first ten stay.
        QTest::newRow("eleventh character refused") << "abcdefghijk" << "abcdefghij";
    }
    void userNameFieldKeepsLowerCaseLettersAndDigits()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QVERIFY(loadScreen(QStringLiteral("LoginScreen.qml")));
        QQuickItem* field = input(QStringLiteral("loginUsername"));
        QVERIFY(field);
        harness->type(field, typed);
        QCOMPARE(field->property("text").toString(), shown);
        // The caret must end behind the last kept character, even when some typed ones were
        // dropped. For "Ab_C-1" that is position 4, not 6.
        QCOMPARE(field->property("cursorPosition").toInt(), shown.size());
    }

    // Guards against a filter that rewrites the whole text and thereby throws the caret to the
    // end. Typing in the middle must both clean the character and move the caret by one.
    void caretStaysWhereTheUserTyped()
    {
        QVERIFY(loadScreen(QStringLiteral("LoginScreen.qml")));
        QQuickItem* field = input(QStringLiteral("loginUsername"));
        harness->type(field, QStringLiteral("abcd"));
        field->setProperty("cursorPosition", 2);
        // The key goes to the window, not to a named field, so it lands at the caret set above:
        // between "ab" and "cd", where "X" becomes "x" and the caret moves from 2 to 3.
        QmlHarness::typeText(harness->view(), QStringLiteral("X"));
        QCOMPARE(field->property("text").toString(), QStringLiteral("abxcd"));
        QCOMPARE(field->property("cursorPosition").toInt(), 3);
    }

    void emptySubmitShowsFieldErrorsAndSendsNothing()
    {
        QVERIFY(loadScreen(QStringLiteral("LoginScreen.qml")));
        harness->click(harness->find(QStringLiteral("loginSubmit")));
        QCOMPARE(message(QStringLiteral("loginUsername")), QStringLiteral("Informe seu usuário."));
        QCOMPARE(message(QStringLiteral("loginPassword")), QStringLiteral("Informe sua senha."));
        // Counting by action name keeps other requests, such as the stored name lookup, out of the
        // result.
        QCOMPARE(auth->count(QStringLiteral("login")), 0);
        QVERIFY(banner().isEmpty());
    }

    // Three characters are one short of the required four, so the screen answers by itself. Return
    // is pressed here instead of the button, which covers the keyboard way of submitting.
    void shortPasswordIsRefusedLocally()
    {
        QVERIFY(loadScreen(QStringLiteral("LoginScreen.qml")));
        harness->type(input(QStringLiteral("loginUsername")), QStringLiteral("ana"));
        harness->type(input(QStringLiteral("loginPassword")), QStringLiteral("abc"));
        QTest::keyClick(harness->view(), Qt::Key_Return);
        QCOMPARE(message(QStringLiteral("loginPassword")), QStringLiteral("A senha precisa de pelo menos 4 caracteres."));
        QCOMPARE(auth->count(QStringLiteral("login")), 0);
    }

    void serverRefusalIsShownOnce()
    {
        QVERIFY(loadScreen(QStringLiteral("LoginScreen.qml")));
        const QString refusal = QStringLiteral("Usuário ou senha incorretos.");
        // The fake consults this function when the login is sent, so it can be set after the
        // screen has loaded. The refusal text is captured by value and compared again below.
        auth->loginAnswer = [refusal](QString, QString) { return Result<void>(Err(refusal)); };
        harness->type(input(QStringLiteral("loginUsername")), QStringLiteral("Ana1"));
        harness->type(input(QStringLiteral("loginPassword")), QStringLiteral("Segredo 1"));
        harness->click(harness->find(QStringLiteral("loginSubmit")));

        QTRY_COMPARE(banner(), refusal);
        // The refusal may appear in the banner only; a second copy, for instance under a field,
        // would make this 2.
        QCOMPARE(harness->countVisibleTexts(refusal), 1);
        QCOMPARE(auth->count(QStringLiteral("login")), 1);
        const auto call = auth->calls.last();
        // The two fields are treated differently: the name is sent lowered, "Ana1" as "ana1",
        // while the password keeps its capital and its space.
        QCOMPARE(call.arguments, (QStringList{QStringLiteral("ana1"), QStringLiteral("Segredo 1")}));
        // The typed values stay.
        QCOMPARE(input(QStringLiteral("loginPassword"))->property("text").toString(), QStringLiteral("Segredo 1"));
    }

    void busyScreenIgnoresASecondSubmit()
    {
        QVERIFY(loadScreen(QStringLiteral("LoginScreen.qml")));
        // Set after the load, so the stored name request is already answered and only the login
        // stays pending. While it does, the screen remains busy.
        auth->hold = true;
        harness->type(input(QStringLiteral("loginUsername")), QStringLiteral("ana"));
        harness->type(input(QStringLiteral("loginPassword")), QStringLiteral("senha"));
        QTest::keyClick(harness->view(), Qt::Key_Return);
        QTRY_COMPARE(auth->count(QStringLiteral("login")), 1);
        QVERIFY(harness->find(QStringLiteral("busyRing"))->isVisible());
        QVERIFY(!harness->find(QStringLiteral("linkRegister"))->isEnabled());
        // Both ways of submitting are tried again while the first login is unanswered, and the
        // count must stay at 1.
        QTest::keyClick(harness->view(), Qt::Key_Return);
        harness->click(harness->find(QStringLiteral("loginSubmit")));
        QCOMPARE(auth->count(QStringLiteral("login")), 1);
        // Calls are released by their index in the recorded list. The login is the latest one, and
        // taking the last index avoids counting what the screen asked for while loading.
        auth->release(auth->calls.size() - 1);
        QTRY_VERIFY(harness->find(QStringLiteral("linkRegister"))->isEnabled());
    }

    void storedNameFillsOnlyAnEmptyField()
    {
        harness = std::make_unique<QmlHarness>();
        QVERIFY(loadScreen(QStringLiteral("LoginScreen.qml")));
        // The first load answered at once with no stored name; load again with one.
        harness.reset();
        // Set up by hand from here on, because loadScreen creates the fake and loads the screen in
        // one go and leaves no moment to set the stored name in between.
        harness = std::make_unique<QmlHarness>();
        auth = std::make_shared<FakeAuthActions>();
        auth->storedUsername = QStringLiteral("maria1");
        harness->container.overrideWithValue<AuthActions>(authActionsProvider, auth);
        QVERIFY(harness->load(QStringLiteral("screens/auth/LoginScreen.qml")));
        QTRY_COMPARE(input(QStringLiteral("loginUsername"))->property("text").toString(), QStringLiteral("maria1"));

        harness.reset();
        harness = std::make_unique<QmlHarness>();
        auth = std::make_shared<FakeAuthActions>();
        auth->storedUsername = QStringLiteral("maria1");
        // Holding before the load keeps the stored name request pending, which gives the test time
        // to type "jo" before the answer comes.
        auth->hold = true;
        harness->container.overrideWithValue<AuthActions>(authActionsProvider, auth);
        QVERIFY(harness->load(QStringLiteral("screens/auth/LoginScreen.qml")));
        harness->type(input(QStringLiteral("loginUsername")), QStringLiteral("jo"));
        auth->release(0);
        // Without this wait the next check would pass trivially, since the field also reads "jo"
        // while the answer is still on its way.
        QTRY_COMPARE(auth->answered, 1); // the stored name has reached the screen
        QCOMPARE(input(QStringLiteral("loginUsername"))->property("text").toString(), QStringLiteral("jo"));
    }

    void registrationChecksTheNameAfterAPause()
    {
        QVERIFY(loadScreen(QStringLiteral("RegisterScreen.qml")));
        // The answer true means the name is free, so only "joao" is reported as taken.
        auth->checkAnswer = [](QString name) { return Result<bool>(Ok(name != QStringLiteral("joao"))); };
        harness->type(input(QStringLiteral("registerUsername")), QStringLiteral("joa"));
        QCOMPARE(message(QStringLiteral("registerUsername")), QStringLiteral("Verificando disponibilidade..."));
        // The "o" typed after 300 ms starts the pause again. 449 ms later, 749 ms after the first
        // input, nothing has been sent; one more millisecond completes 450 ms since the last key
        // and sends one check, for "joao" and never for "joa".
        clock->advance(std::chrono::milliseconds(300));
        QmlHarness::typeText(harness->view(), QStringLiteral("o"));
        clock->advance(std::chrono::milliseconds(449));
        QCOMPARE(auth->count(QStringLiteral("checkUsername")), 0);
        clock->advance(std::chrono::milliseconds(1));
        QCOMPARE(auth->count(QStringLiteral("checkUsername")), 1);
        QCOMPARE(auth->calls.last().arguments, QStringList{QStringLiteral("joao")});
        QTRY_COMPARE(message(QStringLiteral("registerUsername")), QStringLiteral("Este usuário já está em uso."));
    }

    void registrationShowsSuccessAndKeepsTheForm()
    {
        QVERIFY(loadScreen(QStringLiteral("RegisterScreen.qml")));
        harness->type(input(QStringLiteral("registerUsername")), QStringLiteral("bia"));
        // The spaces around the first name are deliberate: the request must carry "Bia", while the
        // field goes on showing " Bia " after success.
        harness->type(input(QStringLiteral("registerFirstName")), QStringLiteral(" Bia "));
        harness->type(input(QStringLiteral("registerLastName")), QStringLiteral("Souza"));
        harness->type(input(QStringLiteral("registerPassword")), QStringLiteral("1234"));
        harness->type(input(QStringLiteral("registerConfirmation")), QStringLiteral("1234"));
        QTest::keyClick(harness->view(), Qt::Key_Return);
        QTRY_VERIFY(harness->find(QStringLiteral("registerSuccess"))->isVisible());
        QCOMPARE(harness->find(QStringLiteral("registerSuccess"))->property("message").toString(),
                 QStringLiteral("Cadastro recebido! Aguarde a liberação do administrador para entrar."));
        QCOMPARE(auth->calls.last().arguments,
                 (QStringList{QStringLiteral("Bia"), QStringLiteral("Souza"), QStringLiteral("bia"),
                              QStringLiteral("1234"), QStringLiteral("1234")}));
        QCOMPARE(input(QStringLiteral("registerFirstName"))->property("text").toString(), QStringLiteral(" Bia "));
    }

    void passwordResetWalksThroughItsSteps()
    {
        QVERIFY(loadScreen(QStringLiteral("ForgotPasswordScreen.qml")));
        // The first step needs no prepared answer: the fake's default lets the name through, and
        // the subtitle then repeats it.
        harness->type(input(QStringLiteral("forgotUsername")), QStringLiteral("maria1"));
        QTest::keyClick(harness->view(), Qt::Key_Return);
        QTRY_COMPARE(harness->find(QStringLiteral("authSubtitle"))->property("text").toString(),
                     QStringLiteral("Defina uma nova senha para maria1."));
        QVERIFY(input(QStringLiteral("forgotPassword"))->property("text").toString().isEmpty());

        // The second step is refused first, to show that a failure raises the banner and leaves
        // the user on the same step.
        auth->forgotResetAnswer = [](QString, QString) {
            return Result<void>(Err(QStringLiteral("Redefinição não liberada.")));
        };
        harness->type(input(QStringLiteral("forgotPassword")), QStringLiteral("nova1"));
        harness->type(input(QStringLiteral("forgotConfirmation")), QStringLiteral("nova1"));
        harness->click(harness->find(QStringLiteral("forgotSave")));
        QTRY_COMPARE(banner(), QStringLiteral("Redefinição não liberada."));
        QCOMPARE(harness->find(QStringLiteral("authSubtitle"))->property("text").toString(),
                 QStringLiteral("Defina uma nova senha para maria1."));

        // Only the answer changes; nothing is typed again. That the final call still carries
        // "nova1" shows that the refused attempt left the fields filled.
        auth->forgotResetAnswer = [](QString, QString) { return Result<void>(Ok()); };
        harness->click(harness->find(QStringLiteral("forgotSave")));
        QTRY_COMPARE(harness->find(QStringLiteral("authSubtitle"))->property("text").toString(),
                     QStringLiteral("Senha atualizada com sucesso."));
        QVERIFY(banner().isEmpty());
        QVERIFY(harness->find(QStringLiteral("forgotDoneText"))->isVisible());
        QCOMPARE(auth->calls.last().arguments, (QStringList{QStringLiteral("maria1"), QStringLiteral("nova1")}));
    }

    void columnIsNarrowBelow480Pixels_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("column");
        // Below 480 the column is the window less 32, so 479 gives 447. At 480 it becomes a fixed
        // 420, which makes the column narrower as the window crosses the limit.
        QTest::newRow("479") << 479 << 479 - 32;
        QTest::newRow("480") << 480 << 420;
    }
    void columnIsNarrowBelow480Pixels()
    {
        QFETCH(int, width);
        QFETCH(int, column);
        QVERIFY(loadScreen(QStringLiteral("LoginScreen.qml"), QSize(width, 800)));
        QCOMPARE(int(harness->find(QStringLiteral("authColumn"))->width()), column);
    }
};

// The class carries Q_OBJECT inside a .cpp file, so the generated .moc has to be included after
// it.
KOVA_TEST_MAIN(TestSignInScreens)
#include "tst_sign_in_screens.moc"
