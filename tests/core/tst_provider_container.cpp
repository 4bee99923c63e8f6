/*
 * Checks a container that builds provider values on first read, keeps them, and drops them on
 * invalidation, on the release of the last lease or at its own end. The sample providers form a
 * chain, top watching middle and middle watching base, so that dropping base takes the others with
 * it. Service writes a line to the log behind g_log when it is built and when it is destroyed, and
 * the tests read the order of events there. The last group declares clashing keys and checks that
 * the registry reports them and the container refuses them.
 */
#include "core/providers/provider_container.h"
#include "core/providers/provider_registry.h"
#include "support/harness/test_main.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

struct Log {
    QStringList events;
};
// Service uses this pointer without a check, so init() has to set it before the first Service is
// made.
Log* g_log = nullptr;

struct Service {
    explicit Service(QString n)
        : name(std::move(n))
    {
        g_log->events << "build " + name;
    }
    // Logged when the last shared_ptr goes, which can be later than the moment the container drops
    // its entry. A test that still holds the value sees no dispose line yet.
    ~Service() { g_log->events << "dispose " + name; }
    QString name;
    std::shared_ptr<Service> dependency;
};

class Session : public QObject {
    Q_OBJECT
public:
    QString user;
    // Emits even when the name stays the same; the test that keeps the value for an equal user
    // depends on it.
    void setUser(const QString& u)
    {
        user = u;
        emit changed();
    }
signals:
    void changed();
};

const Provider<Service> baseProvider("baseProvider", [](Ref&) { return std::make_shared<Service>("base"); });
// The service is made before the dependency is watched, so "build middle" is logged before "build
// base". The top provider works the same way.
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

// Members are held through leases and also watch baseProvider. They can therefore go in two ways:
// with their last lease, or when base is invalidated.
const LeasedProviderFamily<Service, int> screenFamily("screenFamily", [](Ref& ref, const int& id) {
    auto s = std::make_shared<Service>("screen" + QString::number(id));
    s->dependency = ref.watch(baseProvider);
    return s;
});
const Provider<Service> leasedBaseProvider("leasedBaseProvider", [](Ref&) { return std::make_shared<Service>("leased"); });
const Provider<Service> leasedDependentProvider("leasedDependentProvider", [](Ref& ref) {
    auto s = std::make_shared<Service>("dependent");
    s->dependency = ref.watch(leasedBaseProvider);
    return s;
});

Session* g_session = nullptr;
// The deleter does nothing because the session lives on the test's stack; the container must not
// delete it. g_session has to be set before the first read.
const Provider<Session> sessionProvider("sessionProvider", [](Ref&) {
    return std::shared_ptr<Session>(g_session, [](Session*) {});
});
const Provider<QString> userNameProvider("userNameProvider", [](Ref& ref) {
    auto session = ref.watch(sessionProvider);
    // On each changed() the getter is asked for the current user, and the value is dropped only if
    // the result differs. The getter holds a plain pointer, so the session has to outlive the
    // watch.
    ref.invalidateWhenChanged(session.get(), &Session::changed, [s = session.get()] { return s->user; });
    return std::make_shared<QString>(session->user);
});
// Watches the name, not the session, so it is rebuilt only when the name really changes.
const Provider<Service> repoProvider("repoProvider", [](Ref& ref) {
    return std::make_shared<Service>("repo for " + *ref.watch(userNameProvider));
});

} // namespace

class TestProviderContainer : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // QtTest calls init() before each test function and data row, so no test sees lines left
        // by an earlier one.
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
        // One line per service although top was read twice, and in factory order: each service
        // logs itself before it asks for its dependency.
        QCOMPARE(m_log.events, QStringList({"build top", "build middle", "build base"}));
    }

    void invalidationRebuildsWatchersOnly()
    {
        ProviderContainer c;
        c.read(topProvider);
        c.read(readerProvider);
        QSignalSpy spy(&c, &ProviderContainer::invalidated);
        // Drops the lines of the first build, so that the checks at the end can only match the
        // rebuild.
        m_log.events.clear();

        c.invalidate(baseProvider);
        QVERIFY(!c.exists(topProvider));
        QVERIFY(!c.exists(middleProvider));
        QVERIFY(c.exists(readerProvider)); // read, not watched
        // One signal per dropped provider: base, middle and top. The reader gives none.
        QCOMPARE(spy.count(), 3);

        // Nothing is rebuilt by the invalidation itself; this read builds the chain again.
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
        // Created as chat1, chat2, base and disposed from the last to the first.
        QCOMPARE(m_log.events, QStringList({"dispose base", "dispose chat2", "dispose chat1"}));
    }

    void onDisposeRunsBeforeRelease()
    {
        bool disposed = false;
        const Provider<int> p("p", [&disposed](Ref& ref) {
            // An int leaves no trace when it is destroyed, so the callback's flag is what shows
            // the disposal.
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
        // The family returns the same provider object for equal arguments, so a reference to a
        // member can be kept. Its key is the family name with the argument in brackets.
        QCOMPARE(&chatFamily(1), &chatFamily(1));
        QCOMPARE(chatFamily(7).key(), QStringLiteral("chatFamily(7)"));
    }

    void overridesReplaceValueAndFactory()
    {
        ProviderContainer c;
        auto fake = std::make_shared<Service>("fake base");
        c.overrideWithValue(baseProvider, fake);
        // The override is in place before the first read, so middle's unchanged factory receives
        // the fake through ref.watch.
        QCOMPARE(c.read(middleProvider)->dependency.get(), fake.get());

        ProviderContainer d;
        d.overrideWithFactory(middleProvider, [](Ref&) { return std::make_shared<Service>("fake middle"); });
        QCOMPARE(d.read(topProvider)->dependency->name, QStringLiteral("fake middle"));
        // The replaced factory never asks for base, so the real one is not built in this
        // container.
        QVERIFY(!d.exists(baseProvider));
    }

    void valueLivesAsLongAsWatchedValueStaysEqual()
    {
        // Declared before the container, so it is destroyed after it and the watch never refers to
        // a dead session.
        Session session;
        session.user = "ana";
        g_session = &session;
        ProviderContainer c;
        auto first = c.read(repoProvider);
        QCOMPARE(first->name, QStringLiteral("repo for ana"));

        session.setUser("ana"); // same user: kept
        // `first` still holds the old value, so a new one could not have the same address; equal
        // pointers prove that nothing was rebuilt.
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
        // A factory that throws must leave no half-made entry behind, or a later read would find
        // it.
        QVERIFY(!c.exists(failing));

        // Static storage lets the lambda name the provider it belongs to without capturing it. The
        // watch asks for a value that is still being built, which has to end in ProviderError
        // instead of endless recursion.
        static const Provider<int> selfWatching("selfWatching", [](Ref& ref) { return ref.watch(selfWatching); });
        QVERIFY_THROWS_EXCEPTION(ProviderError, c.read(selfWatching));
        QVERIFY(!c.exists(selfWatching));
    }

    // Leases

    void leaseHoldersShareOneValueUntilTheLastRelease()
    {
        ProviderContainer c;
        auto first = c.lease(screenFamily(1));
        auto second = c.lease(screenFamily(1));
        // The first get() gives the lease's shared_ptr and the second its raw pointer.
        QCOMPARE(first.get().get(), second.get().get());
        QCOMPARE(first.key(), QStringLiteral("screenFamily(1)"));
        QCOMPARE(m_log.events.count("build screen1"), 1);

        const auto copy = first; // a copy is the same hold
        first.reset();
        QVERIFY(!first);
        QVERIFY(c.exists(screenFamily(1)));
        second.reset();
        // Both named leases are released, but the copy still counts as a holder, so the value
        // stays.
        QVERIFY(c.exists(screenFamily(1)));
        QVERIFY(!m_log.events.contains("dispose screen1"));
    }

    void lastReleaseDisposesValueAndDropsItsWatches()
    {
        ProviderContainer c;
        QSignalSpy spy(&c, &ProviderContainer::invalidated);
        {
            auto lease = c.lease(screenFamily(2));
            QVERIFY(c.exists(screenFamily(2)));
        }
        QVERIFY(!c.exists(screenFamily(2)));
        QVERIFY(m_log.events.contains("dispose screen2"));
        QVERIFY(c.exists(baseProvider)); // what it watched stays

        // Its watch went with it: the watched value's rebuild touches it no more.
        spy.clear();
        c.invalidate(baseProvider);
        // One signal, for base itself. Had the watch of the disposed screen remained, there would
        // be a second one.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().first().toString(), baseProvider.key());
    }

    void lastReleaseDisposesDependentsFirst()
    {
        ProviderContainer c;
        auto lease = c.lease(leasedBaseProvider);
        // The dependent is only read and has no lease. It still goes when the lease on the value
        // it watches ends, because it cannot keep a value that has been disposed.
        c.read(leasedDependentProvider);
        m_log.events.clear();
        lease.reset();
        QVERIFY(!c.exists(leasedBaseProvider));
        QVERIFY(!c.exists(leasedDependentProvider));
        QCOMPARE(m_log.events, QStringList({"dispose dependent", "dispose leased"}));
    }

    void leasingAgainRebuilds()
    {
        ProviderContainer c;
        auto first = c.lease(screenFamily(3));
        first.reset();
        m_log.events.clear();

        auto again = c.lease(screenFamily(3));
        // Only the screen is built again: base outlived the first lease and is reused.
        QCOMPARE(m_log.events, QStringList({"build screen3"}));
        QCOMPARE(again.get()->name, QStringLiteral("screen3"));
    }

    void invalidatedLeasedValueIsRebuiltForItsHolders()
    {
        ProviderContainer c;
        auto lease = c.lease(screenFamily(4));
        // Keeping the old value alive prevents its address from being used again, so the
        // comparison below really tells the two apart.
        auto old = lease.get();
        c.invalidate(baseProvider); // disposes the watching member too
        QVERIFY(!c.exists(screenFamily(4)));
        // The entry is gone, but the lease is still a hold on the provider, and get() builds the
        // value anew.
        auto fresh = lease.get();
        QVERIFY(fresh != old);
        QCOMPARE(fresh->name, QStringLiteral("screen4"));
        lease.reset(); // the rebuilt value still goes with the last hold
        QVERIFY(!c.exists(screenFamily(4)));
    }

    void failedLeaseHoldsNothing()
    {
        static const LeasedProviderFamily<int, int> failingFamily("failingFamily", [](Ref&, const int& id) -> std::shared_ptr<int> {
            if (id == 0)
                throw std::runtime_error("boom");
            return std::make_shared<int>(id);
        });
        ProviderContainer c;
        // The factory fails for 0 only. The failed lease leaves no entry, and the same family can
        // still lease member 1.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, c.lease(failingFamily(0)));
        QVERIFY(!c.exists(failingFamily(0)));
        auto ok = c.lease(failingFamily(1));
        QCOMPARE(*ok.get(), 1);
    }

    void leaseOutlivingItsContainerHoldsNothing()
    {
        // Held by pointer so that the container can end before its leases do.
        auto c = std::make_unique<ProviderContainer>();
        auto lease = c->lease(screenFamily(5));
        auto copy = lease;
        c.reset();
        QVERIFY(m_log.events.contains("dispose screen5"));
        QVERIFY(lease); // still a hold, on nothing
        QCOMPARE(lease.get(), nullptr);
        // Releasing a lease or its copy now must not reach into the destroyed container.
        lease.reset();
        copy.reset();
    }

    void leaseEndingWhileTheContainerDisposesIsSafe()
    {
        // A value that holds a lease on another (a screen's state over its data): the
        // container's end disposes both, in whichever order.
        static const Provider<ProviderLease<Service>> holderProvider("holderProvider", [](Ref& ref) {
            // The lease is part of the value, so it ends when the value is destroyed. At the
            // container's end that means a release arrives while the container is busy disposing.
            return std::make_shared<ProviderLease<Service>>(ref.container().lease(screenFamily(6)));
        });
        {
            ProviderContainer c;
            c.read(holderProvider);
            QVERIFY(c.exists(screenFamily(6)));
        }
        QVERIFY(m_log.events.contains("dispose screen6"));

        ProviderContainer d;
        d.overrideWithValue(holderProvider, std::make_shared<ProviderLease<Service>>(d.lease(screenFamily(7))));
        // Builds the entry, so that the invalidation has something to drop. The override's own
        // shared_ptr keeps the lease, and with it member 7.
        d.read(holderProvider);
        d.invalidate(holderProvider); // the override still holds its lease
        QVERIFY(d.exists(screenFamily(7)));
    }

    // Keys

    void keysDeclaredTwiceAreRefused()
    {
        // The message is logged while the second provider is being constructed, so it has to be
        // announced before the declarations. QtTest also fails the test if it never comes.
        QTest::ignoreMessage(QtCriticalMsg, R"m(provider key "twin" is declared 2 times)m");
        const Provider<int> one("twin", [](Ref&) { return std::make_shared<int>(1); });
        const Provider<int> other("twin", [](Ref&) { return std::make_shared<int>(2); });
        QCOMPARE(ProviderRegistry::clashes(), QStringList({"twin"}));

        ProviderContainer c;
        try {
            // Read inside a try block because the text of the error is checked as well as its
            // type. The provider declared first is refused too, since neither can claim the key.
            c.read(other);
            QFAIL("a value was built under a shared key");
        } catch (const ProviderError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral(R"m(provider key "twin" is declared 2 times)m"));
        }
        QVERIFY_THROWS_EXCEPTION(ProviderError, c.read(one));
        QVERIFY(!c.exists(one));
    }

    void familyNamesClashWithProvidersAndFamilies_data()
    {
        QTest::addColumn<QString>("providerKey");
        QTest::addColumn<QString>("message");
        QTest::newRow("same name") << "kin" << R"m(provider key "kin" is declared both as a provider and as a family)m";
        // The key is written exactly as the family would name its member for 3, so a plain
        // provider can clash with a member that nobody has asked for yet.
        QTest::newRow("member key") << "kin(3)" << R"m(provider key "kin(3)" is also a member key of the family "kin")m";
    }

    void familyNamesClashWithProvidersAndFamilies()
    {
        QFETCH(QString, providerKey);
        QFETCH(QString, message);
        const ProviderFamily<int, int> family("kin", [](Ref&, const int& n) { return std::make_shared<int>(n); });
        QTest::ignoreMessage(QtCriticalMsg, qPrintable(message));
        const Provider<int> plain(providerKey, [](Ref&) { return std::make_shared<int>(0); });
        QVERIFY(!ProviderRegistry::clashes().isEmpty());

        ProviderContainer c;
        // Refused in both rows. With "kin" the member's own key "kin(3)" is still unique, so the
        // clash of the family name blocks its members too.
        QVERIFY_THROWS_EXCEPTION(ProviderError, c.read(family(3)));
        QVERIFY_THROWS_EXCEPTION(ProviderError, c.read(plain));
    }

    void keyIsFreeAgainOnceTheOtherDeclarationGoes()
    {
        const Provider<int> kept("solo", [](Ref&) { return std::make_shared<int>(1); });
        {
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("\"solo\" is declared 2 times"));
            // Its declaration ends with this scope, which clears the clash and makes `kept`
            // readable again.
            const Provider<int> passing("solo", [](Ref&) { return std::make_shared<int>(2); });
        }
        QVERIFY(ProviderRegistry::clashes().isEmpty());
        ProviderContainer c;
        QCOMPARE(*c.read(kept), 1);
    }

    void everyApplicationKeyIsDeclaredOnce()
    {
        const QStringList declared = ProviderRegistry::declared();
        // An empty registry has no clashes either, so two known names first prove that the
        // application's providers are registered.
        QVERIFY(declared.contains("sessionlessApiClientProvider")); // the application's providers are in
        QVERIFY(declared.contains("groupProvider"));
        // The clashing providers of the other tests are locals and have withdrawn their keys by
        // now; a static one would show up here.
        QCOMPARE(ProviderRegistry::clashes(), QStringList());
    }

private:
    // A member and not a local, so services released at the end of a test function still have a
    // log to write to.
    Log m_log;
};

KOVA_TEST_GUILESS_MAIN(TestProviderContainer)
#include "tst_provider_container.moc"
