// The SQL-to-SQL converters between text and GUID.  Text into GUID also
// serves application parameters (its C-to-SQL entry); in both a text that is
// no GUID is an invalid character value.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"

#include <type_traits>

namespace Quarn
{
namespace Support
{
    class SqlCData;

    namespace SqlToSqlDetail
    {
        /// The GUID of the text, optionally in the escape "{guid '...'}";
        /// NumericValOutOfRange/2 for no GUID, or InvalidCharValForCast with
        /// in_invalidIsError.
        AutoPtr<ConversionResult> TextToGuid(const void* in_text, quarn_int32 in_length, bool in_wide,
                                                     EncodingType in_encoding, bool in_invalidIsError,
                                                     SqlData& io_target);

        /// The C-to-SQL entry: the application's value, checked as a parameter.
        AutoPtr<ConversionResult> ApplicationTextToGuid(SqlCData& in_source, SqlData& io_target,
                                                                bool in_wide);

        /// The 36 upper-case characters of the GUID.
        AutoPtr<ConversionResult> WriteGuidText(SqlData& in_source, SqlData& io_target, bool in_wide);
    }

    /// Text into GUID (`char *` narrow, `wchar_t *` wide).
    template <typename Tag>
    class CharToGuidCvt final : public SqlToSqlCvt<CharToGuidCvt<Tag>>, public ICToSqlConverter
    {
    public:
        static constexpr bool WIDE = std::is_same_v<Tag, wchar_t*>;

        static bool Accepts(const SqlTypeMetadata& in_source, const SqlTypeMetadata& in_target)
        {
            return (WIDE ? in_source.IsWideCharacterType() : in_source.IsCharacterType()) &&
                   (TDW_SQL_GUID == in_target.GetTDWType());
        }

        using SqlToSqlCvt<CharToGuidCvt<Tag>>::Convert;

        /// Text that is no GUID is no value of the type: 22018, as for an
        /// application's text.
        AutoPtr<ConversionResult> ConvertValue(SqlData& in_source, SqlData& io_target)
        {
            return SqlToSqlDetail::TextToGuid(in_source.GetBuffer(), static_cast<quarn_int32>(in_source.GetLength()),
                                              WIDE, in_source.GetMetadata()->GetEncoding(), true, io_target);
        }

        /// An application's text: wide text is in the driver manager's encoding.
        AutoPtr<ConversionResult> Convert(SqlCData& in_source, SqlData& io_target) override
        {
            return SqlToSqlDetail::ApplicationTextToGuid(in_source, io_target, WIDE);
        }
    };

    /// GUID into text (`char *` narrow, `wchar_t *` wide).
    template <typename Tag>
    class GuidToCharCvt final : public SqlToSqlCvt<GuidToCharCvt<Tag>>
    {
    public:
        static constexpr bool WIDE = std::is_same_v<Tag, wchar_t*>;

        static bool Accepts(const SqlTypeMetadata& in_source, const SqlTypeMetadata& in_target)
        {
            return (TDW_SQL_GUID == in_source.GetTDWType()) &&
                   (WIDE ? in_target.IsWideCharacterType() : in_target.IsCharacterType());
        }

        AutoPtr<ConversionResult> ConvertValue(SqlData& in_source, SqlData& io_target)
        {
            return SqlToSqlDetail::WriteGuidText(in_source, io_target, WIDE);
        }
    };
}
}
