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
