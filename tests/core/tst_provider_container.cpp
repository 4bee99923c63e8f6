#include "core/providers/provider_container.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <QTest>

namespace {

struct Log {
    QStringList events;
};
Log* g_log = nullptr;

struct Service {
    explicit Service(QString n)
        : name(std::move(n))
    {
        g_log->events << "build " + name;
    }
    ~Service() { g_log->events << "dispose " + name; }
    QString name;
    std::shared_ptr<Service> dependency;
};

class Session : public QObject {
    Q_OBJECT
public:
    QString user;
    void setUser(const QString& u)
    {
        user = u;
        emit changed();
    }
signals:
    void changed();
};

const Provider<Service> baseProvider("baseProvider", [](Ref&) { return std::make_shared<Service>("base"); });
const Provider<Service> middleProvider("middleProvider", [](Ref& ref) {
    auto s = std::make_shared<Service>("middle");
    s->dependency = ref.watch(baseProvider);
    return s;
});
const Provider<Service> topProvider("topProvider", [](Ref& ref) {
    auto s = std::make_shared<Service>("top");
    s->dependency = ref.watch(middleProvider);
    return s;
});
const Provider<Service> readerProvider("readerProvider", [](Ref& ref) {
    auto s = std::make_shared<Service>("reader");
    s->dependency = ref.read(baseProvider); // no dependency recorded
    return s;
});
const ProviderFamily<Service, int> chatFamily("chatFamily", [](Ref&, const int& id) {
    return std::make_shared<Service>("chat" + QString::number(id));
});

Session* g_session = nullptr;
const Provider<Session> sessionProvider("sessionProvider", [](Ref&) {
    return std::shared_ptr<Session>(g_session, [](Session*) {});
});
const Provider<QString> userNameProvider("userNameProvider", [](Ref& ref) {
    auto session = ref.watch(sessionProvider);
    ref.invalidateWhenChanged(session.get(), &Session::changed, [s = session.get()] { return s->user; });
    return std::make_shared<QString>(session->user);
});
const Provider<Service> repoProvider("repoProvider", [](Ref& ref) {
    return std::make_shared<Service>("repo for " + *ref.watch(userNameProvider));
});

} // namespace

class TestProviderContainer : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_log = Log{};
        g_log = &m_log;
    }

    void buildsLazilyAndOnce()
    {
        ProviderContainer c;
        QVERIFY(!c.exists(topProvider));
        auto a = c.read(topProvider);
        auto b = c.read(topProvider);
        QCOMPARE(a.get(), b.get());
        QCOMPARE(m_log.events, QStringList({"build top", "build middle", "build base"}));
    }

    void invalidationRebuildsWatchersOnly()
    {
        ProviderContainer c;
        c.read(topProvider);
        c.read(readerProvider);
        QSignalSpy spy(&c, &ProviderContainer::invalidated);
        m_log.events.clear();

        c.invalidate(baseProvider);
        QVERIFY(!c.exists(topProvider));
        QVERIFY(!c.exists(middleProvider));
        QVERIFY(c.exists(readerProvider)); // read, not watched
        QCOMPARE(spy.count(), 3);

        c.read(topProvider);
        QVERIFY(m_log.events.contains("build base"));
        QVERIFY(m_log.events.contains("build top"));
    }

    void disposesInReverseOrderOfCreation()
    {
        {
            ProviderContainer c;
            c.read(chatFamily(1));
            c.read(chatFamily(2));
            c.read(baseProvider);
            m_log.events.clear();
        }
        QCOMPARE(m_log.events, QStringList({"dispose base", "dispose chat2", "dispose chat1"}));
    }

    void onDisposeRunsBeforeRelease()
    {
        bool disposed = false;
        const Provider<int> p("p", [&disposed](Ref& ref) {
            ref.onDispose([&disposed] { disposed = true; });
            return std::make_shared<int>(1);
        });
        ProviderContainer c;
        c.read(p);
        c.invalidate(p);
        QVERIFY(disposed);
    }

    void familyMembersAreDistinctAndStable()
    {
        ProviderContainer c;
        auto one = c.read(chatFamily(1));
        auto two = c.read(chatFamily(2));
        QVERIFY(one != two);
        QCOMPARE(c.read(chatFamily(1)).get(), one.get());
        QCOMPARE(&chatFamily(1), &chatFamily(1));
        QCOMPARE(chatFamily(7).key(), QStringLiteral("chatFamily(7)"));
    }

    void overridesReplaceValueAndFactory()
    {
        ProviderContainer c;
        auto fake = std::make_shared<Service>("fake base");
        c.overrideWithValue(baseProvider, fake);
        QCOMPARE(c.read(middleProvider)->dependency.get(), fake.get());

        ProviderContainer d;
        d.overrideWithFactory(middleProvider, [](Ref&) { return std::make_shared<Service>("fake middle"); });
        QCOMPARE(d.read(topProvider)->dependency->name, QStringLiteral("fake middle"));
        QVERIFY(!d.exists(baseProvider));
    }

    void valueLivesAsLongAsWatchedValueStaysEqual()
    {
        Session session;
        session.user = "ana";
        g_session = &session;
        ProviderContainer c;
        auto first = c.read(repoProvider);
        QCOMPARE(first->name, QStringLiteral("repo for ana"));

        session.setUser("ana"); // same user: kept
        QCOMPARE(c.read(repoProvider).get(), first.get());

        session.setUser("bia"); // new user: rebuilt
        QCOMPARE(c.read(repoProvider)->name, QStringLiteral("repo for bia"));
        g_session = nullptr;
    }

    void factoryFailureLeavesNoEntryAndCyclesAreReported()
    {
        const Provider<int> failing("failing", [](Ref&) -> std::shared_ptr<int> { throw std::runtime_error("boom"); });
        ProviderContainer c;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, c.read(failing));
        QVERIFY(!c.exists(failing));

        static const Provider<int> selfWatching("selfWatching", [](Ref& ref) { return ref.watch(selfWatching); });
        QVERIFY_THROWS_EXCEPTION(ProviderError, c.read(selfWatching));
        QVERIFY(!c.exists(selfWatching));
    }

private:
    Log m_log;
};

KOVA_TEST_GUILESS_MAIN(TestProviderContainer)
#include "tst_provider_container.moc"
