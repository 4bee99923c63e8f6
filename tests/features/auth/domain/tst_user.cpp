/*
 * Checks how a user is read from JSON and written back as the saved session's text. Reading has
 * three outcomes: a user, no user when the name is unusable, or a UserDecodeError when certain
 * other fields have the wrong type. Writing is compared as exact bytes and then read again, so
 * both directions must agree on how empty fields are stored.
 */
#include "core/user/user.h"
#include "support/harness/test_main.h"

#include <QJsonDocument>
#include <QTest>

// JSON written with single quotes, for readability.
[[maybe_unused]] static QByteArray q(const char* json)
{
    // Replaces every single quote, so the JSON passed in can't contain an apostrophe; texts with
    // escapes are written out in full instead.
    return QByteArray(json).replace('\'', '"');
}

namespace {

// Text that doesn't parse gives an empty object, not an error, so a typo in a literal would show
// up as a user without a name.
QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

Q_DECLARE_METATYPE(User)

class TestUser : public QObject {
    Q_OBJECT
private slots:
    void fromJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("hasUser");
        QTest::addColumn<QString>("text");

        QTest::newRow("full") << q("{'name':'ana','displayName':'Ana','painelIntegracao':true,'painelIntegracaoUrl':'https://p'}")
                              << true << "User(name: ana, displayName: Ana, painelIntegracao: true, painelIntegracaoUrl: https://p)";
        QTest::newRow("only name") << q("{'name':'ana'}") << true
                                   << "User(name: ana, displayName: , painelIntegracao: false, painelIntegracaoUrl: null)";
        QTest::newRow("nulls") << q("{'name':'ana','displayName':null,'painelIntegracaoUrl':null}") << true
                               << "User(name: ana, displayName: , painelIntegracao: false, painelIntegracaoUrl: null)";
        // A panel flag that isn't a JSON boolean reads as false without an error, unlike
        // displayName and the URL, whose wrong types throw.
        QTest::newRow("panel flag 1 is false") << q("{'name':'ana','painelIntegracao':1}") << true
                                               << "User(name: ana, displayName: , painelIntegracao: false, painelIntegracaoUrl: null)";
        QTest::newRow("panel flag text is false") << q("{'name':'ana','painelIntegracao':'true'}") << true
                                                  << "User(name: ana, displayName: , painelIntegracao: false, painelIntegracaoUrl: null)";
        // An empty, missing or non-string name gives no user at all; the text column is not
        // compared for these rows.
        QTest::newRow("empty name") << q("{'name':''}") << false << "";
        QTest::newRow("no name") << q("{'displayName':'x'}") << false << "";
        QTest::newRow("numeric name") << q("{'name':7}") << false << "";
    }
    void fromJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, hasUser);
        QFETCH(QString, text);
        const auto user = User::fromJson(QJsonDocument::fromJson(json).object());
        QCOMPARE(user.has_value(), hasUser);
        if (user)
            QCOMPARE(user->toString(), text);
    }

    void wrongFieldTypesFailTheDecoding()
    {
        const QJsonObject numericDisplayName = object("{\"name\":\"ana\",\"displayName\":3}");
        const QJsonObject listUrl = object("{\"name\":\"ana\",\"painelIntegracaoUrl\":[]}");
        QVERIFY_THROWS_EXCEPTION(UserDecodeError, User::fromJson(numericDisplayName));
        QVERIFY_THROWS_EXCEPTION(UserDecodeError, User::fromJson(listUrl));
    }

    // The saved session's text, byte for byte: the keys in their declared order, empty
    // optional fields as null, texts escaped; it reads back as the same user.
    void savedText_data()
    {
        QTest::addColumn<User>("user");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("every field") << User{"ana", "Ana Maria", true, QString("https://painel")}
                                     << q("{'name':'ana','displayName':'Ana Maria','painelIntegracao':true,"
                                          "'painelIntegracaoUrl':'https://painel'}");
        // The empty string and the missing URL are both written as null. Reading turns a null
        // displayName back into an empty string, so the round trip still gives an equal user.
        QTest::newRow("empty optional fields as null")
            << User{"ana", "", false, std::nullopt}
            << q("{'name':'ana','displayName':null,'painelIntegracao':false,'painelIntegracaoUrl':null}");
        // Quotes, the newline and the backslash are escaped, while é, & and <> stay as they are.
        QTest::newRow("texts that need escaping")
            << User{"zé", "Zé \"Z\"\n\\", false, QString("https://p/?a=1&b=<2>")}
            << QByteArray("{\"name\":\"zé\",\"displayName\":\"Zé \\\"Z\\\"\\n\\\\\",\"painelIntegracao\":false,"
                          "\"painelIntegracaoUrl\":\"https://p/?a=1&b=<2>\"}");
    }
    void savedText()
    {
        QFETCH(User, user);
        QFETCH(QByteArray, text);
        // Key order counts in this comparison: name comes first, whereas a QJsonObject would sort
        // displayName ahead of it.
        QCOMPARE(user.toJsonText().toUtf8(), text);
        QCOMPARE(User::fromJson(QJsonDocument::fromJson(text).object()), std::optional<User>(user));
    }
};

KOVA_TEST_GUILESS_MAIN(TestUser)
#include "tst_user.moc"
