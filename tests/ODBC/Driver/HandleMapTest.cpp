// Handle values: the generator's reuse order and exhaustion, and the two
// map forms (generated values validated per kind, addresses taken as they
// are).
#include <gtest/gtest.h>

#include "ODBC/Driver/HandleMap.h"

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
    GeneratedHandleMap<Thing> things(generator);
    GeneratedHandleMap<OtherThing> others(generator);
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

TEST(HandleMapTest, IdentityHandlesAreTheObjects)
{
    IdentityHandleMap<Thing> things;
    Thing a;
    const SQLHANDLE handle = things.GenerateHandle(&a);
    EXPECT_EQ(static_cast<ObjectWithHandle*>(&a), handle);
    EXPECT_EQ(&a, things.Lookup(handle));
    things.Remove(handle);
    EXPECT_EQ(&a, things.Lookup(handle)) << "nothing is checked";
}

TEST(HandleMapTest, ExhaustedValuesRefuseTheRegistration)
{
    ODBCHandleGenerator generator(2);
    GeneratedHandleMap<Thing> things(generator);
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
