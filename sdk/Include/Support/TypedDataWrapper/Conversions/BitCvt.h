// The SQL-to-SQL converters with a BIT end, and the integers into text.
//
// BitCvt<T> takes a bit into a number (T its value type), into text (`char *`
// narrow, `wchar_t *` wide), into binary (`unsigned char *`) and into an
// exact number fitted to the target's precision and scale.  NumToBitCvt and
// ApproxNumToBitCvt go the other way; NaN is out of range there.
// NumToCharCvt and NumToWCharCvt write the decimal text of an integer.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/ExactNumCvt.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include <type_traits>

namespace Quarn
{
namespace Support
{
    namespace SqlToSqlDetail
    {
        /// The bit as the one character "0" or "1" of a narrow or wide target.
        AutoPtr<ConversionResult> WriteBitText(quarn_uint8 in_bit, SqlData& io_target, bool in_wide);

        /// The bit as one byte of a binary target.
        void WriteBitByte(quarn_uint8 in_bit, SqlData& io_target);

        /// A double into BIT (nothing written for an error).
        AutoPtr<ConversionResult> WriteApproxBit(quarn_double64 in_value, SqlData& io_target);
    }

    template <typename T>
    class BitCvt final : public SqlToSqlCvt<BitCvt<T>>
    {
    public:
        static bool Accepts(const SqlTypeMetadata& in_source, const SqlTypeMetadata& in_target)
        {
            if (TDW_SQL_BIT != in_source.GetTDWType())
            {
                return false;
            }
            if constexpr (std::is_same_v<T, char*> || std::is_same_v<T, wchar_t*>)
            {
                return in_target.IsAnyCharacterType();
            }
            else if constexpr (std::is_same_v<T, unsigned char*>)
            {
                return in_target.IsBinaryType();
            }
            else if constexpr (std::is_same_v<T, TDWExactNumericType>)
            {
                return in_target.IsExactNumericType();
            }
            else
            {
                return in_target.IsIntegerType() || in_target.IsApproximateNumericType();
            }
        }

        AutoPtr<ConversionResult> ConvertValue(SqlData& in_source, SqlData& io_target)
        {
            // The byte is taken as stored.
            const quarn_uint8 bit = SqlToSqlDetail::Load<quarn_uint8>(in_source);
            if constexpr (std::is_same_v<T, char*> || std::is_same_v<T, wchar_t*>)
            {
                return SqlToSqlDetail::WriteBitText(bit, io_target, std::is_same_v<T, wchar_t*>);
            }
            else if constexpr (std::is_same_v<T, unsigned char*>)
            {
                SqlToSqlDetail::WriteBitByte(bit, io_target);
                return nullptr;
            }
            else if constexpr (std::is_same_v<T, TDWExactNumericType>)
            {
                return SqlToSqlDetail::WriteExactNumber(TDWExactNumericType(bit), io_target);
            }
            else
            {
                io_target.SetConvertedLength(static_cast<quarn_int32>(sizeof(T)));
                SqlToSqlDetail::Store<T>(io_target, static_cast<T>(bit));
                return nullptr;
            }
        }
    };

    /// Integers and exact numbers into BIT: 0 and 1 convert; an exact value
    /// between them, or between 1 and 2, gives its truncation and a warning.
    template <typename S>
    class NumToBitCvt final : public SqlToSqlCvt<NumToBitCvt<S>>
    {
    public:
        static bool Accepts(const SqlTypeMetadata& in_source, const SqlTypeMetadata&)
        {
            return in_source.IsIntegerType() || in_source.IsExactNumericType();
        }

        AutoPtr<ConversionResult> ConvertValue(SqlData& in_source, SqlData& io_target)
        {
            io_target.SetConvertedLength(1);
            if constexpr (std::is_same_v<S, TDWExactNumericType>)
            {
                ConversionResultHolder holder;
                ConversionUtilities::ConvertExactNumericToBit(
                    *static_cast<const TDWExactNumericType*>(in_source.GetBuffer()),
                    static_cast<quarn_uint8*>(io_target.GetBuffer()), &holder);
                return holder.TakeResult();
            }
            else
            {
                const S value = SqlToSqlDetail::Load<S>(in_source);
                if (value > 1)
                {
                    return ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE_COPY(CONV_INFO_ABOVE);
                }
                if constexpr (std::is_signed_v<S>)
                {
                    if (value < 0)
                    {
                        return ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE_COPY(CONV_INFO_BELOW);
                    }
                }
                SqlToSqlDetail::Store<quarn_uint8>(io_target, static_cast<quarn_uint8>(value));
                return nullptr;
            }
        }
    };

    template <typename S>
    class ApproxNumToBitCvt final : public SqlToSqlCvt<ApproxNumToBitCvt<S>>
    {
    public:
        static bool Accepts(const SqlTypeMetadata& in_source, const SqlTypeMetadata& in_target)
        {
            return in_source.IsApproximateNumericType() && (TDW_SQL_BIT == in_target.GetTDWType());
        }

        AutoPtr<ConversionResult> ConvertValue(SqlData& in_source, SqlData& io_target)
        {
            return SqlToSqlDetail::WriteApproxBit(static_cast<quarn_double64>(SqlToSqlDetail::Load<S>(in_source)),
                                                  io_target);
        }
    };

    /// The decimal text of an integer: "-" for a negative value, no leading
    /// zeros, at most 20 characters; narrow (`char *`) or wide (`wchar_t *`).
    template <typename S, bool Wide>
    class IntegerToTextCvt final : public SqlToSqlCvt<IntegerToTextCvt<S, Wide>>
    {
    public:
        AutoPtr<ConversionResult> ConvertValue(SqlData& in_source, SqlData& io_target)
        {
            char text[21];
            const quarn_int32 length = ConversionUtilities::FormatInteger(SqlToSqlDetail::Load<S>(in_source), text);
            return SqlToSqlDetail::WriteAsciiText(text, length, io_target, Wide);
        }
    };

    template <typename S>
    using NumToCharCvt = IntegerToTextCvt<S, false>;
    template <typename S>
    using NumToWCharCvt = IntegerToTextCvt<S, true>;
}
}
