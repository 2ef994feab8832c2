// SupportError: one error of the Support component, made from its type
// through a fixed table of diagnostic states and message keys.
#pragma once

#include "Support/Exceptions/DiagState.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace Support
{
    // Describes one failure as plain data that the exception classes then carry. The enumerators
    // are consecutive numbers from 0 to 78; a SupportError is built from one of them and
    // afterwards offers its diagnostic state, message key, row and column through const getters
    // only. The exception constructors, and the throw macros that build a temporary SupportError,
    // take it by const reference and receive message parameters separately. The enum is unscoped,
    // so its names land directly in Quarn::Support, where those macros look them up.
    enum SupportErrorType : int
    {
        // Shares the value 0 with the first real type, so 0 is an error and not a "none" marker,
        // and a switch cannot have a case for both names.
        QU_ERR_MIN = 0,

        QU_ERR_STR_RIGHT_TRUNC = 0,
        QU_ERR_FRACTIONAL_TRUNC = 1,
        QU_ERR_RESTRICTED_DATA_TYPE_ATTR_VIOLATION = 2,
        QU_ERR_INVALID_MULTI_FIELD_INTERVAL_CONV = 3,
        QU_ERR_STR_RIGHT_TRUNC_ERR = 4,
        QU_ERR_NUMERIC_VAL_OUT_OF_RANGE = 5,
        QU_ERR_INVALID_DATETIME_FORMAT = 6,
        QU_ERR_INVALID_DATE_FORMAT = 7,
        QU_ERR_INVALID_TIME_FORMAT = 8,
        QU_ERR_INVALID_TIMESTAMP_FORMAT = 9,
        QU_ERR_INVALID_DATETIME_VALUE = 10,
        QU_ERR_INVALID_DATE_VALUE = 11,
        QU_ERR_INVALID_TIME_VALUE = 12,
        QU_ERR_INVALID_TIMESTAMP_VALUE = 13,
        QU_ERR_INVALID_YEARMONTH_INTERVAL_VALUE = 14,
        // QUARN_THROW_INVALID_ARGUMENT spells this name out in full, as
        // QUARN_THROW_INVALID_OPERATION does QU_ERR_INVALID_OPR; renaming either breaks the users
        // of its macro.
        QU_ERR_INVALID_DAYHOUR_INTERVAL_VALUE = 15,
        QU_ERR_INVALID_DAYMINUTE_INTERVAL_VALUE = 16,
        QU_ERR_INVALID_DAYSECOND_INTERVAL_VALUE = 17,
        QU_ERR_INVALID_HOURMINUTE_INTERVAL_VALUE = 18,
        QU_ERR_INVALID_HOURSECOND_INTERVAL_VALUE = 19,
        QU_ERR_INVALID_MINUTESECOND_INTERVAL_VALUE = 20,
        QU_ERR_INVALID_SECOND_INTERVAL_VALUE = 21,
        QU_ERR_INVALID_SINGLE_FIELD_INTERVAL_VALUE = 22,
        QU_ERR_INTERVAL_ARITH_OVERFLOW = 23,
        QU_ERR_DATETIME_FIELD_OVERFLOW = 24,
        QU_ERR_INTERVAL_FIELD_OVERFLOW = 25,
        QU_ERR_LEADING_PRECISION_EXCEEDED = 26,
        QU_ERR_FRACTIONAL_PRECISION_EXCEEDED = 27,
        QU_ERR_INVALID_CHAR_VAL_FOR_CAST = 28,
        QU_ERR_INVALID_GUID_VALUE = 29,
        QU_ERR_CONV_INVALID_DATA = 30,
        QU_ERR_CONV_LOGIC_ERROR = 31,
        QU_ERR_INVALID_ARG = 32,
        QU_ERR_INVALID_ARG_PARAM = 33,
        QU_ERR_INVALID_OPR = 34,
        QU_ERR_DATA_CONV_ALG_ERROR = 35,
        QU_ERR_DATA_CONV_NOT_SUPPORTED = 36,
        QU_ERR_DATA_CONV_ALG_NOT_SUPPORTED = 37,
        QU_ERR_SEMAPHORE_MAX_VALUE = 38,
        QU_ERR_SEMAPHORE_INIT = 39,
        QU_ERR_TDW_C_TYPE_NOT_FOUND = 40,
        QU_ERR_TDW_NUMERIC_ARITHMETIC = 41,
        QU_ERR_TDW_NUMERIC_OPERATION_ON_INVALID = 42,
        QU_ERR_TDW_NUMERIC_STRING = 43,
        QU_ERR_TDW_NUMERIC_VALUE = 44,
        QU_ERR_TDW_NUMERIC_RANGE = 45,
        QU_ERR_TDW_SQL_TYPE_NOT_FOUND = 46,
        QU_ERR_UNEXPECTED_BUFFER_END = 47,
        QU_ERR_BUFFER_DESCRIPTOR_LOOP = 48,
        QU_ERR_CANNOT_GENERATE_HANDLE = 49,
        QU_ERR_WARNING_LISTENER_NOT_VALID = 50,
        QU_ERR_PREC_LESS_THAN_ZERO = 51,
        QU_ERR_PREC_EXCEEDED = 52,
        QU_ERR_SCALE_LESS_THAN_ZERO = 53,
        QU_ERR_HANDLE_INSERTION_FAILED = 54,
        QU_ERR_INVALID_SQL_TDW_TYPE = 55,
        QU_ERR_INVALID_SQL_TYPE = 56,
        QU_ERR_INVALID_PARAM_SQL_TYPE = 57,
        QU_ERR_OUT_OF_MEMORY = 58,
        QU_ERR_OUT_OF_MEM_TO_SERIALIZE = 59,
        QU_ERR_IS_AUTH_FAILED = 60,
        QU_ERR_IS_ACQUIRE_CRED_FAILED = 61,
        QU_ERR_GSSAPI_LOAD_FAILED = 62,
        QU_ERR_IS_IMPERSONATION_FAILED = 63,
        QU_ERR_FAILED_GET_USERNAME = 64,
        QU_ERR_SEC_CONTEXT_IN_PROGRESS = 65,
        QU_ERR_NO_SECURITY_API = 66,
        QU_ERR_INVALID_NUMERIC = 67,
        QU_ERR_LIB_LOAD = 68,
        QU_ERR_LIBS_LOAD = 69,
        QU_ERR_LIB_FCT_LOAD = 70,
        QU_ERR_SWAP_ENCRYPT = 71,
        QU_ERR_SWAP_LIMIT = 72,
        QU_ERR_SWAP_WRITE = 73,
        QU_ERR_PARSE_CONN_STR = 74,
        QU_ERR_CHECK_VALIDITY_FAILED = 75,
        QU_ERR_ICU = 76,
        QU_ERR_LOAD_FCT_MAIN_PROC = 77,
        QU_ERR_PROCESS_HANDLE = 78,

        // Inclusive bound: the range holds 78 - 0 + 1 = 79 types. A type appended after the last
        // one needs this alias moved to it.
        QU_ERR_MAX = QU_ERR_PROCESS_HANDLE
    };

    class SupportError
    {
    public:
        /// A type outside the table ends the process.
        explicit SupportError(SupportErrorType in_errType);

        DiagState GetDiagState() const { return m_diagState; }
        quarn_signed_native GetRowNum() const { return m_rowNum; }
        quarn_int32 GetColumnNum() const { return m_columnNum; }
        // The reference points into this object; copy the key if it must outlive a temporary
        // SupportError.
        const quarn_wstring& GetMessageKey() const { return m_msgKey; }

    private:
        void Init(SupportErrorType in_errType);

        DiagState m_diagState;
        // Signed like the row and column of PostedDiagnostic, which start at -1. The constructor
        // accepts only a type, so a caller cannot pass a position in.
        quarn_signed_native m_rowNum;
        quarn_int32 m_columnNum;
        // A key for IMessageSource to look up by locale, not text to show a user.
        quarn_wstring m_msgKey;
    };
}
}
