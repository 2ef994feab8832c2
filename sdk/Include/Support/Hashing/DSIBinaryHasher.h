// DSIBinaryHasher: the byte-range hash of the data store interface.
//
// MurmurHash3 in its x64 variant with a 128-bit state, of which the first
// 64-bit half is the result. The hash core is also a static operation: the
// typed value structures of this layer hash their fields through it, which
// is why the hasher lives here, below the data store interface that hands
// it out.
#pragma once

#include "Support/Hashing/IHasher.h"

namespace Quarn
{
namespace Support
{
    class DSIBinaryHasher : public IHasher
    {
    public:
        DSIBinaryHasher() : m_seed(0) {}

        /// The bytes as they are, trailing blanks included.
        quarn_uint64 Hash(const void* in_data, quarn_size_t in_length) override;

        quarn_uint32 SetSeed(quarn_uint32 in_seed) override
        {
            m_seed = in_seed;
            return m_seed;
        }

        /// The hash core: both state words start at the zero-extended seed; a
        /// null pointer gives the seed itself, whatever the length.
        static quarn_uint64 Hash(const void* in_data, quarn_size_t in_length, quarn_uint32 in_seed);

    private:
        quarn_uint32 m_seed;
    };
}
}
