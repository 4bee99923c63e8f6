/*
 * Checks which of two messages a failed refresh shows: offline when the failure means the network
 * was not reached, retry for the rest. Each row packs an error into an exception_ptr, and the test
 * passes it to describeRefreshFailure as that pointer, as an ErrorCause and, where possible, as a
 * caught std::exception. The three forms must agree, so a new kind of error needs only one row.
 */
#include "core/errors/app_exception.h"
#include "core/errors/http_error.h"
#include "core/errors/network_failure.h"
#include "support/harness/test_main.h"

#include <QTest>

#include <cerrno>
#include <system_error>

namespace {

const QString kOffline = QStringLiteral("Sem ligação. Mostrando as conversas guardadas no aparelho.");
const QString kRetry = QStringLiteral("Não foi possível atualizar. Tente novamente.");

// Without a status the error carries no response at all, which is different from a response with a
// bad status. The rows for the kind Other depend on that difference.
std::exception_ptr httpError(HttpErrorKind kind, std::optional<int> status = std::nullopt)
{
    std::optional<HttpResponse> response;
    if (status)
        response = HttpResponse{*status};
    return std::make_exception_ptr(HttpError(kind, QStringLiteral("falhou"), "GET", "/api/x", response));
}

} // namespace

// QTest stores column values as QVariant, so exception_ptr has to be declared as a metatype for
// addColumn and QFETCH.
Q_DECLARE_METATYPE(std::exception_ptr)

class TestNetworkFailure : public QObject {
    Q_OBJECT
private slots:
    void describesRefreshFailures_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("expected");

        QTest::newRow("connection time-out") << httpError(HttpErrorKind::ConnectionTimeout) << kOffline;
        QTest::newRow("send time-out") << httpError(HttpErrorKind::SendTimeout) << kOffline;
        QTest::newRow("receive time-out") << httpError(HttpErrorKind::ReceiveTimeout) << kOffline;
        QTest::newRow("connection error") << httpError(HttpErrorKind::ConnectionError) << kOffline;
        // For the kind Other the response decides: without one the server was not reached, so the
        // text is offline. With one, even a 200 as in the next row, it is retry.
        QTest::newRow("other without response") << httpError(HttpErrorKind::Other) << kOffline;
        QTest::newRow("other with response") << httpError(HttpErrorKind::Other, 200) << kRetry;
        QTest::newRow("bad response 500") << httpError(HttpErrorKind::BadResponse, 500) << kRetry;
        QTest::newRow("bad certificate") << httpError(HttpErrorKind::BadCertificate) << kRetry;
        QTest::newRow("cancelled") << httpError(HttpErrorKind::Cancelled) << kRetry;
        QTest::newRow("network exception")
            << std::make_exception_ptr(NetworkException(QStringLiteral("Sem rede"))) << kOffline;
        QTest::newRow("server exception")
            << std::make_exception_ptr(ServerException(QStringLiteral("Erro"), 500)) << kRetry;
        QTest::newRow("unauthorized")
            << std::make_exception_ptr(UnauthorizedException(QStringLiteral("Sessão"))) << kRetry;
        QTest::newRow("plain app exception") << std::make_exception_ptr(AppException(QStringLiteral("x"))) << kRetry;
        // This code belongs to the generic category, while the next row has a raw errno value in
        // the system category. Both have to be recognised as connection failures.
        QTest::newRow("socket refused")
            << std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::connection_refused)))
            << kOffline;
        QTest::newRow("socket unreachable")
            << std::make_exception_ptr(
                   std::system_error(ENETUNREACH, std::system_category(), "connect"))
            << kOffline;
        // Has the same type as the two socket rows, so the error code must decide and not the type
        // std::system_error.
        QTest::newRow("file-system error is not a socket error")
            << std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::permission_denied)))
            << kRetry;
        QTest::newRow("standard exception") << std::make_exception_ptr(std::runtime_error("boom")) << kRetry;
        // An int can be thrown too. It has no std::exception part, so only the pointer and
        // ErrorCause forms are compared for it.
        QTest::newRow("not an exception") << std::make_exception_ptr(42) << kRetry;
        QTest::newRow("nothing") << std::exception_ptr() << kRetry;
    }
    void describesRefreshFailures()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, expected);
        QCOMPARE(describeRefreshFailure(error), expected);
        QCOMPARE(describeRefreshFailure(ErrorCause::fromException(error)), expected);
        // Rethrowing a null exception_ptr is undefined behaviour, so the "nothing" row stops after
        // the two checks above.
        if (error) {
            try {
                // Throwing again yields a reference to the base class that still refers to the
                // full object, so the overload can tell the derived types apart. The int of the
                // "not an exception" row goes to the catch-all instead.
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                QCOMPARE(describeRefreshFailure(e), expected);
            } catch (...) {
            }
        }
    }

    void causeWithoutExceptionIsRetry()
    {
        // A cause may hold no error, or a value that is not an exception. Neither says anything
        // about the network, so both give the retry text.
        QCOMPARE(describeRefreshFailure(ErrorCause()), kRetry);
        QCOMPARE(describeRefreshFailure(ErrorCause::ofValue(QStringLiteral("trace"))), kRetry);
    }
};

KOVA_TEST_GUILESS_MAIN(TestNetworkFailure)
#include "tst_network_failure.moc"
