// DSIHasherFactory: the seeded hasher that fits a column's SQL type, so that
// equal SQL values hash equal: character data through the column's
// collation, integers and binary data as raw bytes, exact numerics through
// their canonical decimal text, and the date, time, interval and GUID
// structures over their meaningful bytes only (never their gap bytes).
#pragma once

#include "DSI/Core/IColumn.h"
#include "Support/Hashing/DSIBinaryHasher.h"

namespace Quarn
{
namespace DSI
{
    /// The integers of N bytes and bits: their raw bytes.
    template <quarn_size_t N>
    class IntegerTypeHasher final : public Support::IHasher
    {
    public:
        quarn_uint64 Hash(const void* in_data, quarn_size_t in_length) override;
        quarn_uint32 SetSeed(quarn_uint32 in_seed) override { return m_seed = in_seed; }

    private:
        quarn_uint32 m_seed = 0;
    };

    /// A value structure T hashed over its first N bytes.
    template <typename T, quarn_size_t N>
    class FixedLenTypeHasher final : public Support::IHasher
    {
    public:
        quarn_uint64 Hash(const void* in_data, quarn_size_t in_length) override;
        quarn_uint32 SetSeed(quarn_uint32 in_seed) override { return m_seed = in_seed; }

    private:
        quarn_uint32 m_seed = 0;
    };

    /// Exact numerics through their canonical text: equal values of any
    /// scale hash equal.
    class ExactNumericHasher final : public Support::IHasher
    {
    public:
        quarn_uint64 Hash(const void* in_data, quarn_size_t in_length) override;
        quarn_uint32 SetSeed(quarn_uint32 in_seed) override { return m_seed = in_seed; }

    private:
        quarn_uint32 m_seed = 0;
    };

    class DSIHasherFactory
    {
    public:
        /// Null for custom types, floating point and ids outside the SQL types.
        static void CreateHasher(Support::AutoPtr<Support::IHasher>& out_hasher, IColumn* in_column, quarn_uint32 in_seed);
    };
}
}
