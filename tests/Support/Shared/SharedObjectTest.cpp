// The reference-counted bases, SharedPtr, AutoPtr and the singleton holder.

#include <gtest/gtest.h>

#include "Support/AutoPtr.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/SingletonWrapperT.h"
#include "Support/ThreadSafeSharedObject.h"

namespace QuarnSharedObjectTest {

using namespace Quarn::Support;

// Ownership is checked by counting: constructors raise this counter and destructors lower it, so a
// leak or an early delete shows as a wrong number. The tests that read it set it to zero first,
// since they share it within the process.
int g_liveObjects = 0;

// Works with either reference-counted base; the destructor overrides a virtual one, so a delete
// through the base is counted too.
template <typename Base>
class Counted : public Base
{
public:
    Counted() { ++g_liveObjects; }
    ~Counted() override { --g_liveObjects; }
};

template <typename Base>
void ExpectLastReleaseDeletes()
{
    g_liveObjects = 0;
    {
        SharedPtr<Counted<Base>> first(new Counted<Base>());
        SharedPtr<Counted<Base>> second(first);
        // Copying the pointer shares the object: two references, still one live object. Resetting
        // one leaves the other as owner, and the end of the block drops the last.
        EXPECT_EQ(2u, static_cast<quarn_size_t>(first->GetRefCount()));
        first.Reset();
        EXPECT_EQ(1, g_liveObjects);
        EXPECT_TRUE(first.IsNull());
    }
    EXPECT_EQ(0, g_liveObjects);
}

TEST(SharedObjects, LastReleaseDeletes)
{
    ExpectLastReleaseDeletes<ThreadSafeSharedObject>();
    ExpectLastReleaseDeletes<UnsafeSharedObject>();
}

TEST(SharedObjects, ReleaseWithoutReferenceEndsTheProcess)
{
    Counted<UnsafeSharedObject>* object = new Counted<UnsafeSharedObject>();
    // The death test runs the call in a child process, so here the object still exists with a
    // count of zero. Retain and Release then take it to one and back, which deletes it.
    EXPECT_DEATH(object->Release(), "Assertion Failed: m_refCount > 0");
    object->Retain();
    object->Release();
}

TEST(AutoPtr, ResetAndDetach)
{
    g_liveObjects = 0;
    Counted<UnsafeSharedObject>* first = new Counted<UnsafeSharedObject>();
    AutoPtr<Counted<UnsafeSharedObject>> owner(first);
    // Resetting to the pointer already held must not delete it.
    owner.Reset(first);
    EXPECT_EQ(1, g_liveObjects);
    owner.Reset(new Counted<UnsafeSharedObject>());
    EXPECT_EQ(1, g_liveObjects);
    AutoPtr<Counted<UnsafeSharedObject>> other(std::move(owner));
    EXPECT_TRUE(owner.IsNull());
    // Detach gives up ownership, so the caller has to delete.
    delete other.Detach();
    EXPECT_EQ(0, g_liveObjects);
}

struct Held
{
    explicit Held(int in_value) : m_value(in_value) { ++g_liveObjects; }
    ~Held() { --g_liveObjects; }
    int m_value;
};

TEST(SingletonWrapperT, HoldsOneObject)
{
    g_liveObjects = 0;
    // Has to run before the first SetInstance, while no instance is held.
    EXPECT_DEATH(SingletonWrapperT<Held>::GetInstance(), "Assertion Failed: s_instance");
    EXPECT_DEATH(SingletonWrapperT<Held>::SetInstance(static_cast<Held*>(nullptr)), "Assertion Failed: in_instance");
    SingletonWrapperT<Held>::SetInstance(new Held(1));
    // Replacing the instance deletes the first Held, so the count stays 1.
    SingletonWrapperT<Held>::SetInstance(AutoPtr<Held>(new Held(2)));
    EXPECT_EQ(1, g_liveObjects);
    EXPECT_EQ(2, SingletonWrapperT<Held>::GetInstance()->m_value);
    SingletonWrapperT<Held>::DeleteInstance();
    EXPECT_FALSE(SingletonWrapperT<Held>::HasInstance());
    EXPECT_EQ(0, g_liveObjects);
}

TEST(ThrowSupportException, ThrowsACopy)
{
    const SupportException original{ SupportError(QU_ERR_SWAP_WRITE) };
    try
    {
        ThrowSupportException(original);
    }
    catch (const SupportException& e)
    {
        EXPECT_NE(&original, &e);
        EXPECT_EQ(original.ToString(), e.ToString());
    }
}

} // namespace QuarnSharedObjectTest
