// The tracked allocator: recording, resizing, freeing, the leak report of
// its destructor, and the end of the process for a block it never gave out.

#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "Support/PlatformAbstraction/TrackedMallocWrapper.h"
#include "Tools/TracedProcess.h"

namespace QuarnTrackedMallocTest {

using Quarn::Support::TrackedMallocWrapper;

TEST(TrackedMallocWrapperTest, RecordsResizesAndFrees)
{
    TrackedMallocWrapper wrapper;
    wrapper.Free(nullptr);
    void* a = wrapper.Malloc(16);
    ASSERT_NE(nullptr, a);
    std::memset(a, 'a', 16);
    void* b = wrapper.Realloc(nullptr, 8);
    ASSERT_NE(nullptr, b);
    void* grown = wrapper.Realloc(a, 4096);
    ASSERT_NE(nullptr, grown);
    EXPECT_EQ(0, std::memcmp(grown, "aaaaaaaaaaaaaaaa", 16));
    // The grown block is recorded in place of the old one.
    TrackedMallocWrapper::OwnedBlock owned = wrapper.FindAndRemoveAllocation(grown);
    EXPECT_EQ(grown, owned.get());
    wrapper.Free(b);
    // A block resized to zero leaves no record.
    void* c = wrapper.Malloc(4);
    EXPECT_EQ(nullptr, wrapper.Realloc(c, 0));
}

TEST(TrackedMallocWrapperTest, FailedResizeKeepsTheOldBlockRecorded)
{
    TrackedMallocWrapper wrapper;
    void* a = wrapper.Malloc(16);
    std::memcpy(a, "still valid", 12);
    EXPECT_THROW(wrapper.Realloc(a, SIZE_MAX / 2), std::bad_alloc);
    EXPECT_STREQ("still valid", static_cast<char*>(a));
    EXPECT_THROW(wrapper.Malloc(SIZE_MAX / 2), std::bad_alloc);
    wrapper.Free(a);
}

TEST(TrackedMallocWrapperTest, DestructorTracesAndFreesWhatIsLeft)
{
    const std::string base = QuarnTestTrace::TraceFilePath("leaks");
    QuarnTestTrace::RemoveOldFile(base + ".log");
    QUARN_RUN_TRACED("1n:" + base, "", {
        TrackedMallocWrapper wrapper;
        wrapper.Malloc(1);
        wrapper.Malloc(2);
        wrapper.Free(wrapper.Malloc(3));
        wrapper.Malloc(4);
    });
    const std::string text = QuarnTestTrace::ReadFile(base + ".log");
    std::size_t leaks = 0;
    for (std::size_t at = 0; std::string::npos != (at = text.find(" leaked\n", at)); ++at)
    {
        ++leaks;
    }
    EXPECT_EQ(3u, leaks) << text;
}

TEST(TrackedMallocWrapperDeathTest, FreeingAForeignBlockEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            TrackedMallocWrapper wrapper;
            int local = 0;
            wrapper.Free(&local);
        },
        "Assertion Failed: it != m_allocatedBlocks.end\\(\\)");
}

} // namespace QuarnTrackedMallocTest
