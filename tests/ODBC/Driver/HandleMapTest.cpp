// Handle values: the generator's reuse order and exhaustion, the two map
// forms (generated values validated per kind, addresses of the objects a
// map holds), and the calls that hold an object against its retirement,
// counted on it or named in their thread's slot.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <shared_mutex>
#include <thread>
#include <vector>

#include "Latch.h"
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

namespace HandleMapTestDetail
{
    /// A thread that holds a brief use of a handle until it is told to end it.
    class BriefHolder
    {
    public:
        BriefHolder(IdentityHandleMap<Worker>& io_map, SQLHANDLE in_handle)
            : m_thread([this, &io_map, in_handle] {
                  {
                      HandleUse<Worker> use = io_map.UseBrief(in_handle, CallSlots::Mine());
                      m_found = static_cast<bool>(use);
                      m_held.Open();
                      m_end.Wait();
                  }
                  m_ended.Open();
                  m_exit.Wait();
              })
        {
            m_held.Wait();
        }

        ~BriefHolder()
        {
            End();
            m_exit.Open();
            m_thread.join();
        }

        void End()
        {
            m_end.Open();
            m_ended.Wait();
        }

        bool m_found = false;

    private:
        QuarnTest::Latch m_held, m_end, m_ended, m_exit;
        std::thread m_thread;
    };
}

// A brief use names its object in its thread's slot instead of counting on
// it, for the one thread whose brief use came first; any other use counts.
// A free on another thread sees the named object as in use, a free on the
// brief user's own thread has nobody to look for, and a retired object is
// found by no brief use either.
TEST(HandleMapTest, ABriefCallHoldsItsObjectThroughItsThreadsSlot)
{
    std::shared_mutex lock;
    IdentityHandleMap<Worker> map(lock);
    Worker a;
    Worker b;
    const SQLHANDLE handleA = map.GenerateHandle(&a);
    const SQLHANDLE handleB = map.GenerateHandle(&b);
    {
        BriefHolder holder(map, handleA);
        ASSERT_TRUE(holder.m_found);
        EXPECT_EQ(0, a.GetCallCount()) << "held through the slot";
        EXPECT_FALSE(RetireIfIdle(lock, {&a}, nullptr)) << "freed beside the brief call";
        EXPECT_FALSE(a.IsRetired());
        EXPECT_FALSE(RetireIfIdle(lock, {&b}, nullptr, {&a})) << "a disconnect beside it";
        EXPECT_FALSE(b.IsRetired());

        HandleUse<Worker> second = map.UseBrief(handleA, CallSlots::Mine());
        ASSERT_TRUE(second);
        EXPECT_EQ(1, a.GetCallCount()) << "a second thread's brief use counts";
        second.Release();
        EXPECT_EQ(0, a.GetCallCount());

        holder.End();
        EXPECT_TRUE(RetireIfIdle(lock, {&a}, nullptr)) << "the brief call ended";
        Reinstate(lock, {&a});
    }

    // This thread's first brief use of b makes it b's brief user.
    {
        HandleUse<Worker> own = map.UseBrief(handleB, CallSlots::Mine());
        ASSERT_TRUE(own);
        EXPECT_EQ(0, b.GetCallCount());
        HandleUse<Worker> nested = map.UseBrief(handleA, CallSlots::Mine());
        ASSERT_TRUE(nested);
        EXPECT_EQ(1, a.GetCallCount()) << "the slot names b already";
    }
    EXPECT_EQ(0, a.GetCallCount());
    EXPECT_EQ(0, b.GetCallCount());
    {
        HandleUse<Worker> moved = map.UseBrief(handleB, CallSlots::Mine());
        ASSERT_TRUE(moved);
        HandleUse<Worker> taker(std::move(moved));
        EXPECT_FALSE(moved);
        HandleUse<ObjectWithHandle> part = taker.HandOver(static_cast<ObjectWithHandle*>(&b));
        EXPECT_FALSE(taker);
        EXPECT_EQ(static_cast<const void*>(&b), CallSlots::Mine().m_brief.load()) << "handed on with the part";
    }
    EXPECT_EQ(nullptr, CallSlots::Mine().m_brief.load()) << "ended with the part it was handed to";
    EXPECT_TRUE(RetireIfIdle(lock, {&b}, nullptr)) << "freed on its brief user's thread";
    EXPECT_FALSE(map.UseBrief(handleB, CallSlots::Mine())) << "a retired object is not found";
    EXPECT_EQ(nullptr, CallSlots::Mine().m_brief.load());
    EXPECT_TRUE(RetireIfIdle(lock, {&a}, nullptr));
    map.Remove(handleA);
    map.Remove(handleB);
}

// Brief uses on two threads, each the brief user of its own half of the
// objects and counted on the other half, while the objects are freed and
// made again: every use finds a live object or nothing (the address
// sanitizer watches the freed memory), and a retire never passes over a
// brief call.
TEST(HandleMapTest, BriefUsesOnOtherThreadsFindALiveObjectOrNothing)
{
    std::shared_mutex lock;
    IdentityHandleMap<Worker> map(lock);
    constexpr size_t LIVE = 64;
    std::vector<std::unique_ptr<Worker>> objects;
    std::vector<std::atomic<SQLHANDLE>> shared(LIVE);
    for (size_t i = 0; i < LIVE; ++i)
    {
        objects.push_back(std::make_unique<Worker>());
        shared[i].store(map.GenerateHandle(objects.back().get()));
    }
    std::atomic<bool> stop{false};
    std::atomic<int> found[2] = {0, 0};
    auto read = [&](size_t in_reader) {
        CallSlots::Slot& slot = CallSlots::Mine();
        for (size_t i = in_reader; !stop.load() || (0 == found[in_reader].load()); i = (i + 5) % LIVE)
        {
            HandleUse<Worker> use = map.UseBrief(shared[i].load(), slot);
            if (use)
            {
                std::shared_lock<std::shared_mutex> settled(lock);
                EXPECT_FALSE(use->IsRetired());
                ++found[in_reader];
            }
        }
    };
    std::thread first(read, 0);
    std::thread second(read, 1);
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
}
