// A statement's memory context for the tests: its own query ID, a timeout
// and a cancel flag; it lives on the test's stack.
#pragma once

#include "DSI/MemoryManager/IMemoryContext.h"

#include <atomic>

namespace QuarnDsiTest
{
    class TestContext : public Quarn::DSI::IMemoryContext
    {
    public:
        explicit TestContext(quarn_uint32 in_timeout = 0) : m_timeout(in_timeout) {}

        const std::atomic<bool>* GetCancelFlag() override { return &m_canceled; }
        const void* GetQueryID() override { return this; }
        quarn_uint32 GetTimeout() override { return m_timeout; }

        std::atomic<bool> m_canceled{false};
        quarn_uint32 m_timeout;

    protected:
        // Never deleted through the count.
        void OnFinalRelease() override {}
    };
}
