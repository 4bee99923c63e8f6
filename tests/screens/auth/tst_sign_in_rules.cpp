/*
 * Checks the rules of registration and password reset: the username filter and pattern, the
 * delayed availability check, the conditions for a submit and the reading of a reset reply. The
 * view models get a fake service, which counts calls and can hold answers back until they are
 * released, and a fake clock advanced by hand. The tests thereby choose the order of edits,
 * elapsed time and answers. Slots ending in _data fill the table for the slot of the same name.
 */
#include "features/auth/data/forgot_reset_reply.h"
#include "screens/auth/forgot_password_view_model.h"
#include "screens/auth/register_view_model.h"
#include "screens/auth/username_input.h"
#include "support/fake_server/fake_auth_actions.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_clock.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

// The rules behind the sign-in screens, without a window.
class TestSignInRules : public QObject {
    Q_OBJECT

private slots:
    // Each row is one edit: text and caret before it, text and caret as the edit left them, then
    // the text and caret the filter must return.
    void usernameInput_data()
    {
        QTest::addColumn<QString>("oldText");
        QTest::addColumn<int>("oldCursor");
        QTest::addColumn<QString>("newText");
        QTest::addColumn<int>("newCursor");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");

        QTest::newRow("capital lower-cased, caret kept") << "ab" << 1 << "aXb" << 2 << "axb" << 2;
        // The caret stood at 2, behind the dot. One character before it is dropped, so it moves
        // back to 1.
        QTest::newRow("dropped character keeps the caret before it") << "ab" << 1 << "a.b" << 2 << "ab" << 1;
        QTest::newRow("pasted name") << "" << 0 << "Jo.Ao" << 5 << "joao" << 4;
        // The 14 characters are cut to 10, and the caret is pulled back from 14 to the new end.
        QTest::newRow("long paste into a short field is cut") << "ab" << 2 << "abcdefghijklmn" << 14 << "abcdefghij" << 10;
        // Cutting first would leave "a.b.c.d.e." and, after the filter, only five letters.
        // Filtering first leaves eleven, of which ten stay.
        QTest::newRow("filter runs before the limit") << "" << 0 << "a.b.c.d.e.f.g.h.i.j.k" << 21 << "abcdefghij" << 10;
        // Cutting the end as in the long paste would give "abcxdefghi" and lose the j. A field
        // that is already full keeps its old text and caret instead.
        QTest::newRow("full field refuses an eleventh character")
            << "abcdefghij" << 3 << "abcXdefghij" << 4 << "abcdefghij" << 3;
        // The accented letter is removed, not turned into a plain e.
        QTest::newRow("accented letters dropped") << "" << 0 << "JOSÉ" << 4 << "jos" << 3;
        // The middle character is a digit to Unicode, so a filter built on QChar::isDigit would
        // let it through.
        QTest::newRow("non-ASCII digits dropped") << "" << 0 << QString::fromUtf8("a١b") << 3 << "ab" << 2;
    }
    void usernameInput()
    {
        QFETCH(QString, oldText);
        QFETCH(int, oldCursor);
        QFETCH(QString, newText);
        QFETCH(int, newCursor);
        QFETCH(QString, text);
        QFETCH(int, cursor);
        const UsernameEdit edit = UsernameInput::apply(oldText, oldCursor, newText, newCursor);
        QCOMPARE(edit.text, text);
        QCOMPARE(edit.cursor, cursor);
    }

    void usernamePattern_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("two") << "ab" << true;
        // Both limits, 2 and 10, are themselves allowed; the rows for one and eleven characters
        // lie just outside.
        QTest::newRow("ten") << "abcdefghi0" << true;
        QTest::newRow("one") << "a" << false;
        QTest::newRow("eleven") << "abcdefghijk" << false;
        QTest::newRow("capital") << "Ab" << false;
        // In a regular expression $ also matches before a final line break, so a pattern that
        // relies on it would accept this name.
        QTest::newRow("trailing line break") << "ab\n" << false;
    }
    void usernamePattern()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(UsernameInput::isValidUsername(name), valid);
    }

    // An answer for a name the user has since changed is dropped.
    void staleAvailabilityAnswerIsDropped()
    {
        auto auth = std::make_shared<FakeAuthActions>();
        auto clock = std::make_shared<FakeClock>();
        // Answers now wait for release, whose argument is the position of the call: 0 for "bruna",
        // 1 for "bruno".
        auth->hold = true;
        auth->checkAnswer = [](QString name) { return Result<bool>(Ok(name == QStringLiteral("bruno"))); };
        RegisterViewModel vm;
        vm.setServices(auth, clock);

        vm.usernameEdited(QStringLiteral("bruna"));
        // After 450 ms without an edit the check is sent. Both names get that time, which is why
        // two calls are counted below.
        clock->advance(std::chrono::milliseconds(450));
        vm.usernameEdited(QStringLiteral("bruno"));
        clock->advance(std::chrono::milliseconds(450));
        QCOMPARE(auth->count(QStringLiteral("checkUsername")), 2);

        auth->release(1); // "bruno": free
        QTRY_COMPARE(vm.usernameStatus(), RegisterViewModel::UsernameStatus::Available);
        auth->release(0); // "bruna": taken, but too late
        // Nothing is expected to change, so QTRY_COMPARE would pass at once on the status already
        // there. Running the events first gives the late answer its chance to do harm.
        QCoreApplication::processEvents();
        QCOMPARE(vm.usernameStatus(), RegisterViewModel::UsernameStatus::Available);
        QCOMPARE(vm.usernameSupportingText(), QStringLiteral("Usuário disponível."));
    }

    // An answer speaks only for the name still in the field: an edit made while it was on its
    // way (its own check not sent yet) keeps the status that edit set.
    void availabilityAnswerOnlyAppliesToTheNameInTheField_data()
    {
        using Status = RegisterViewModel::UsernameStatus;
        QTest::addColumn<QStringList>("edits"); // made after "alice" was sent for checking
        QTest::addColumn<Status>("status");
        QTest::addColumn<QString>("usernameError"); // after a submit
        const QString taken = QString::fromUtf8("Este usuário já está em uso.");
        // The answer for "alice" leaves the status at Checking, and the empty error means that a
        // submit goes through while a check is still open.
        QTest::newRow("longer name") << QStringList{"alicex"} << Status::Checking << "";
        QTest::newRow("too short to check") << QStringList{"a"} << Status::Idle
                                            << QString::fromUtf8("Use 2 a 10 letras minúsculas ou números.");
        QTest::newRow("emptied") << QStringList{""} << Status::Idle << QString::fromUtf8("Informe um usuário.");
        // The field holds the checked name again, so the answer counts although edits came in
        // between: what matters is the name, not whether something was typed.
        QTest::newRow("changed and typed back") << QStringList{"alicex", "alice"} << Status::Taken << taken;
        // Input is lower-cased, so this is still "alice" and its answer applies.
        QTest::newRow("same name, other case") << QStringList{"ALICE"} << Status::Taken << taken;
    }
    void availabilityAnswerOnlyAppliesToTheNameInTheField()
    {
        using Status = RegisterViewModel::UsernameStatus;
        QFETCH(QStringList, edits);
        QFETCH(Status, status);
        QFETCH(QString, usernameError);

        auto auth = std::make_shared<FakeAuthActions>();
        auto clock = std::make_shared<FakeClock>();
        auth->hold = true;
        auth->checkAnswer = [](QString) { return Result<bool>(Ok(false)); };
        RegisterViewModel vm;
        vm.setServices(auth, clock);
        vm.usernameEdited(QStringLiteral("alice"));
        clock->advance(std::chrono::milliseconds(450));
        QCOMPARE(auth->count(QStringLiteral("checkUsername")), 1);
        // The clock stands still from here on, so none of these edits sends a check and release(0)
        // can only answer the one for "alice".
        for (const QString& edit : std::as_const(edits))
            vm.usernameEdited(edit);

        auth->release(0); // "alice" is taken
        // In some rows the status expected is the one the edit already set. The events are
        // therefore run outright, as waiting for that status could end before the answer arrived.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(vm.usernameStatus(), status);

        // The other fields are filled with valid values, so only the username can stop the submit.
        vm.setFirstName(QStringLiteral("Alice"));
        vm.setLastName(QStringLiteral("Lima"));
        vm.setPassword(QStringLiteral("1234"));
        vm.setConfirmation(QStringLiteral("1234"));
        // An empty expected error stands for a submit that is accepted.
        QCOMPARE(vm.submit(), usernameError.isEmpty());
        QCOMPARE(vm.usernameError(), usernameError);
    }

    // Falling below two characters ends the pending check: the status goes back to Idle at once,
    // and the wait begun for "ab" must not lead to a request.
    void shorteningTheNameStopsTheCheck()
    {
        auto auth = std::make_shared<FakeAuthActions>();
        auto clock = std::make_shared<FakeClock>();
        RegisterViewModel vm;
        vm.setServices(auth, clock);
        vm.usernameEdited(QStringLiteral("ab"));
        QCOMPARE(vm.usernameStatus(), RegisterViewModel::UsernameStatus::Checking);
        vm.usernameEdited(QStringLiteral("a"));
        QCOMPARE(vm.usernameStatus(), RegisterViewModel::UsernameStatus::Idle);
        QVERIFY(vm.usernameSupportingText().isEmpty());
        // A second is well past the 450 ms after which a check is sent, so a count of 0 means it
        // was cancelled and is not just late.
        clock->advance(std::chrono::seconds(1));
        QCOMPARE(auth->count(QStringLiteral("checkUsername")), 0);
    }

    // A failed check says nothing about the name itself. Its text is shown at the field, but
    // unlike the answer "taken" it does not stop the submit.
    void availabilityFailureIsShownButDoesNotBlock()
    {
        auto auth = std::make_shared<FakeAuthActions>();
        auto clock = std::make_shared<FakeClock>();
        auth->checkAnswer = [](QString) { return Result<bool>(Err(QStringLiteral("Falha de conexão."))); };
        RegisterViewModel vm;
        vm.setServices(auth, clock);
        vm.usernameEdited(QStringLiteral("carla"));
        clock->advance(std::chrono::milliseconds(450));
        // The failure has to be in before the submit; otherwise the test would only show that an
        // unanswered check does not block.
        QTRY_COMPARE(vm.usernameError(), QStringLiteral("Falha de conexão."));
        vm.setFirstName(QStringLiteral("Carla"));
        vm.setLastName(QStringLiteral("Lima"));
        vm.setPassword(QStringLiteral("1234"));
        vm.setConfirmation(QStringLiteral("1234"));
        QVERIFY(vm.submit());
    }

    void takenNameBlocksTheSubmit()
    {
        auto auth = std::make_shared<FakeAuthActions>();
        auto clock = std::make_shared<FakeClock>();
        auth->checkAnswer = [](QString) { return Result<bool>(Ok(false)); };
        RegisterViewModel vm;
        vm.setServices(auth, clock);
        vm.usernameEdited(QStringLiteral("carla"));
        clock->advance(std::chrono::milliseconds(450));
        // Waits until the answer has been applied, because a submit made while the status is still
        // Checking would go through.
        QTRY_COMPARE(vm.usernameStatus(), RegisterViewModel::UsernameStatus::Taken);
        vm.setFirstName(QStringLiteral("Carla"));
        vm.setLastName(QStringLiteral("Lima"));
        vm.setPassword(QStringLiteral("1234"));
        vm.setConfirmation(QStringLiteral("1234"));
        QVERIFY(!vm.submit());
        QCOMPARE(vm.usernameError(), QStringLiteral("Este usuário já está em uso."));
        // The refusal happens in the view model, before any request is sent.
        QCOMPARE(auth->count(QStringLiteral("register")), 0);
    }

    // A row breaks at most one rule, so at most one of banner and fieldError is filled.
    void registrationFormRules_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("banner");
        QTest::addColumn<QString>("fieldError"); // of whichever field fails

        const QString sixty(60, QLatin1Char('a'));
        // The space between the names counts: 60 + 1 + 59 = 120, the longest full name accepted.
        // The next row has 60 + 1 + 60 = 121.
        QTest::newRow("120 characters pass") << sixty << QString(59, QLatin1Char('b')) << "1234" << "1234" << true << "" << "";
        QTest::newRow("121 characters refused") << sixty << QString(60, QLatin1Char('b')) << "1234" << "1234" << false
                                                << QString::fromUtf8("Nome completo muito longo (máx. 120 caracteres).") << "";
        // A name made of spaces counts as empty.
        QTest::newRow("empty last name") << sixty << "  " << "1234" << "1234" << false << "" << QString::fromUtf8("Campo obrigatório.");
        QTest::newRow("short password") << "a" << "b" << "123" << "123" << false << ""
                                        << QString::fromUtf8("A senha precisa de pelo menos 4 caracteres.");
        // The trailing space makes the difference, so the two passwords are compared untrimmed.
        QTest::newRow("confirmation differs") << "a" << "b" << "1234" << "1234 " << false << ""
                                              << QString::fromUtf8("As senhas não coincidem.");
    }
    void registrationFormRules()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(bool, sent);
        QFETCH(QString, banner);
        QFETCH(QString, fieldError);

        auto auth = std::make_shared<FakeAuthActions>();
        RegisterViewModel vm;
        // This clock is not advanced, so no availability answer takes part and the outcome depends
        // on the form's own rules.
        vm.setServices(auth, std::make_shared<FakeClock>());
        vm.usernameEdited(QStringLiteral("dani"));
        vm.setFirstName(first);
        vm.setLastName(last);
        vm.setPassword(password);
        vm.setConfirmation(confirmation);
        QCOMPARE(vm.submit(), sent);
        QCOMPARE(vm.error(), banner);
        // Joining the field errors also catches an unexpected second one, which would make the
        // text longer than the expected one.
        const QStringList errors{vm.firstNameError(), vm.lastNameError(), vm.passwordError(), vm.confirmationError()};
        QCOMPARE(errors.join(QString()), fieldError);
        QCOMPARE(auth->count(QStringLiteral("register")), sent ? 1 : 0);
    }

    // The first submit ends with a success text; starting another must remove it at once, before
    // the new answer is known.
    void secondSubmitClearsTheSuccessBanner()
    {
        auto auth = std::make_shared<FakeAuthActions>();
        RegisterViewModel vm;
        vm.setServices(auth, std::make_shared<FakeClock>());
        vm.usernameEdited(QStringLiteral("dani"));
        vm.setFirstName(QStringLiteral("Dani"));
        vm.setLastName(QStringLiteral("Reis"));
        vm.setPassword(QStringLiteral("1234"));
        vm.setConfirmation(QStringLiteral("1234"));
        QVERIFY(vm.submit());
        QTRY_VERIFY(!vm.success().isEmpty());
        // Held from here on, so the second submit stays under way. An answer could set the success
        // text again and hide whether it had been cleared.
        auth->hold = true;
        QVERIFY(vm.submit());
        QVERIFY(vm.success().isEmpty());
        QVERIFY(vm.busy());
    }

    // A late answer for a closed screen is dropped without touching it.
    void lateAnswerAfterTheScreenClosed()
    {
        auto auth = std::make_shared<FakeAuthActions>();
        auth->hold = true;
        auto vm = std::make_unique<ForgotPasswordViewModel>();
        vm->setActions(auth);
        vm->setUsername(QStringLiteral("maria1"));
        QVERIFY(vm->submitName());
        QVERIFY(!vm->submitName()); // busy
        // Destroys the view model while its request is unanswered, so the release below answers a
        // request whose owner is gone. Little is left to compare afterwards: a callback that still
        // used the object would show as a crash or in a memory checker.
        vm.reset();
        auth->release(0);
        QCoreApplication::processEvents();
        QCOMPARE(auth->count(QStringLiteral("forgotCheck")), 1);
    }

    void forgotResetReply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        QTest::newRow("success") << QByteArray(R"({"success":true})") << true << "";
        QTest::newRow("refused with text") << QByteArray(R"({"success":false,"error":"Conta bloqueada."})") << false
                                           << QString::fromUtf8("Conta bloqueada.");
        QTest::newRow("refused without text") << QByteArray(R"({"success":false})") << false
                                              << QString::fromUtf8("Não foi possível redefinir a senha.");
        QTest::newRow("no success field") << QByteArray(R"({"ok":1})") << false
                                          << QString::fromUtf8("Não foi possível redefinir a senha.");
        // The text "true" is not the boolean true, so the reply counts as refused. Its error holds
        // only spaces and is treated as missing, which brings up the general message.
        QTest::newRow("success as text") << QByteArray(R"({"success":"true","error":"  "})") << false
                                         << QString::fromUtf8("Não foi possível redefinir a senha.");
    }
    void forgotResetReply()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        const Result<void> result = forgotResetOutcome(QJsonDocument::fromJson(reply).object());
        QCOMPARE(result.isOk(), ok);
        // Compared for the successful reply too, where the error must be empty.
        QCOMPARE(result.error(), error);
    }
};

// The class with Q_OBJECT is defined in a source file, so its moc output has to be included after
// it.
KOVA_TEST_MAIN(TestSignInRules)
#include "tst_sign_in_rules.moc"
