// ETStandaloneMemoryContext: the memory requester of a store made outside a
// statement: a query ID of its own, no timeout, and a cancel flag nothing
// raises. Its owner cleans up its memory records once the store is gone.
#pragma once

#include <atomic>

#include "DSI/MemoryManager/IMemoryContext.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETStandaloneMemoryContext : public DSI::IMemoryContext
    {
    public:
        const std::atomic<bool>* GetCancelFlag() override { return &m_canceled; }
        const void* GetQueryID() override { return this; }
        quarn_uint32 GetTimeout() override { return 0; }

    protected:
        void OnFinalRelease() override {}

    private:
        std::atomic<bool> m_canceled{false};
    };
}
}
