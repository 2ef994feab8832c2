// What the hash map and its merger share about records: alignment, the
// order of keys and the chunk of record bytes gathered before a write.
#pragma once

#include <algorithm>
#include <cstring>

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "rowform.h"

namespace Quarn
{
namespace SQLEngine
{
namespace HashMapRecords
{
    inline quarn_uint64 AlignUp(quarn_uint64 in_value, quarn_uint64 in_alignment)
    {
        return (in_value + in_alignment - 1) & ~(in_alignment - 1);
    }

    /// Bytes compared unsigned over the shorter length; on a common prefix
    /// the shorter key comes first.
    inline bool KeyLess(const rowval& in_left, const rowval& in_right)
    {
        const quarn_size_t common = static_cast<quarn_size_t>(std::min(in_left.leng, in_right.leng));
        const int order = (0 == common) ? 0 : std::memcmp(in_left.data, in_right.data, common);
        return (0 != order) ? (order < 0) : (in_left.leng < in_right.leng);
    }

    inline bool KeyEqual(const rowval& in_left, const rowval& in_right)
    {
        return (in_left.leng == in_right.leng) &&
               ((0 >= in_left.leng) ||
                (0 == std::memcmp(in_left.data, in_right.data, static_cast<quarn_size_t>(in_left.leng))));
    }

    /// Record bytes gathered before each write to the flush file.
    constexpr quarn_size_t WRITE_CHUNK = 65536;
}
}
}
