/*
 * Checks the value types of sign-in without a server: session states compare by content and print
 * a fixed text, the router gets a state of its own for each variant, and backend messages are
 * sorted into error kinds by their wording. Two of the tests are table-driven, with a _data slot
 * filling the rows that the slot of the same name fetches one at a time. The sample user built by
 * ana() is shared by the comparisons, the text forms and the router mapping.
 */
#include "app/router/follow_session.h"
#include "core/result/result.h"
#include "features/auth/domain/auth_error.h"
#include "features/auth/domain/auth_error_mapping.h"
#include "features/auth/domain/forgot_check_result.h"
#include "features/auth/domain/session_state.h"
#include "features/auth/domain/username_availability.h"
#include "support/harness/test_main.h"

#include <QTest>

// Declared at global scope, outside the unnamed namespace, so that both enums can serve as column
// types in QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(AuthError)
Q_DECLARE_METATYPE(RouterSessionState)

namespace {

// Returns a new, equal user on each call, so comparing two results tests equality by value. The
// displayName is left unset, which is why the expected text further down has nothing after
// "displayName: ".
User ana()
{
    User user;
    user.name = QStringLiteral("ana");
    user.painelIntegracao = true;
    user.painelIntegracaoUrl = QStringLiteral("https://painel.example/x");
    return user;
}

} // namespace

class TestAuthDomain : public QObject {
    Q_OBJECT

private slots:
    void sessionStatesCompareByValue()
    {
        // A default-constructed state counts as unknown, so code that has not yet set a session
        // never starts out as anonymous.
        QCOMPARE(SessionState(), SessionState(SessionUnknown{}));
        QVERIFY(SessionState(SessionAnonymous{}) != SessionState(SessionExpired{}));
        QCOMPARE(SessionState(SessionAuthenticated{ana()}), SessionState(SessionAuthenticated{ana()}));
        // The two users differ in one flag and share their name, so the states are unequal only if
        // the comparison reaches into the user's fields.
        User other = ana();
        other.painelIntegracao = false;
        QVERIFY(SessionState(SessionAuthenticated{ana()}) != SessionState(SessionAuthenticated{other}));

        // A state without a user gives an empty result here, so callers have to test it before
        // dereferencing as the next line does.
        QVERIFY(!SessionState(SessionExpired{}).user());
        QCOMPARE(SessionState(SessionAuthenticated{ana()}).user()->name, QStringLiteral("ana"));
    }

    void sessionStateTextForms()
    {
        QCOMPARE(SessionState().toString(), QStringLiteral("SessionUnknown()"));
        QCOMPARE(SessionState(SessionAnonymous{}).toString(), QStringLiteral("SessionAnonymous()"));
        QCOMPARE(SessionState(SessionExpired{}).toString(), QStringLiteral("SessionExpired()"));
        QCOMPARE(SessionState(SessionAuthenticated{ana()}).toString(),
                 QStringLiteral("SessionAuthenticated(User(name: ana, displayName: , painelIntegracao: true, "
                                "painelIntegracaoUrl: https://painel.example/x))"));
    }

    void theRouterSeesTheVariant_data()
    {
        // The number is an index into the states array of the test below; reordering that array
        // means renumbering these rows.
        QTest::addColumn<int>("variant");
        QTest::addColumn<RouterSessionState>("expected");
        QTest::newRow("unknown") << 0 << RouterSessionState::Unknown;
        QTest::newRow("anonymous") << 1 << RouterSessionState::Anonymous;
        QTest::newRow("authenticated") << 2 << RouterSessionState::Authenticated;
        QTest::newRow("expired") << 3 << RouterSessionState::Expired;
    }
    void theRouterSeesTheVariant()
    {
        QFETCH(int, variant);
        QFETCH(RouterSessionState, expected);
        const SessionState states[] = {SessionUnknown{}, SessionAnonymous{}, SessionAuthenticated{ana()}, SessionExpired{}};
        QCOMPARE(routerSessionStateOf(states[variant]), expected);
    }

    void backendMessagesGiveTheirKind_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<AuthError>("expected");
        QTest::newRow("wrong password") << QStringLiteral("Usuário ou senha incorretos.") << AuthError::invalidCredentials;
        // Matching ignores case and accepts both the plural "incorretos" and the singular
        // "incorreta". The word "senha" alone does not decide the kind, since the password change
        // rows hold it too.
        QTest::newRow("wrong password, capitals") << QStringLiteral("SENHA INCORRETA") << AuthError::invalidCredentials;
        QTest::newRow("blocked, capitals") << QStringLiteral("Usuário BLOQUEADO pelo administrador") << AuthError::blocked;
        // This message matches both kinds, so the check for a blocked account must take precedence
        // although "Aguardando" comes first in the text.
        QTest::newRow("blocked wins over awaiting")
            << QStringLiteral("Aguardando análise: usuário bloqueado") << AuthError::blocked;
        QTest::newRow("awaiting") << QStringLiteral("Cadastro aguardando aprovação") << AuthError::awaitingApproval;
        // Lowercasing has to cover accented capitals such as Ç and Ã, not just ASCII letters. The
        // row also has no "aguardando", so the approval wording is enough by itself.
        QTest::newRow("approval, capitals with accents")
            << QStringLiteral("PENDENTE DE LIBERAÇÃO") << AuthError::awaitingApproval;
        QTest::newRow("password change") << QStringLiteral("Exige mudança de senha") << AuthError::mustResetPassword;
        QTest::newRow("password change, no accents") << QStringLiteral("exige mudanca de senha") << AuthError::mustResetPassword;
        // "cadastrado" here and "Cadastro" in the awaiting row are close, yet must lead to
        // different kinds.
        QTest::newRow("unknown user") << QStringLiteral("Usuário não cadastrado.") << AuthError::unknownUser;
        QTest::newRow("unknown user, no accents") << QStringLiteral("usuario nao cadastrado") << AuthError::unknownUser;
        QTest::newRow("anything else") << QStringLiteral("Falha de conexão.") << AuthError::generic;
        // A null QString falls through to generic like any text that matches nothing.
        QTest::newRow("empty") << QString() << AuthError::generic;
    }
    void backendMessagesGiveTheirKind()
    {
        QFETCH(QString, message);
        QFETCH(AuthError, expected);
        QCOMPARE(AuthErrorMapping::fromBackend(message), expected);
    }

    void textForms()
    {
        QCOMPARE(textForm(AuthError::awaitingApproval), QStringLiteral("AuthError.awaitingApproval"));
        QCOMPARE(textForm(ForgotCheckStep::reset), QStringLiteral("ForgotCheckStep.reset"));
        // A sign-in failure's kind travels as the cause of the Err, and shows in its text.
        const Result<User> failed = Err(QStringLiteral("Usuário bloqueado."), ErrorCause::ofValue(AuthError::blocked));
        QCOMPARE(failed.toString(), QStringLiteral("Err(Usuário bloqueado., cause: AuthError.blocked)"));
        // The cause is read back by its type and dereferenced, so it must hold an AuthError; the
        // comparison above returns from the test first if the cause is not in the text.
        QCOMPARE(*failed.cause().as<AuthError>(), AuthError::blocked);
        const UsernameAvailability free{true, {}};
        QCOMPARE(free.toString(), QStringLiteral("UsernameAvailability(available: true, suggestions: [])"));
    }
};

KOVA_TEST_GUILESS_MAIN(TestAuthDomain)
#include "tst_auth_domain.moc"
