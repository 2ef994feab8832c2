// The owning pointers: each object deleted once, by its last owner; moves
// between owners (to a base, into containers), null in every spelling, the
// order of a reset, and arrays deleted whole.
#include <gtest/gtest.h>

#include "Support/AutoArrayPtr.h"
#include "Support/AutoPtr.h"

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace QuarnAutoPtrTest {

using namespace Quarn::Support;

struct Counted
{
    explicit Counted(int* io_deaths, int in_value = 0, std::string in_name = std::string()) :
        m_deaths(io_deaths), m_value(in_value), m_name(std::move(in_name))
    {
    }
    virtual ~Counted() { ++*m_deaths; }

    int* m_deaths;
    int m_value;
    std::string m_name;
};

struct Derived : Counted
{
    using Counted::Counted;
};

// The owner that the held object's destructor looks back at.
struct LooksBack
{
    LooksBack(AutoPtr<LooksBack>* in_owner, LooksBack** out_seen) : m_owner(in_owner), m_seen(out_seen) {}
    ~LooksBack() { *m_seen = m_owner->Get(); }

    AutoPtr<LooksBack>* m_owner;
    LooksBack** m_seen;
};

// A move from base to derived must not even be offered: a conditional of
// both would otherwise be ambiguous, and the conversion a silent downcast.
static_assert(std::is_constructible_v<AutoPtr<Counted>, AutoPtr<Derived>&&>);
static_assert(!std::is_constructible_v<AutoPtr<Derived>, AutoPtr<Counted>&&>);
static_assert(!std::is_copy_constructible_v<AutoPtr<Counted>>);
static_assert(!std::is_convertible_v<Counted*, AutoPtr<Counted>>);
static_assert(!std::is_convertible_v<AutoPtr<Counted>, bool>);
static_assert(std::is_nothrow_move_constructible_v<AutoPtr<Counted>>);
static_assert(std::is_nothrow_move_constructible_v<AutoArrayPtr<int>>);

TEST(AutoPtrTest, EachObjectIsDeletedOnceByItsLastOwner)
{
    int deaths = 0;
    {
        AutoPtr<Counted> first = MakeAutoPtr<Counted>(&deaths, 7, "seven");
        EXPECT_EQ(7, first->m_value);
        EXPECT_EQ("seven", (*first).m_name);

        AutoPtr<Counted> second(std::move(first));
        EXPECT_TRUE(first.IsNull());
        EXPECT_EQ(7, second->m_value);

        AutoPtr<Counted> third;
        third = std::move(second);
        EXPECT_TRUE(second.IsNull());
        EXPECT_EQ(0, deaths);

        // Moving an owner into itself keeps the object.
        AutoPtr<Counted>& same = third;
        third = std::move(same);
        ASSERT_FALSE(third.IsNull());
        EXPECT_EQ(0, deaths);

        // Resetting to the object held keeps it too.
        third.Reset(third.Get());
        EXPECT_EQ(0, deaths);
    }
    EXPECT_EQ(1, deaths);

    // Detach hands the object out undeleted.
    AutoPtr<Counted> owner(new Counted(&deaths));
    Counted* raw = owner.Detach();
    EXPECT_TRUE(owner.IsNull());
    owner.Reset();
    EXPECT_EQ(1, deaths);
    delete raw;
    EXPECT_EQ(2, deaths);
}

TEST(AutoPtrTest, DerivedObjectsMoveToOwnersOfTheirBase)
{
    int deaths = 0;
    {
        AutoPtr<Derived> derived = MakeAutoPtr<Derived>(&deaths, 3);
        Derived* raw = derived.Get();
        AutoPtr<Counted> base(std::move(derived));
        EXPECT_EQ(raw, base.Get());
        EXPECT_TRUE(derived.IsNull());

        // Through a function result and a conditional of both kinds.
        const bool pickDerived = (0 == deaths);
        base = pickDerived ? MakeAutoPtr<Derived>(&deaths, 4) : MakeAutoPtr<Counted>(&deaths, 5);
        EXPECT_EQ(4, base->m_value);
        EXPECT_EQ(1, deaths);
    }
    EXPECT_EQ(2, deaths);
}

TEST(AutoPtrTest, NullInEverySpelling)
{
    int deaths = 0;
    AutoPtr<Counted> empty = nullptr;
    AutoPtr<Counted> full = MakeAutoPtr<Counted>(&deaths);

    EXPECT_FALSE(empty);
    EXPECT_TRUE(!empty);
    EXPECT_TRUE(empty == nullptr);
    EXPECT_TRUE(nullptr == empty);
    EXPECT_TRUE(static_cast<bool>(full));
    EXPECT_TRUE(full != nullptr);
    EXPECT_TRUE(nullptr != full);

    full = nullptr;
    EXPECT_EQ(1, deaths);
    EXPECT_TRUE(full.IsNull());

    // A function that gives up nothing returns plain null.
    auto none = []() -> AutoPtr<Counted> { return nullptr; };
    EXPECT_TRUE(none().IsNull());
}

TEST(AutoPtrTest, ResetHoldsTheNewObjectBeforeTheOldOneGoes)
{
    AutoPtr<LooksBack> owner;
    LooksBack* const unseen = reinterpret_cast<LooksBack*>(&owner);
    LooksBack* seenByFirst = unseen;
    LooksBack* seenBySecond = unseen;
    owner.Reset(new LooksBack(&owner, &seenByFirst));
    LooksBack* second = new LooksBack(&owner, &seenBySecond);
    owner.Reset(second);
    // The first one's destructor found its owner holding the second already.
    EXPECT_EQ(second, seenByFirst);
    owner.Reset();
    EXPECT_EQ(nullptr, seenBySecond);
}

TEST(AutoPtrTest, SwapAndContainersKeepEveryObject)
{
    int deaths = 0;
    {
        AutoPtr<Counted> left = MakeAutoPtr<Counted>(&deaths, 1);
        AutoPtr<Counted> right;
        left.Swap(right);
        EXPECT_TRUE(left.IsNull());
        EXPECT_EQ(1, right->m_value);
        std::swap(left, right);
        EXPECT_EQ(1, left->m_value);
        EXPECT_TRUE(right.IsNull());

        // Growing a vector moves its owners: nothing is deleted on the way.
        std::vector<AutoPtr<Counted>> all;
        for (int i = 0; i < 100; ++i)
        {
            all.push_back(MakeAutoPtr<Counted>(&deaths, i));
        }
        all.emplace_back(new Derived(&deaths, 100));
        EXPECT_EQ(0, deaths);
        for (int i = 0; i <= 100; ++i)
        {
            EXPECT_EQ(i, all[static_cast<size_t>(i)]->m_value);
        }
        all.erase(all.begin());
        EXPECT_EQ(1, deaths);
    }
    EXPECT_EQ(102, deaths);
}

struct Element
{
    ~Element() { ++s_deaths; }
    static int s_deaths;
    int m_value = 0;
};

int Element::s_deaths = 0;

TEST(AutoArrayPtrTest, ArraysAreDeletedWholeAndMadeZeroed)
{
    Element::s_deaths = 0;
    {
        AutoArrayPtr<Element> elements(new Element[5]);
        elements[4].m_value = 9;
        EXPECT_EQ(9, elements.Get()[4].m_value);
        AutoArrayPtr<Element> moved(std::move(elements));
        EXPECT_FALSE(elements);
        EXPECT_TRUE(elements == nullptr);
        EXPECT_TRUE(moved != nullptr);
        EXPECT_EQ(0, Element::s_deaths);

        moved.Reset(new Element[2]);
        EXPECT_EQ(5, Element::s_deaths);
    }
    EXPECT_EQ(7, Element::s_deaths);

    AutoArrayPtr<unsigned char> bytes = MakeAutoArrayPtr<unsigned char>(64);
    for (size_t i = 0; i < 64; ++i)
    {
        EXPECT_EQ(0, bytes[i]) << i;
    }
    AutoArrayPtr<unsigned char> other;
    bytes.Swap(other);
    EXPECT_TRUE(bytes.IsNull());
    EXPECT_FALSE(other.IsNull());
    unsigned char* raw = other.Detach();
    EXPECT_TRUE(other.IsNull());
    delete[] raw;
}

} // namespace QuarnAutoPtrTest
