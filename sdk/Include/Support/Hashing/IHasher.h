// IHasher: a seeded 64-bit hash of byte ranges, one object per user.
//
// Hash joins, hash aggregation and duplicate elimination ask one hasher per
// key column; the hasher keeps its seed and whatever scratch state it needs,
// so one object is never shared between threads.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace Support
{
    class IHasher
    {
    public:
        virtual ~IHasher() {}

        /// The hash of in_length bytes at in_data.
        virtual quarn_uint64 Hash(const void* in_data, quarn_size_t in_length) = 0;

        /// Stores the seed and returns it.
        virtual quarn_uint32 SetSeed(quarn_uint32 in_seed) = 0;
    };
}
}
