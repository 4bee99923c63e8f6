/*
 * Checks the result type, which holds either a value or an error message with a cause, and the
 * exception classes used as causes. The text tests come in pairs: a _data slot builds the actual
 * text for each row and its partner only compares it with the expected one. The other slots
 * exercise fold, the accessors and the lookup of a cause by type. Two helpers feed them, one
 * turning a throwing callable into a cause and one turning text into a success or a failure. No
 * state is shared between slots, so their order does not matter.
 */
#include "core/errors/app_exception.h"
#include "core/errors/http_error.h"
#include "core/result/result.h"
#include "support/harness/test_main.h"

#include <QTest>

#include <memory>

namespace {

// An enum with no link to the exception classes, so that a cause can be tested with a plain domain
// value.
enum class LoginFailure { BadPassword, Locked };

struct Profile {
    QString name;
    QString toString() const { return QStringLiteral("Profile(") + name + QLatin1Char(')'); }
};

// Runs the callable and returns what it threw as a cause, so a test can write the throw inline.
ErrorCause caught(const std::function<void()>& raise)
{
    try {
        raise();
    } catch (...) {
        // The cause must be taken inside the handler: the exception is current only while the
        // handler is active.
        return ErrorCause::fromCurrentException();
    }
    // Reached only when nothing was thrown; the caller then gets a default cause, which does not
    // match the exception it expects.
    return {};
}

// Zero and negative numbers fail in the same way as unreadable text, and the original text becomes
// the cause. "-1" converts well, fails the v <= 0 test and carries "-1" along.
Result<int> parsePositive(const QString& text)
{
    bool ok = false;
    // The conversion gives 0 on failure, and ok also turns false for a number outside the int
    // range.
    const int v = text.toInt(&ok);
    if (!ok || v <= 0)
        return Err(QStringLiteral("Número inválido"), ErrorCause::ofValue(text));
    return Ok(v);
}

} // namespace

class TestResult : public QObject {
    Q_OBJECT
private slots:
    // Each toString runs while the table is built, which lets rows with different result types
    // share one QString column.
    void textForms_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");

        QTest::newRow("ok int") << Result<int>(Ok(42)).toString() << "Ok(42)";
        QTest::newRow("ok text") << Result<QString>(Ok(QStringLiteral("olá"))).toString() << "Ok(olá)";
        // False is a value like any other and must not be printed as null.
        QTest::newRow("ok bool") << Result<bool>(Ok(false)).toString() << "Ok(false)";
        // A success without a value prints null, the same text as the empty optional in the next
        // row.
        QTest::newRow("ok nothing") << Result<void>(Ok()).toString() << "Ok(null)";
        QTest::newRow("ok absent value") << Result<std::optional<int>>(Ok(std::optional<int>())).toString()
                                         << "Ok(null)";
        QTest::newRow("ok own toString") << Result<Profile>(Ok(Profile{"ana"})).toString() << "Ok(Profile(ana))";
        QTest::newRow("ok list") << Result<QList<int>>(Ok(QList<int>{1, 2, 3})).toString() << "Ok([1, 2, 3])";
        // The cause part is printed even when no cause was given.
        QTest::newRow("err without cause") << Result<int>(Err(QStringLiteral("Falhou"))).toString()
                                           << "Err(Falhou, cause: null)";
        // The class name and message appear in the text; the status 503 does not.
        QTest::newRow("err with exception")
            << Result<int>(Err(QStringLiteral("Sem rede"),
                               caught([] { throw NetworkException(QStringLiteral("Sem ligação"), 503); })))
                   .toString()
            << "Err(Sem rede, cause: NetworkException(Sem ligação))";
        // A standard exception adds only its what() text, with no type name before it.
        QTest::newRow("err with standard exception")
            << Result<void>(Err(QStringLiteral("Erro inesperado"), caught([] { throw std::runtime_error("boom"); })))
                   .toString()
            << "Err(Erro inesperado, cause: boom)";
        QTest::newRow("err with value cause")
            << Result<int>(Err(QStringLiteral("x"), ErrorCause::ofValue(QStringLiteral("trace")))).toString()
            << "Err(x, cause: trace)";
    }
    void textForms()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    void exceptionTextForms_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        QTest::newRow("base") << AppException("Falha", 500).toString() << "AppException(Falha)";
        QTest::newRow("server") << ServerException("Resposta inválida").toString() << "ServerException(Resposta inválida)";
        QTest::newRow("network") << NetworkException("Sem ligação").toString() << "NetworkException(Sem ligação)";
        QTest::newRow("unauthorized") << UnauthorizedException("Sessão expirada", 401).toString()
                                      << "UnauthorizedException(Sessão expirada)";
    }
    void exceptionTextForms()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    void foldCallsTheMatchingHandler()
    {
        // Both handlers return QString, so one lambda can describe either outcome as text.
        const auto describe = [](const Result<int>& r) {
            return r.fold([](int v) { return QStringLiteral("valor %1").arg(v); },
                          [](const QString& error, const ErrorCause& cause) {
                              return error + QLatin1Char('/') + cause.toString();
                          });
        };
        QCOMPARE(describe(parsePositive("7")), QStringLiteral("valor 7"));
        QCOMPARE(describe(parsePositive("-1")), QStringLiteral("Número inválido/-1"));

        // The counter shows that the success handler of a result without a value ran exactly once.
        int okCalls = 0;
        const Result<void> done = Ok();
        const bool wasOk = done.fold([&] { ++okCalls; return true; },
                                     [](const QString&, const ErrorCause&) { return false; });
        QVERIFY(wasOk);
        QCOMPARE(okCalls, 1);
    }

    void accessors()
    {
        // The literal ends up as a QString inside the result, so callers need not convert it
        // first.
        const Result<QString> ok = Ok("texto");
        QVERIFY(ok.isOk());
        QCOMPARE(ok.value(), QStringLiteral("texto"));
        QCOMPARE(ok.valueOrNone(), std::optional<QString>("texto"));
        // On a success, the error and the cause can still be read and are empty.
        QVERIFY(ok.error().isEmpty());
        QVERIFY(ok.cause().isEmpty());

        const Result<QString> err = Err("Falhou");
        QVERIFY(err.isErr());
        QCOMPARE(err.error(), QStringLiteral("Falhou"));
        QCOMPARE(err.valueOrNone(), std::nullopt);
    }

    void causeKeepsTheDynamicTypeAndDomainValues()
    {
        const ErrorCause fromApp = caught([] { throw UnauthorizedException(QStringLiteral("Sessão expirada")); });
        QVERIFY(fromApp.holds<UnauthorizedException>());
        // Lookup follows inheritance: the thrown type and its base both match, while another
        // exception class does not.
        QVERIFY(fromApp.holds<AppException>());
        QVERIFY(!fromApp.holds<ServerException>());
        QCOMPARE(fromApp.as<AppException>()->message(), QStringLiteral("Sessão expirada"));

        const ErrorCause fromHttp = caught([] {
            throw HttpError(HttpErrorKind::BadResponse, QStringLiteral("status"), "GET", "/api/x", HttpResponse{500});
        });
        QCOMPARE(fromHttp.as<HttpError>()->statusCode(), 500);

        // A domain value is found under its own type but does not count as an exception.
        const ErrorCause domain = ErrorCause::ofValue(LoginFailure::Locked);
        QVERIFY(domain.as<LoginFailure>());
        QCOMPARE(*domain.as<LoginFailure>(), LoginFailure::Locked);
        QVERIFY(!domain.hasException());
        QVERIFY(!domain.holds<AppException>());

        // A copy of the result still reaches the same exception.
        const Result<int> r = Err(QStringLiteral("x"), fromApp);
        const Result<int> copy = r;
        QVERIFY(copy.cause().holds<UnauthorizedException>());
    }
};

KOVA_TEST_GUILESS_MAIN(TestResult)
#include "tst_result.moc"
