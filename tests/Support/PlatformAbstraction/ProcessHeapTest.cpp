// The heap's thresholds are the user's wherever the environment sets them:
// the driver fixes them only otherwise.
#include <gtest/gtest.h>

#include "Support/PlatformAbstraction/ProcessHeap.h"

using Quarn::Support::ProcessHeap;

// The function gets both values as arguments, so the cases need no change to the real environment.
TEST(ProcessHeapTest, TheEnvironmentsThresholdsHold)
{
    // An empty value counts as unset. In the tunables either threshold is enough, wherever it
    // stands in the colon-separated list, while an unrelated tunable such as arena_max alone is
    // not.
    const struct
    {
        const char* m_mmapThreshold;
        const char* m_tunables;
        bool m_deferred;
    } cases[] = {
        {nullptr, nullptr, false},
        {"", "", false},
        {"65536", nullptr, true},
        {nullptr, "glibc.malloc.mmap_threshold=65536", true},
        {nullptr, "glibc.malloc.arena_max=2:glibc.malloc.trim_threshold=0", true},
        {nullptr, "glibc.malloc.arena_max=2", false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.m_deferred, ProcessHeap::EnvironmentSetsThresholds(c.m_mmapThreshold, c.m_tunables))
            << (c.m_mmapThreshold ? c.m_mmapThreshold : "(unset)") << " / " << (c.m_tunables ? c.m_tunables : "(unset)");
    }
}
