// The SQL-to-SQL converters between character values, and the plain copy of
// binary values.  A result is exactly as long as the converted value: never
// padded or cut to the target's declared length.
//
// Re-encoding keeps its stream converter for later values of the same pair
// of encodings.  A character that the target encoding cannot hold is an
// error ("ICUEncodingError") here, not a substitute: a CAST must not change
// text silently.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/ICU/IWideStreamConverter.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"

#include <type_traits>

namespace Quarn
{
namespace Support
{
    namespace SqlToSqlDetail
    {
        /// The source text in the target's encoding, through the cached
        /// converter (made strict, or replaced when made for another pair).
        AutoPtr<ConversionResult> Reencode(SqlData& in_source, SqlData& io_target,
                                                   AutoPtr<IWideStreamConverter>& io_converter);
    }

    /// The bytes as they are (same encoding, or binary into binary).
    class VarLenCopyCvt final : public SqlToSqlCvt<VarLenCopyCvt>
    {
    public:
        AutoPtr<ConversionResult> ConvertValue(SqlData& in_source, SqlData& io_target);
    };

    /// Text into another encoding. `unsigned char *`: the source is narrow;
    /// `wchar_t *`: the source is wide (either way the target may be either).
    template <typename Tag>
    class ReencodeCvt final : public SqlToSqlCvt<ReencodeCvt<Tag>>
    {
    public:
        static bool Accepts(const SqlTypeMetadata& in_source, const SqlTypeMetadata& in_target)
        {
            if constexpr (std::is_same_v<Tag, wchar_t*>)
            {
                return in_source.IsAnyCharacterType() && in_target.IsAnyCharacterType();
            }
            return in_source.IsCharacterType() && in_target.IsAnyCharacterType();
        }

        AutoPtr<ConversionResult> ConvertValue(SqlData& in_source, SqlData& io_target)
        {
            return SqlToSqlDetail::Reencode(in_source, io_target, m_converter);
        }

        /// Whether the stream converter has been made (tests).
        bool HasStreamConverter() const { return !m_converter.IsNull(); }

    private:
        AutoPtr<IWideStreamConverter> m_converter;
    };

    template <typename Tag>
    using CharToCharCvt = ReencodeCvt<Tag>;
    template <typename Tag>
    using WCharToWCharCvt = ReencodeCvt<Tag>;
}
}
