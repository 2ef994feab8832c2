// Parameter data that the application sends in pieces (data at execution):
// the chunks of one parameter as they arrived, by parameter number, and the
// cache of them by parameter set.
#pragma once

#include "Support/AutoArrayPtr.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

#include <map>
#include <vector>

namespace Quarn
{
namespace SQLEngine
{
    /// One piece: the SQL type of the value it belongs to, its length in
    /// bytes and an owned copy of its bytes; a NULL is the one piece of its
    /// value, with no bytes at all (an empty value has an array of none).
    struct DSIExtPushedChunk
    {
        quarn_int16 m_sqlType = 0;
        quarn_uint32 m_length = 0;
        Support::AutoArrayPtr<quarn_uint8> m_data;
    };

    typedef std::vector<DSIExtPushedChunk> DSIExtPushedChunkList;

    /// Parameter number to its chunks; after finalizing, one chunk each.
    typedef std::map<quarn_uint16, DSIExtPushedChunkList> DSIExtPushedParamMap;

    /// Parameter set (from 1) to its pushed parameters.
    typedef std::map<quarn_uint32, DSIExtPushedParamMap> DSIExtPushedParamCache;
}
}
