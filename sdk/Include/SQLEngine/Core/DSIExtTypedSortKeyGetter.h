// The sort-key getters of the fixed-length types: one template over the value
// structures of the typed data values, which write and read their own keys,
// and one over the integer types with their named encode and decode
// functions.  Both are stateless; every key of a type has one length.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SortKeyGetters.h"

#include <type_traits>

namespace Quarn
{
namespace SQLEngine
{
    namespace SortKeyDetail
    {
        template <typename T>
        concept HasFixedKeyLength = requires { T::SORTKEY_LENGTH; };

        // The exact numeric writes up to its buffer length; the others always
        // write their fixed length.
        template <typename T>
        constexpr quarn_size_t KeyLength()
        {
            if constexpr (HasFixedKeyLength<T>)
            {
                return T::SORTKEY_LENGTH;
            }
            else
            {
                return T::SORTKEY_BUFFER_LENGTH;
            }
        }

        template <typename T>
        T FromSortKey(const quarn_uint8* in_key, quarn_size_t in_keyLength)
        {
            if constexpr (std::is_constructible_v<T, const quarn_uint8*, quarn_size_t, bool>)
            {
                return T(in_key, in_keyLength, false);
            }
            else
            {
                return T(in_key, in_keyLength);
            }
        }
    }

    /// Sort keys that both properties describe (see GetSortKeyProperty).
    class DSIExtFixedLengthSortKeyGetter : public Support::ISortKeyGetter
    {
    public:
        using Support::ISortKeyGetter::GetSortKeyProperty;

        /// Properties 0 and 1 hold for every fixed-length key; any other
        /// number is a programming error.
        bool GetSortKeyProperty(quarn_int32 in_property)
        {
            if ((0 != in_property) && (1 != in_property))
            {
                Support::quarn_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s",
                                     "Invalid Sort Key Property.");
            }
            return true;
        }

        bool GetSortKeyProperty() override { return true; }
    };

    template <typename TValue>
    class FixedLenTypeSortKeyGetter final : public DSIExtFixedLengthSortKeyGetter
    {
    public:
        static constexpr quarn_size_t KEY_LENGTH = SortKeyDetail::KeyLength<TValue>();

        quarn_size_t GetSortKey(const void* in_value, quarn_size_t, quarn_uint8* out_key,
                                quarn_size_t in_keyLength) override
        {
            QUARN_ASSERT(in_keyLength >= KEY_LENGTH);
            return static_cast<const TValue*>(in_value)->GetSortKey(out_key, in_keyLength);
        }

        quarn_size_t GetSortKeyLength(const void*, quarn_size_t) override { return KEY_LENGTH; }

        void RetrieveData(const quarn_uint8* in_key, quarn_size_t in_keyLength, void* out_value,
                          quarn_size_t in_valueLength) override
        {
            QUARN_ASSERT(in_valueLength >= sizeof(TValue));
            *static_cast<TValue*>(out_value) = SortKeyDetail::FromSortKey<TValue>(in_key, in_keyLength);
        }
    };

    template <typename TInteger, void (*Encode)(TInteger, quarn_uint8*, quarn_size_t),
              void (*Decode)(TInteger&, const quarn_uint8*, quarn_size_t)>
    class IntegerTypeSortKeyGetter final : public DSIExtFixedLengthSortKeyGetter
    {
    public:
        static constexpr quarn_size_t KEY_LENGTH = sizeof(TInteger);

        quarn_size_t GetSortKey(const void* in_value, quarn_size_t, quarn_uint8* out_key,
                                quarn_size_t in_keyLength) override
        {
            QUARN_ASSERT(in_keyLength >= KEY_LENGTH);
            Encode(*static_cast<const TInteger*>(in_value), out_key, in_keyLength);
            return KEY_LENGTH;
        }

        quarn_size_t GetSortKeyLength(const void*, quarn_size_t) override { return KEY_LENGTH; }

        void RetrieveData(const quarn_uint8* in_key, quarn_size_t in_keyLength, void* out_value,
                          quarn_size_t in_valueLength) override
        {
            QUARN_ASSERT(in_valueLength >= KEY_LENGTH);
            Decode(*static_cast<TInteger*>(out_value), in_key, in_keyLength);
        }
    };
}
}
