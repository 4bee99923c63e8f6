#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <exception>

// A server value of the wrong JSON kind where a model requires one kind only (a text where
// a number must be, a number where a text must be). It is not one of the application's
// own failures: a repository that catches it reports its fixed text, or its text form.
class JsonTypeError : public std::exception {
public:
    JsonTypeError(QString key, QString expected, const QJsonValue& actual)
        : m_key(std::move(key))
        , m_expected(std::move(expected))
        , m_actual(kindName(actual))
        , m_utf8(toString().toUtf8())
    {
    }

    const QString& key() const { return m_key; }
    const QString& expected() const { return m_expected; }
    const QString& actual() const { return m_actual; }

    /// "JsonTypeError: "id" must be a number, not a string".
    QString toString() const
    {
        return QStringLiteral("JsonTypeError: \"%1\" must be %2, not %3").arg(m_key, m_expected, m_actual);
    }
    const char* what() const noexcept override { return m_utf8.constData(); }

    static QString kindName(const QJsonValue& value)
    {
        switch (value.type()) {
        case QJsonValue::Null: return QStringLiteral("null");
        case QJsonValue::Bool: return QStringLiteral("a boolean");
        case QJsonValue::Double: return QStringLiteral("a number");
        case QJsonValue::String: return QStringLiteral("a string");
        case QJsonValue::Array: return QStringLiteral("an array");
        case QJsonValue::Object: return QStringLiteral("an object");
        case QJsonValue::Undefined: break;
        }
        return QStringLiteral("missing");
    }

private:
    QString m_key;
    QString m_expected;
    QString m_actual;
    QByteArray m_utf8;
};
