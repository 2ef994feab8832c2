// ETOwnMemoryContext: the memory requester of a store made outside a
// statement. What the store holds still counts against the memory manager,
// under a requester of its own; the owner cleans up the manager's records of
// it before it deletes it.
#pragma once

#include <atomic>

#include "DSI/IMemoryContext.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETOwnMemoryContext final : public DSI::IMemoryContext
    {
    public:
        const std::atomic<bool>* GetCancelFlag() override { return &m_canceled; }
        const void* GetQueryID() override { return this; }
        quarn_uint32 GetTimeout() override { return 0; }

    protected:
        /// Owned by its store, never by its references.
        void OnFinalRelease() override {}

    private:
        std::atomic<bool> m_canceled{false};
    };
}
}
