// Handle values: the generator's reuse order and exhaustion, the two map
// forms (generated values validated per kind, addresses of the objects a
// map holds), and the calls that hold an object against its retirement.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <shared_mutex>
#include <thread>
#include <vector>

#include "ODBC/Driver/HandleMap.h"
#include "Support/AutoPtr.h"

using namespace Quarn::ODBC;

namespace HandleMapTestDetail
{
    class Thing : public ObjectWithHandle
    {
    public:
        int m_handleSets = 0;

    protected:
        void OnHandleSet() override { ++m_handleSets; }
    };

    class OtherThing : public ObjectWithHandle
    {
    };

    SQLHANDLE Value(quarn_unsigned_native in_value)
    {
        return reinterpret_cast<SQLHANDLE>(in_value);
    }
}

using namespace HandleMapTestDetail;

TEST(HandleGeneratorTest, ReleasedValuesComeBackOldestFirstBeforeNewOnes)
{
    ODBCHandleGenerator generator;
    for (quarn_unsigned_native expected = 1; expected <= 6; ++expected)
    {
        EXPECT_EQ(expected, generator.GenerateHandle());
    }
    generator.RemoveHandle(5);
    generator.RemoveHandle(3);
    EXPECT_EQ(5u, generator.GenerateHandle());
    generator.RemoveHandle(1);
    EXPECT_EQ(3u, generator.GenerateHandle());
    EXPECT_EQ(1u, generator.GenerateHandle());
    EXPECT_EQ(7u, generator.GenerateHandle());
}

TEST(HandleGeneratorTest, GivingBackAValueNeverHandedOutEndsTheProcess)
{
    ODBCHandleGenerator generator;
    generator.GenerateHandle();
    EXPECT_DEATH(generator.RemoveHandle(2), "never generated");
    EXPECT_DEATH(generator.RemoveHandle(0), "in_handle");
}

TEST(HandleMapTest, GeneratedHandlesAreValidatedPerKind)
{
    ODBCHandleGenerator generator;
    std::shared_mutex lock;
    GeneratedHandleMap<Thing> things(generator, lock);
    GeneratedHandleMap<OtherThing> others(generator, lock);
    Thing a;
    Thing b;
    OtherThing c;
    EXPECT_EQ(Value(1), things.GenerateHandle(&a));
    EXPECT_EQ(Value(2), others.GenerateHandle(&c));
    EXPECT_EQ(Value(3), things.GenerateHandle(&b));
    EXPECT_EQ(Value(1), a.GetHandle());
    EXPECT_EQ(1, a.m_handleSets);

    EXPECT_EQ(&a, things.Lookup(Value(1)));
    EXPECT_EQ(&c, others.Lookup(Value(2)));
    EXPECT_EQ(nullptr, things.Lookup(Value(2))) << "another kind's value";
    EXPECT_EQ(nullptr, others.Lookup(Value(1)));
    EXPECT_EQ(nullptr, things.Lookup(Value(0)));
    EXPECT_EQ(nullptr, things.Lookup(Value(4000)));

    things.Remove(Value(1));
    EXPECT_EQ(nullptr, things.Lookup(Value(1))) << "a stale value";
    OtherThing d;
    EXPECT_EQ(Value(1), others.GenerateHandle(&d)) << "a released value names the next object";
    EXPECT_EQ(nullptr, things.Lookup(Value(1)));
}

TEST(HandleMapTest, IdentityHandlesAreTheObjectsItHolds)
{
    std::shared_mutex lock;
    IdentityHandleMap<Thing> things(lock);
    Thing a;
    Thing b;
    const SQLHANDLE handle = things.GenerateHandle(&a);
    EXPECT_EQ(static_cast<ObjectWithHandle*>(&a), handle);
    EXPECT_EQ(&a, things.Lookup(handle));
    EXPECT_EQ(nullptr, things.Lookup(static_cast<ObjectWithHandle*>(&b))) << "an address never registered";
    things.Remove(handle);
    EXPECT_EQ(nullptr, things.Lookup(handle)) << "a freed object";
}

TEST(HandleMapTest, ExhaustedValuesRefuseTheRegistration)
{
    ODBCHandleGenerator generator(2);
    std::shared_mutex lock;
    GeneratedHandleMap<Thing> things(generator, lock);
    Thing a;
    Thing b;
    Thing c;
    things.GenerateHandle(&a);
    things.GenerateHandle(&b);
    try
    {
        things.GenerateHandle(&c);
        FAIL() << "a third value out of two";
    }
    catch (const Quarn::Support::ErrorException& e)
    {
        EXPECT_STREQ("HY014", Quarn::Support::SQLState(e.GetDiagState()).GetState());
    }
    EXPECT_EQ(Value(static_cast<SQLLEN>(SQL_INVALID_HANDLE)), c.GetHandle());
    things.Remove(Value(1));
    EXPECT_EQ(Value(1), things.GenerateHandle(&c));
}

namespace HandleMapTestDetail
{
    class Worker : public ObjectWithHandle
    {
    public:
        bool m_task = false;
        bool RunsTask() override { return m_task; }
    };
}

// A use found through the map counts its call until it ends; a free retires
// its objects only while no other call counts on any of them, all or none,
// and a retired object is found by no look-up until it is reinstated.
TEST(HandleMapTest, ACallHoldsItsObjectAgainstRetirement)
{
    for (const bool generated : {false, true})
    {
        SCOPED_TRACE(generated ? "generated handles" : "identity handles");
        ODBCHandleGenerator generator;
        std::shared_mutex lock;
        Quarn::Support::AutoPtr<HandleMap<Worker>> map;
        if (generated)
        {
            map = Quarn::Support::MakeAutoPtr<GeneratedHandleMap<Worker>>(generator, lock);
        }
        else
        {
            map = Quarn::Support::MakeAutoPtr<IdentityHandleMap<Worker>>(lock);
        }
        Worker a;
        Worker b;
        const SQLHANDLE handleA = map->GenerateHandle(&a);
        const SQLHANDLE handleB = map->GenerateHandle(&b);
        const std::vector<ObjectWithHandle*> both{&a, &b};
        {
            HandleUse<Worker> other = map->Use(handleB);
            ASSERT_TRUE(other);
            EXPECT_EQ(&b, other.Get());
            EXPECT_EQ(1, b.GetCallCount());
            EXPECT_FALSE(RetireIfIdle(lock, both, nullptr)) << "another thread's call on one of them";
            EXPECT_FALSE(a.IsRetired()) << "none is retired when one is in use";

            HandleUse<Worker> own = map->Use(handleA);
            EXPECT_FALSE(RetireIfIdle(lock, both, &a)) << "the free's own call aside, b is still in use";
            EXPECT_TRUE(RetireIfIdle(lock, {&a}, &a)) << "only the free's own call";
            EXPECT_EQ(nullptr, map->Lookup(handleA));
            EXPECT_FALSE(map->Use(handleA)) << "a retired object is not found";
            EXPECT_FALSE(RetireIfIdle(lock, {&a}, nullptr)) << "retired already: another free has it";
            own.Release();
            EXPECT_EQ(0, a.GetCallCount());
            Reinstate(lock, {&a});
            EXPECT_EQ(&a, map->Lookup(handleA));
        }
        EXPECT_EQ(0, b.GetCallCount()) << "the use ended with its scope";

        b.m_task = true;
        EXPECT_FALSE(RetireIfIdle(lock, both, nullptr)) << "a task still runs on a worker";
        b.m_task = false;
        EXPECT_TRUE(RetireIfIdle(lock, both, nullptr));
        EXPECT_EQ(nullptr, map->Lookup(handleB));
        map->Remove(handleA);
        map->Remove(handleB);
        EXPECT_EQ(nullptr, map->Lookup(handleA)) << "freed";
    }
}

// Look-ups on other threads while objects come and go: every use finds a
// live object or nothing.
TEST(HandleMapTest, UsesOnOtherThreadsFindALiveObjectOrNothing)
{
    ODBCHandleGenerator generator;
    std::shared_mutex lock;
    GeneratedHandleMap<Worker> map(generator, lock);
    std::atomic<bool> stop{false};
    std::atomic<SQLHANDLE> current{nullptr};
    std::atomic<int> found{0};
    std::thread reader([&] {
        while (!stop.load())
        {
            HandleUse<Worker> use = map.Use(current.load());
            if (use)
            {
                EXPECT_FALSE(use->IsRetired());
                ++found;
            }
        }
    });
    for (int i = 0; i < 2000; ++i)
    {
        auto object = std::make_unique<Worker>();
        const SQLHANDLE handle = map.GenerateHandle(object.get());
        current.store(handle);
        while (!RetireIfIdle(lock, {object.get()}, nullptr))
        {
            std::this_thread::yield();
        }
        map.Remove(handle);
        object.reset();
    }
    stop.store(true);
    reader.join();
    SUCCEED() << found.load() << " uses found their object";
}

TEST(HandleMapTest, IdentityUsesWithoutTheLockFindALiveObjectOrNothingWhileTheTableChanges)
{
    // Hundreds of live objects grow the table past its first size, and the
    // frees leave erased marks that rebuild it; two threads meanwhile use
    // handles of objects that come and go (freed memory among them, which
    // the address sanitizer watches).  How far the readers get while the
    // table changes depends on the schedule alone; each finds at least one
    // object before it stops, as the objects live on after the changes.
    std::shared_mutex lock;
    IdentityHandleMap<Worker> map(lock);
    constexpr size_t LIVE = 300;
    std::vector<std::unique_ptr<Worker>> objects;
    std::vector<std::atomic<SQLHANDLE>> shared(LIVE);
    for (size_t i = 0; i < LIVE; ++i)
    {
        objects.push_back(std::make_unique<Worker>());
        shared[i].store(map.GenerateHandle(objects.back().get()));
    }
    std::atomic<bool> stop{false};
    std::atomic<int> found[2] = {0, 0};
    auto read = [&](size_t in_reader, size_t in_start) {
        for (size_t i = in_start; !stop.load() || (0 == found[in_reader].load()); i = (i + 7) % LIVE)
        {
            HandleUse<Worker> use = map.Use(shared[i].load());
            if (use)
            {
                // A retire that meets this use marks the object and takes
                // the mark back once it sees the call; under the lock, which
                // the retire holds throughout, only a retire that passed over
                // the call would leave the mark.
                std::shared_lock<std::shared_mutex> settled(lock);
                EXPECT_FALSE(use->IsRetired());
                ++found[in_reader];
            }
        }
    };
    std::thread first(read, 0, 0);
    std::thread second(read, 1, 3);
    for (int round = 0; round < 3000; ++round)
    {
        const size_t slot = static_cast<size_t>(round * 37) % LIVE;
        Worker* old = objects[slot].get();
        while (!RetireIfIdle(lock, {old}, nullptr))
        {
            std::this_thread::yield();
        }
        map.Remove(old);
        objects[slot] = std::make_unique<Worker>();
        shared[slot].store(map.GenerateHandle(objects[slot].get()));
    }
    stop.store(true);
    first.join();
    second.join();
    for (const std::unique_ptr<Worker>& object : objects)
    {
        EXPECT_EQ(object.get(), map.Lookup(object.get()));
        EXPECT_TRUE(map.Use(object.get()));
    }
}
