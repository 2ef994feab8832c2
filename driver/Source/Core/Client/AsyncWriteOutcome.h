// What became of one write of an asynchronous flush, as the insertion
// threads found it and the table tells it to the write's parameter set.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_string.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    // Never sent, or sent and answered, with the error that counts as its
    // failure (0 for none: written, or a write timeout the connection
    // ignores).
    struct AsyncWriteOutcome
    {
        bool m_isSent = false;
        quarn_int32 m_errorCode = 0;
        Support::quarn_string m_errorMessage;
    };
}
}
