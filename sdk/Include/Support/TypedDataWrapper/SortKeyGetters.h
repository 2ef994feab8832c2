// Sort keys shared by the conversion and sort code: the order-preserving
// keys of the integer types (IntegerSortKeyGetter), and the interface of the
// variable-length sort-key getters with the zero-free re-encoding of their
// keys (ISortKeyGetter::EncodeNulls / DecodeNulls).
//
// Integer keys are the value's bytes high byte first with the sign bit
// inverted for signed types, so unsigned byte order is value order.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"

#include <type_traits>

namespace Quarn
{
namespace Support
{
    class IntegerSortKeyGetter
    {
    public:
        /// The key of any integer type, written once for all widths.
        template <typename T>
        static void GetSortKey(T in_value, quarn_uint8* out_key)
        {
            static_assert(std::is_integral_v<T>);
            using U = std::make_unsigned_t<T>;
            U bits = static_cast<U>(in_value);
            if constexpr (std::is_signed_v<T>)
            {
                bits ^= static_cast<U>(U(1) << (sizeof(T) * 8 - 1));
            }
            for (quarn_size_t i = 0; i < sizeof(T); ++i)
            {
                out_key[sizeof(T) - 1 - i] = static_cast<quarn_uint8>(bits >> (8 * i));
            }
        }

        template <typename T>
        static void GetValueFromSortKey(T& out_value, const quarn_uint8* in_key)
        {
            static_assert(std::is_integral_v<T>);
            using U = std::make_unsigned_t<T>;
            U bits = 0;
            for (quarn_size_t i = 0; i < sizeof(T); ++i)
            {
                bits = static_cast<U>((sizeof(T) > 1 ? (bits << 8) : 0) | in_key[i]);
            }
            if constexpr (std::is_signed_v<T>)
            {
                bits ^= static_cast<U>(U(1) << (sizeof(T) * 8 - 1));
            }
            out_value = static_cast<T>(bits);
        }

        // The named forms; the key length is not checked.
        static void GetSortKeyFromQuarnBit(quarn_uint8 in_value, quarn_uint8* out_key, quarn_size_t) { GetSortKey(in_value, out_key); }
        static void GetSortKeyFromQuarnInt8(quarn_int8 in_value, quarn_uint8* out_key, quarn_size_t) { GetSortKey(in_value, out_key); }
        static void GetSortKeyFromQuarnUInt8(quarn_uint8 in_value, quarn_uint8* out_key, quarn_size_t) { GetSortKey(in_value, out_key); }
        static void GetSortKeyFromQuarnInt16(quarn_int16 in_value, quarn_uint8* out_key, quarn_size_t) { GetSortKey(in_value, out_key); }
        static void GetSortKeyFromQuarnUInt16(quarn_uint16 in_value, quarn_uint8* out_key, quarn_size_t) { GetSortKey(in_value, out_key); }
        static void GetSortKeyFromQuarnInt32(quarn_int32 in_value, quarn_uint8* out_key, quarn_size_t) { GetSortKey(in_value, out_key); }
        static void GetSortKeyFromQuarnUInt32(quarn_uint32 in_value, quarn_uint8* out_key, quarn_size_t) { GetSortKey(in_value, out_key); }
        static void GetSortKeyFromQuarnInt64(quarn_int64 in_value, quarn_uint8* out_key, quarn_size_t) { GetSortKey(in_value, out_key); }
        static void GetSortKeyFromQuarnUInt64(quarn_uint64 in_value, quarn_uint8* out_key, quarn_size_t) { GetSortKey(in_value, out_key); }

        static void GetQuarnBitFromSortKey(quarn_uint8& out_value, const quarn_uint8* in_key, quarn_size_t) { GetValueFromSortKey(out_value, in_key); }
        static void GetQuarnInt8FromSortKey(quarn_int8& out_value, const quarn_uint8* in_key, quarn_size_t) { GetValueFromSortKey(out_value, in_key); }
        static void GetQuarnUInt8FromSortKey(quarn_uint8& out_value, const quarn_uint8* in_key, quarn_size_t) { GetValueFromSortKey(out_value, in_key); }
        static void GetQuarnInt16FromSortKey(quarn_int16& out_value, const quarn_uint8* in_key, quarn_size_t) { GetValueFromSortKey(out_value, in_key); }
        static void GetQuarnUInt16FromSortKey(quarn_uint16& out_value, const quarn_uint8* in_key, quarn_size_t) { GetValueFromSortKey(out_value, in_key); }
        static void GetQuarnInt32FromSortKey(quarn_int32& out_value, const quarn_uint8* in_key, quarn_size_t) { GetValueFromSortKey(out_value, in_key); }
        static void GetQuarnUInt32FromSortKey(quarn_uint32& out_value, const quarn_uint8* in_key, quarn_size_t) { GetValueFromSortKey(out_value, in_key); }
        static void GetQuarnInt64FromSortKey(quarn_int64& out_value, const quarn_uint8* in_key, quarn_size_t) { GetValueFromSortKey(out_value, in_key); }
        static void GetQuarnUInt64FromSortKey(quarn_uint64& out_value, const quarn_uint8* in_key, quarn_size_t) { GetValueFromSortKey(out_value, in_key); }
    };

    class ISortKeyGetter
    {
    public:
        virtual ~ISortKeyGetter();

        /// Writes the key of a value; returns its length.
        virtual quarn_size_t GetSortKey(const void* in_value, quarn_size_t in_valueLength, quarn_uint8* out_key,
                                        quarn_size_t in_keyLength) = 0;

        virtual quarn_size_t GetSortKeyLength(const void* in_value, quarn_size_t in_valueLength) = 0;

        virtual bool GetSortKeyProperty() { return false; }

        /// Rebuilds a value from its key; throws ErrorException "NotImplYet" here.
        virtual void RetrieveData(const quarn_uint8* in_key, quarn_size_t in_keyLength, void* out_value,
                                  quarn_size_t in_valueLength);

        /// Rewrites a key so that no byte is 0 and byte order is kept: every
        /// 7 bits of the input become one byte with its top bit set. Returns
        /// the bytes written (GetEncodeNullsBufferLength).
        static quarn_size_t EncodeNulls(const quarn_uint8* in_variableSortKeyBuffer, quarn_size_t in_length,
                                        quarn_uint8* out_nonNullSortKeyBuffer,
                                        quarn_size_t in_nonNullSortKeyBufferLength);

        /// The inverse; non-zero padding bits throw ErrorException "InvalidArgument".
        /// The output must hold GetDecodeNullsBufferLength bytes.
        static void DecodeNulls(const quarn_uint8* in_nonNullSortKeyBuffer, quarn_size_t in_nonNullSortKeyBufferLength,
                                quarn_uint8* out_variableSortKeyBuffer, quarn_size_t in_length);

        static quarn_size_t GetEncodeNullsBufferLength(quarn_size_t in_length)
        {
            return in_length * 8 / 7 + ((0 != in_length % 7) ? 1 : 0);
        }

        static quarn_size_t GetDecodeNullsBufferLength(quarn_size_t in_nonNullSortKeyBufferLength)
        {
            return in_nonNullSortKeyBufferLength * 7 / 8;
        }
    };
}
}
