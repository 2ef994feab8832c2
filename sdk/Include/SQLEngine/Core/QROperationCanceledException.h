// The cancel check of the engine's long loops: a cancelled statement ends its
// work with "OperationCanceled" (HY008).
#pragma once

#include <atomic>

namespace Quarn
{
namespace SQLEngine
{
    /// Raises QRSqlEngineException "OperationCanceled" (DIAG_OPER_CANCELED)
    /// when the flag is set.
    void CheckAndThrowIfCanceled(const std::atomic<bool>& in_isCanceled);
}
}
