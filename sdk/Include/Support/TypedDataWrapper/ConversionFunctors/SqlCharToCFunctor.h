// The routines that read a text value and deliver a number: the character
// sources (bytes parsed as they are) and the wide sources (narrowed to one
// byte per code unit first) into C BIT, NUMERIC, the C integers, FLOAT and
// DOUBLE.  The parsers themselves are the shared ones of ConversionUtilities.
#pragma once

#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlIntegerToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctor.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWType.h"

#include <type_traits>

namespace Quarn
{
namespace Support
{
    namespace SqlToCDetail
    {
        constexpr bool IsSqlCharId(int in_id) { return (in_id >= TDW_SQL_CHAR) && (in_id <= TDW_SQL_LONGVARCHAR); }
        constexpr bool IsSqlWCharId(int in_id) { return (in_id >= TDW_SQL_WCHAR) && (in_id <= TDW_SQL_WLONGVARCHAR); }
        constexpr bool IsSqlTextId(int in_id) { return IsSqlCharId(in_id) || IsSqlWCharId(in_id); }

        /// Parses into a value of T, the routine for its width and signedness.
        template <typename T>
        bool ParseInteger(const char* in_text, quarn_int32 in_length, bool in_fractionIsError, T* out_value,
                          IConversionListener* in_listener);

        /// Text into the numeric structure (or scratch for a null target).
        void ConvertTextToNumeric(const char* in_text, quarn_int32 in_length, void* io_target,
                                  quarn_uint16 in_precision, quarn_int16 in_scale, IConversionListener* in_listener);

        /// The text of a value as single bytes: a character value as it is.
        /// The description is the SQL one of a column or the C one of a
        /// parameter.
        template <bool Wide>
        class TextOfSource
        {
        public:
            template <typename Metadata>
            explicit TextOfSource(const Metadata&)
            {
            }

            /// Runs in_parse on the bytes; true (there is nothing to fail).
            template <typename Parser>
            bool Parse(const void* in_source, quarn_int32 in_sourceLength, IConversionListener*,
                       Parser&& in_parse) const
            {
                in_parse(static_cast<const char*>(in_source), in_sourceLength);
                return true;
            }
        };

        /// A wide value narrowed to one byte per code unit; a unit of 256 or
        /// more is an invalid character value.
        template <>
        class TextOfSource<true>
        {
        public:
            template <typename Metadata>
            explicit TextOfSource(const Metadata& in_source) : m_encoding(in_source.GetEncoding())
            {
            }

            template <typename Parser>
            bool Parse(const void* in_source, quarn_int32 in_sourceLength, IConversionListener* in_listener,
                       Parser&& in_parse) const
            {
                AsciiBuffer text;
                if (!ConversionUtilities::ConvertToAsciiBuffer(in_source, in_sourceLength, m_encoding, text))
                {
                    in_listener->Post(ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST());
                    return false;
                }
                in_parse(text.GetText(), text.GetLength());
                return true;
            }

            const EncodingType& GetEncoding() const { return m_encoding; }

        private:
            EncodingType m_encoding;
        };
    }

    /// Text into a C integer; the length is set once the text is readable.
    template <typename T, bool Wide>
    class TextToIntegerFunctor : SqlToCDetail::TextOfSource<Wide>
    {
    public:
        TextToIntegerFunctor(const SqlTypeMetadata& in_source, const SqlCTypeMetadata&, IConversionSettings*)
            : SqlToCDetail::TextOfSource<Wide>(in_source)
        {
        }

        void operator()(const void* in_source, quarn_int32 in_sourceLength, void* io_target,
                        quarn_int32* io_targetLength, IConversionListener* in_listener) const
        {
            this->Parse(in_source, in_sourceLength, in_listener, [&](const char* in_text, quarn_int32 in_length) {
                *io_targetLength = static_cast<quarn_int32>(sizeof(T));
                T value{};
                if (SqlToCDetail::ParseInteger(in_text, in_length, false, &value, in_listener) &&
                    (nullptr != io_target))
                {
                    SqlToCDetail::Store(io_target, value);
                }
            });
        }
    };

    /// Text into C BIT.
    template <bool Wide>
    class TextToBitFunctor : SqlToCDetail::TextOfSource<Wide>
    {
    public:
        TextToBitFunctor(const SqlTypeMetadata& in_source, const SqlCTypeMetadata&, IConversionSettings*)
            : SqlToCDetail::TextOfSource<Wide>(in_source)
        {
        }

        void operator()(const void* in_source, quarn_int32 in_sourceLength, void* io_target,
                        quarn_int32* io_targetLength, IConversionListener* in_listener) const
        {
            *io_targetLength = 1;
            this->Parse(in_source, in_sourceLength, in_listener, [&](const char* in_text, quarn_int32 in_length) {
                ConversionUtilities::ConvertCharToBit(in_text, in_length, io_target, in_listener);
            });
        }
    };

    /// Text into C FLOAT or DOUBLE; the length stays the fixed size the
    /// caller set.
    template <typename T, bool Wide>
    class TextToFloatingFunctor : SqlToCDetail::TextOfSource<Wide>
    {
    public:
        TextToFloatingFunctor(const SqlTypeMetadata& in_source, const SqlCTypeMetadata&, IConversionSettings*)
            : SqlToCDetail::TextOfSource<Wide>(in_source)
        {
        }

        void operator()(const void* in_source, quarn_int32 in_sourceLength, void* io_target,
                        quarn_int32* io_targetLength, IConversionListener* in_listener) const
        {
            this->Parse(in_source, in_sourceLength, in_listener, [&](const char* in_text, quarn_int32 in_length) {
                ConversionUtilities::ConvertCharToDouble(in_text, in_length, io_target, io_targetLength, in_listener,
                                                         std::is_same_v<T, quarn_double64>);
            });
        }
    };

    /// Text into the ODBC numeric structure of the target's precision and scale.
    template <bool Wide>
    class TextToNumericFunctor : SqlToCDetail::TextOfSource<Wide>
    {
    public:
        TextToNumericFunctor(const SqlTypeMetadata& in_source, const SqlCTypeMetadata& in_target,
                             IConversionSettings*)
            : SqlToCDetail::TextOfSource<Wide>(in_source),
              m_scale(in_target.GetScale()),
              m_precision(static_cast<quarn_uint16>(in_target.GetPrecision()))
        {
        }

        void operator()(const void* in_source, quarn_int32 in_sourceLength, void* io_target,
                        quarn_int32* io_targetLength, IConversionListener* in_listener) const
        {
            *io_targetLength = 19;
            this->Parse(in_source, in_sourceLength, in_listener, [&](const char* in_text, quarn_int32 in_length) {
                SqlToCDetail::ConvertTextToNumeric(in_text, in_length, io_target, m_precision, m_scale, in_listener);
            });
        }

    private:
        quarn_int16 m_scale;
        quarn_uint16 m_precision;
    };

    // ---- the pairs ----

    template <int S, int C>
    struct SqlToCFunctor<S, C, std::enable_if_t<SqlToCDetail::IsSqlTextId(S) && SqlToCDetail::IsCIntegerId(C)>>
        : TextToIntegerFunctor<SqlToCDetail::CIntegerType<C>, SqlToCDetail::IsSqlWCharId(S)>
    {
        using TextToIntegerFunctor<SqlToCDetail::CIntegerType<C>,
                                   SqlToCDetail::IsSqlWCharId(S)>::TextToIntegerFunctor;
    };

    template <int S, int C>
    struct SqlToCFunctor<S, C, std::enable_if_t<SqlToCDetail::IsSqlTextId(S) && (TDW_C_BIT == C)>>
        : TextToBitFunctor<SqlToCDetail::IsSqlWCharId(S)>
    {
        using TextToBitFunctor<SqlToCDetail::IsSqlWCharId(S)>::TextToBitFunctor;
    };

    template <int S, int C>
    struct SqlToCFunctor<S, C, std::enable_if_t<SqlToCDetail::IsSqlTextId(S) && (TDW_C_FLOAT == C)>>
        : TextToFloatingFunctor<quarn_double32, SqlToCDetail::IsSqlWCharId(S)>
    {
        using TextToFloatingFunctor<quarn_double32, SqlToCDetail::IsSqlWCharId(S)>::TextToFloatingFunctor;
    };

    template <int S, int C>
    struct SqlToCFunctor<S, C, std::enable_if_t<SqlToCDetail::IsSqlTextId(S) && (TDW_C_DOUBLE == C)>>
        : TextToFloatingFunctor<quarn_double64, SqlToCDetail::IsSqlWCharId(S)>
    {
        using TextToFloatingFunctor<quarn_double64, SqlToCDetail::IsSqlWCharId(S)>::TextToFloatingFunctor;
    };

    template <int S, int C>
    struct SqlToCFunctor<S, C, std::enable_if_t<SqlToCDetail::IsSqlTextId(S) && (TDW_C_NUMERIC == C)>>
        : TextToNumericFunctor<SqlToCDetail::IsSqlWCharId(S)>
    {
        using TextToNumericFunctor<SqlToCDetail::IsSqlWCharId(S)>::TextToNumericFunctor;
    };

}
}
