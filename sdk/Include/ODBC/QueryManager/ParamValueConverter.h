// ParamValueConverter: turns one application parameter value, as the
// parameter's application record describes it, into the SQL value the data
// store reads.  The octet length and the indicator decide whether the value
// is null, the parameter's default or supplied at execution time; otherwise
// the value's effective C type and byte length are worked out, the SQL
// value is sized and a converter cached per parameter does the work.
// Warnings and errors carry the parameter set as row and the parameter as
// column.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <vector>

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/TypedDataWrapper/ISqlConverters.h"

namespace Quarn
{
namespace Support
{
    class IWarningListener;
    class SqlCData;
    class SqlConverterFactory;
    class SqlData;
}

namespace ODBC
{
    /// Whether application text is well formed in its encoding, fed in
    /// pieces: UTF-8 without overlong forms, surrogates or code points past
    /// U+10FFFF, UTF-16 without unpaired surrogates, UTF-32 without either.
    /// Text in another encoding is taken as it comes.
    class WellFormedText
    {
    public:
        explicit WellFormedText(Support::EncodingType in_encoding = Support::ENC_US_ASCII);

        /// Starts over, for a value in the encoding.
        void Reset(Support::EncodingType in_encoding);
        /// False from the first byte that cannot belong to a character.
        bool Feed(const void* in_data, quarn_uint64 in_length);
        /// False when the text so far ends inside a character.
        bool Finish() const;
        /// The byte offset of the character found wrong.
        quarn_uint64 GetFaultOffset() const { return m_characterStart; }
        Support::EncodingType GetEncoding() const { return m_encoding; }

    private:
        bool FeedUnit(quarn_uint32 in_unit);

        Support::EncodingType m_encoding;
        quarn_uint64 m_offset = 0;
        quarn_uint64 m_characterStart = 0;
        // UTF-8: the continuation bytes still wanted, the code point so far
        // and the least one its length may encode.
        quarn_uint32 m_trailing = 0;
        quarn_uint32 m_point = 0;
        quarn_uint32 m_least = 0;
        // UTF-16 and UTF-32: the bytes of a unit cut by the end of a piece,
        // and a high surrogate waiting for its low one.
        quarn_uint8 m_unit[4] = {0, 0, 0, 0};
        quarn_uint32 m_unitBytes = 0;
        bool m_highSurrogate = false;
        bool m_faulty = false;
    };

    class ParamValueConverter
    {
    public:
        /// in_listener: the statement's diagnostics, which also receive the warnings.
        ParamValueConverter(Support::IWarningListener* in_listener, Support::SqlConverterFactory* in_factory);
        ~ParamValueConverter();

        ParamValueConverter(ParamValueConverter&& in_other) noexcept;
        ParamValueConverter& operator=(ParamValueConverter&& in_other) noexcept;

        /// True when io_target now holds the value (converted, null, or the
        /// default, which sets io_isDefault); false for a value supplied at
        /// execution time (nothing converted).  in_octetLength and
        /// in_indicator are the current row's, each may be null.
        bool Convert(const SQLLEN* in_octetLength, const SQLLEN* in_indicator, Support::SqlCData& io_cValue,
                     quarn_uint32 in_set, quarn_uint16 in_parameter, Support::SqlData& io_target, bool& io_isDefault);

        /// -3 for a null-terminated value; HY090 for another negative length.
        static quarn_int32 GetLengthOfSourceData(const SQLLEN* in_octetLength, quarn_uint32 in_set,
                                                 quarn_uint16 in_parameter);

        [[noreturn]] static void ThrowInvalidUseOfNullPointerException(quarn_uint32 in_set, quarn_uint16 in_parameter);
        /// 22001 for a character or binary value longer than the column size
        /// the parameter is bound with, naming the parameter and that size.
        [[noreturn]] static void ThrowValueTooLong(quarn_uint32 in_set, quarn_uint16 in_parameter,
                                                   quarn_uint64 in_columnSize);
        /// 22003 for a NUMERIC or DECIMAL value the engine cannot hold
        /// exactly (past its digits, or no number: NaN, an infinity), naming
        /// the parameter and the engine's limit: the bound precision and
        /// scale limit nothing.
        [[noreturn]] static void ThrowValueNotHeld(quarn_uint32 in_set, quarn_uint16 in_parameter);
        /// 22018 for character data that is not well formed in its encoding,
        /// naming the parameter, the encoding and where it goes wrong:
        /// Cassandra keeps text only as well-formed UTF-8.
        [[noreturn]] static void ThrowTextNotWellFormed(quarn_uint32 in_set, quarn_uint16 in_parameter,
                                                        const WellFormedText& in_check);

        /// The capacity the SQL value is given for a source of in_length bytes
        /// (character and binary SQL types only; others keep their size).
        static void AllocateTargetBuffer(const Support::SqlCData& in_cValue, quarn_int16 in_effectiveCType,
                                         Support::SqlData& io_target, quarn_uint32 in_length);

        /// Deletes the cached converters; the number of slots stays.
        void ResetCache();

        /// Whether an octet length marks a value supplied at execution time.
        static bool IsDataAtExecution(SQLLEN in_octetLength)
        {
            return (SQL_DATA_AT_EXEC == in_octetLength) || (in_octetLength <= SQL_LEN_DATA_AT_EXEC_OFFSET);
        }

    private:
        /// The byte length of the source and its effective C type.
        quarn_int32 GetSourceTypeAndLength(const SQLLEN* in_octetLength, Support::SqlCData& io_cValue,
                                           quarn_uint32 in_set, quarn_uint16 in_parameter, Support::SqlData& in_target,
                                           quarn_int16& out_effectiveCType);

        std::vector<Support::AutoPtr<Support::ICToSqlConverter>> m_converters;
        Support::IWarningListener* m_listener;
        Support::SqlConverterFactory* m_factory;
    };
}
}
