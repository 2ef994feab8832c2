// A memory context of the memory tests' own: its own query ID, no timeout,
// and a cancel flag the test raises.
#pragma once

#include <atomic>

#include "DSI/MemoryManager/IMemoryContext.h"
#include "DSI/MemoryManager/MemoryManager.h"

namespace QuarnMemoryTest
{
    class TestContext : public Quarn::DSI::IMemoryContext
    {
    public:
        const std::atomic<bool>* GetCancelFlag() override { return &m_canceled; }
        const void* GetQueryID() override { return this; }
        quarn_uint32 GetTimeout() override { return 0; }

        std::atomic<bool> m_canceled{false};

    protected:
        void OnFinalRelease() override {}
    };

    /// A budget of in_bytes, all of it usable before the low-memory threshold.
    inline Quarn::DSI::MemoryManagerSettings BudgetOf(quarn_uint64 in_bytes)
    {
        Quarn::DSI::MemoryManagerSettings settings;
        settings.m_maximumMemorySize = in_bytes;
        settings.m_lowMemoryThreshold = in_bytes;
        return settings;
    }
}
