#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>

// A self-signed identity for 127.0.0.1, for tests that need a TLS server the client must
// refuse to trust. It protects nothing; never use it outside tests.
inline QSslConfiguration selfSignedServerTls()
{
    static const QByteArray certificate = R"(
-----BEGIN CERTIFICATE-----
MIIBnDCCAUGgAwIBAgIUZakBZIQ12O9URtERmDa/pP8DhCwwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxNDEzNDcwN1oYDzIxMjYxMTIw
MTM0NzA3WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAAStYM7yY221nvAboRWbW0uZd+zK+P0I5V9nqH2Cwe6q5wxASwSRrs7R
udy3nUTtYIQjdki92EJvTZ+qp9myo5A9o28wbTAdBgNVHQ4EFgQUGdSZYJre0d2S
sp6RuPQzjtO++CkwHwYDVR0jBBgwFoAUGdSZYJre0d2Ssp6RuPQzjtO++CkwDwYD
VR0TAQH/BAUwAwEB/zAaBgNVHREEEzARhwR/AAABgglsb2NhbGhvc3QwCgYIKoZI
zj0EAwIDSQAwRgIhAN84mbNp8Y6TGcrERJYOPIx6FEHnYQV9XytVkK3th1iwAiEA
41RzL1fQrgWZDKzavGj2cMsxQN+JFa2IqJlgjC+D8J4=
-----END CERTIFICATE-----
)";
    static const QByteArray key = R"(
-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgQKuP44bAjesfLxWb
hiBdgSrznned65d+9d9ODfefH7+hRANCAAStYM7yY221nvAboRWbW0uZd+zK+P0I
5V9nqH2Cwe6q5wxASwSRrs7Rudy3nUTtYIQjdki92EJvTZ+qp9myo5A9
-----END PRIVATE KEY-----
)";
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(QSslCertificate(certificate.trimmed(), QSsl::Pem));
    config.setPrivateKey(QSslKey(key.trimmed(), QSsl::Ec, QSsl::Pem));
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    return config;
}
