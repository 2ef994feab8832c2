// The per-kind switch of asynchronous execution.
#include "ODBC/Task/AsyncConfig.h"

#include <atomic>

#include "Support/QuarnAssert.h"

using namespace Quarn::ODBC;

namespace AsyncConfigDetail
{
    struct Flags
    {
        Flags()
        {
            for (quarn_uint32 id = 0; id <= ASYNC_MAX_ID; ++id)
            {
                // Each flag is all ones for allowed and zero for not. Two functions start switched
                // off; AllowAsync can change any of them later.
                m_flags[id] = (ASYNC_SQLNUMPARAMS == id || ASYNC_SQLNUMRESULTCOLS == id) ? 0 : 0xFFFFFFFFu;
            }
        }
        std::atomic<quarn_uint32> m_flags[ASYNC_MAX_ID + 1];
    };

    Flags& TheFlags()
    {
        // Built on first use, and the language makes that initialization thread-safe.
        static Flags flags;
        return flags;
    }

    void CheckId(quarn_uint32 in_functionID)
    {
        // ASYNC_MAX_ID itself is valid, since the array has one slot more than that number.
        QUARN_ASSERT(in_functionID <= ASYNC_MAX_ID);
    }
}

bool AsyncConfig::IsAsyncAllowed(quarn_uint32 in_functionId)
{
    AsyncConfigDetail::CheckId(in_functionId);
    return 0xFFFFFFFFu == AsyncConfigDetail::TheFlags().m_flags[in_functionId].load();
}

void AsyncConfig::AllowAsync(quarn_uint32 in_functionId, bool in_allow)
{
    AsyncConfigDetail::CheckId(in_functionId);
    AsyncConfigDetail::TheFlags().m_flags[in_functionId] = in_allow ? 0xFFFFFFFFu : 0u;
}
