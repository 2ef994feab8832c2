// The SQL-to-SQL converters that read a number out of text: into the
// integers, NUMERIC and DECIMAL, REAL, FLOAT, DOUBLE and BIT.  Narrow text is
// parsed as it is; wide text is narrowed to one byte per code unit first (a
// character above U+00FF is an invalid character value).  The parsers are
// the ones the SQL-to-C conversions use, so text means the same number in
// every direction.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlCharToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include <type_traits>

namespace Quarn
{
namespace Support
{
    namespace SqlToSqlDetail
    {
        /// Text into an exact number fitted to the target.
        AutoPtr<ConversionResult> ParseExactNumber(const char* in_text, quarn_int32 in_length,
                                                           SqlData& io_target);
    }

    /// Text into the integer type T.
    template <typename T, bool Wide>
    class TextToIntegerCvt final : public SqlToSqlCvt<TextToIntegerCvt<T, Wide>>
    {
    public:
        static bool Accepts(const SqlTypeMetadata& in_source, const SqlTypeMetadata& in_target)
        {
            return (Wide ? in_source.IsWideCharacterType() : in_source.IsCharacterType()) &&
                   in_target.IsIntegerType();
        }

        AutoPtr<ConversionResult> ConvertValue(SqlData& in_source, SqlData& io_target)
        {
            io_target.SetConvertedLength(static_cast<quarn_int32>(sizeof(T)));
            return SqlToSqlDetail::ParseText<Wide>(in_source, [&](const char* in_text, quarn_int32 in_length) {
                ConversionResultHolder holder;
                T value{};
                if (SqlToCDetail::ParseInteger<T>(in_text, in_length, false, &value, &holder))
                {
                    SqlToSqlDetail::Store<T>(io_target, value);
                }
                return holder.TakeResult();
            });
        }
    };

    template <typename T>
    using CharToNumCvt = TextToIntegerCvt<T, false>;
    template <typename T>
    using WCharToNumCvt = TextToIntegerCvt<T, true>;

    /// Text into NUMERIC or DECIMAL (`char *` narrow, `wchar_t *` wide).
    template <typename Tag>
    class CharToExactNumCvt final : public SqlToSqlCvt<CharToExactNumCvt<Tag>>
    {
    public:
        static constexpr bool WIDE = std::is_same_v<Tag, wchar_t*>;

        static bool Accepts(const SqlTypeMetadata& in_source, const SqlTypeMetadata& in_target)
        {
            return (WIDE ? in_source.IsWideCharacterType() : in_source.IsCharacterType()) &&
                   in_target.IsExactNumericType();
        }

        AutoPtr<ConversionResult> ConvertValue(SqlData& in_source, SqlData& io_target)
        {
            io_target.SetConvertedLength(static_cast<quarn_int32>(sizeof(TDWExactNumericType)));
            return SqlToSqlDetail::ParseText<WIDE>(in_source, [&](const char* in_text, quarn_int32 in_length) {
                return SqlToSqlDetail::ParseExactNumber(in_text, in_length, io_target);
            });
        }
    };

    /// Text into REAL (float) or FLOAT and DOUBLE (double).
    template <typename T, bool Wide>
    class TextToApproxNumCvt final : public SqlToSqlCvt<TextToApproxNumCvt<T, Wide>>
    {
    public:
        static bool Accepts(const SqlTypeMetadata& in_source, const SqlTypeMetadata& in_target)
        {
            return (Wide ? in_source.IsWideCharacterType() : in_source.IsCharacterType()) &&
                   in_target.IsApproximateNumericType();
        }

        AutoPtr<ConversionResult> ConvertValue(SqlData& in_source, SqlData& io_target)
        {
            io_target.SetConvertedLength(static_cast<quarn_int32>(sizeof(T)));
            return SqlToSqlDetail::ParseText<Wide>(in_source, [&](const char* in_text, quarn_int32 in_length) {
                ConversionResultHolder holder;
                const quarn_int32 room = static_cast<quarn_int32>(sizeof(T));
                ConversionUtilities::ConvertCharToDouble(in_text, in_length, io_target.GetBuffer(), &room, &holder,
                                                         std::is_same_v<T, quarn_double64>);
                return holder.TakeResult();
            });
        }
    };

    template <typename T>
    using CharToApproxNumCvt = TextToApproxNumCvt<T, false>;
    template <typename T>
    using WCharToApproxNumCvt = TextToApproxNumCvt<T, true>;

    /// Text into BIT (`char *` narrow, `wchar_t *` wide).
    template <typename Tag>
    class CharToBitCvt final : public SqlToSqlCvt<CharToBitCvt<Tag>>
    {
    public:
        static constexpr bool WIDE = std::is_same_v<Tag, wchar_t*>;

        static bool Accepts(const SqlTypeMetadata& in_source, const SqlTypeMetadata& in_target)
        {
            return (WIDE ? in_source.IsWideCharacterType() : in_source.IsCharacterType()) &&
                   (TDW_SQL_BIT == in_target.GetTDWType());
        }

        AutoPtr<ConversionResult> ConvertValue(SqlData& in_source, SqlData& io_target)
        {
            io_target.SetConvertedLength(1);
            return SqlToSqlDetail::ParseText<WIDE>(in_source, [&](const char* in_text, quarn_int32 in_length) {
                ConversionResultHolder holder;
                ConversionUtilities::ConvertCharToBit(in_text, in_length, io_target.GetBuffer(), &holder);
                return holder.TakeResult();
            });
        }
    };
}
}
