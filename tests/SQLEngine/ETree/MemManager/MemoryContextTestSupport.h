// A memory context of the memory tests' own: its own query ID, no timeout,
// and a cancel flag the test raises.
#pragma once

#include <atomic>

#include "DSI/IMemoryContext.h"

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
}
