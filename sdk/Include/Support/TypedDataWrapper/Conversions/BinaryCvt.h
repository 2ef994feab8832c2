// The SQL-to-SQL converters with a binary end: binary values as hexadecimal
// text, hexadecimal text decoded into bytes, and the binary image of every
// fixed-size value (its bytes as held in memory, with padding and unused
// words zeroed so that no stale memory leaves the value; TIME packed into
// 10 bytes).
#pragma once

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWDayMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWHourMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWHourSecondInterval.h"
#include "Support/TypedDataWrapper/TDWMinuteSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

#include <bit>
#include <type_traits>

namespace Quarn
{
namespace Support
{
    namespace BinaryCvtDetail
    {
        /// The value of a hexadecimal digit, -1 for any other character.
        int HexValue(char in_char);
    }

    namespace SqlToSqlDetail
    {
        AutoPtr<ConversionResult> WriteHexText(SqlData& in_source, SqlData& io_target, bool in_wide);
        AutoPtr<ConversionResult> ReadHexText(SqlData& in_source, SqlData& io_target, bool in_wide);

        /// The size of the binary image of T and the writer of its bytes.
        template <typename T, typename Enable = void>
        struct BinaryImage
        {
            static constexpr quarn_int32 SIZE = static_cast<quarn_int32>(sizeof(T));
            static void Write(const void* in_value, void* out_bytes);
        };

        template <typename T>
        struct BinaryImage<T, std::enable_if_t<std::is_arithmetic_v<T>>>
        {
            // The images of numbers are their little-endian bytes.
            static_assert(std::endian::native == std::endian::little, "binary images are little-endian");
            static constexpr quarn_int32 SIZE = static_cast<quarn_int32>(sizeof(T));
            static void Write(const void* in_value, void* out_bytes) { std::memcpy(out_bytes, in_value, sizeof(T)); }
        };

        /// TIME: hour, minute, second and fraction without the reserved pair.
        template <>
        struct BinaryImage<TDWTime>
        {
            static constexpr quarn_int32 SIZE = 10;
            static void Write(const void* in_value, void* out_bytes);
        };

        template <>
        void BinaryImage<TDWExactNumericType>::Write(const void* in_value, void* out_bytes);
        template <>
        void BinaryImage<TDWDate>::Write(const void* in_value, void* out_bytes);
        template <>
        void BinaryImage<TDWTimestamp>::Write(const void* in_value, void* out_bytes);
        template <>
        void BinaryImage<TDWSingleFieldInterval>::Write(const void* in_value, void* out_bytes);
        template <>
        void BinaryImage<TDWSecondInterval>::Write(const void* in_value, void* out_bytes);
        template <>
        void BinaryImage<TDWDayHourInterval>::Write(const void* in_value, void* out_bytes);
        template <>
        void BinaryImage<TDWDayMinuteInterval>::Write(const void* in_value, void* out_bytes);
        template <>
        void BinaryImage<TDWDaySecondInterval>::Write(const void* in_value, void* out_bytes);
        template <>
        void BinaryImage<TDWHourMinuteInterval>::Write(const void* in_value, void* out_bytes);
        template <>
        void BinaryImage<TDWHourSecondInterval>::Write(const void* in_value, void* out_bytes);
        template <>
        void BinaryImage<TDWMinuteSecondInterval>::Write(const void* in_value, void* out_bytes);
        template <>
        void BinaryImage<TDWYearMonthInterval>::Write(const void* in_value, void* out_bytes);
    }

    /// Hexadecimal text of a binary value (`char *` narrow, `wchar_t *` wide).
    template <typename Tag>
    class BinaryCvt final : public SqlToSqlCvt<BinaryCvt<Tag>>
    {
    public:
        static constexpr bool WIDE = std::is_same_v<Tag, wchar_t*>;

        static bool Accepts(const SqlTypeMetadata& in_source, const SqlTypeMetadata& in_target)
        {
            return in_source.IsBinaryType() && (WIDE ? in_target.IsWideCharacterType() : in_target.IsCharacterType());
        }

        AutoPtr<ConversionResult> ConvertValue(SqlData& in_source, SqlData& io_target)
        {
            return SqlToSqlDetail::WriteHexText(in_source, io_target, WIDE);
        }
    };

    /// Hexadecimal text (not trimmed) into bytes: a character that is not a
    /// hexadecimal digit, or an odd count of them, is an invalid character
    /// value.
    template <typename Tag>
    class VarLenToBinCvt final : public SqlToSqlCvt<VarLenToBinCvt<Tag>>
    {
    public:
        static constexpr bool WIDE = std::is_same_v<Tag, wchar_t*>;

        static bool Accepts(const SqlTypeMetadata& in_source, const SqlTypeMetadata& in_target)
        {
            return (WIDE ? in_source.IsWideCharacterType() : in_source.IsCharacterType()) && in_target.IsBinaryType();
        }

        AutoPtr<ConversionResult> ConvertValue(SqlData& in_source, SqlData& io_target)
        {
            return SqlToSqlDetail::ReadHexText(in_source, io_target, WIDE);
        }
    };

    /// The binary image of a fixed-size value of type T.
    template <typename T>
    class FixedToBinaryCvt final : public SqlToSqlCvt<FixedToBinaryCvt<T>>
    {
    public:
        static bool Accepts(const SqlTypeMetadata&, const SqlTypeMetadata& in_target)
        {
            return in_target.IsBinaryType();
        }

        AutoPtr<ConversionResult> ConvertValue(SqlData& in_source, SqlData& io_target)
        {
            constexpr quarn_int32 size = SqlToSqlDetail::BinaryImage<T>::SIZE;
            io_target.SetLength(static_cast<quarn_uint32>(size));
            io_target.SetConvertedLength(size);
            QUARN_ASSERT(io_target.GetLength() >= static_cast<quarn_uint32>(size));
            SqlToSqlDetail::BinaryImage<T>::Write(in_source.GetBuffer(), io_target.GetBuffer());
            return nullptr;
        }
    };
}
}
