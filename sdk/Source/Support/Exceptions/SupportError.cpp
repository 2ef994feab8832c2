// The Support component's error table: state and message key of each type.
#include "Support/Exceptions/SupportError.h"

#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace Support
{
namespace support_error_detail
{
    // A constant table gives each SupportErrorType the diagnostic state and message key it is
    // reported with, and a SupportError fills itself from it when constructed. The numeric value
    // of the type is the row index, so the enum and the table have to change together and in the
    // same order. Control runs from the constructor, which sets starting values, to Init, which
    // checks the range, picks the row, checks that the row belongs to the type and then takes over
    // state and key. The table is const, so lookups share it without a lock.
    struct SupportErrorRecord
    {
        // Repeats the row's own index as a type. The lookup does not need it to find the row; it
        // is there so that Init can notice a row that has slipped. If a row were inserted without
        // a matching enumerator, the types after it would land on the row of their predecessor,
        // and this field would differ from the type asked for.
        SupportErrorType m_errType;
        // Several types may share one state, so a state cannot be turned back into a type. State
        // 33, for example, covers the rows from QU_ERR_INVALID_DATETIME_FORMAT to
        // QU_ERR_INVALID_SINGLE_FIELD_INTERVAL_VALUE, which differ only in their keys. Most rows
        // cast a plain number to DiagState, so the compiler will not notice here if the
        // enumerators of DiagState are renumbered; the numbers have to be kept in step by hand.
        DiagState m_diagState;
        // Points at a string literal, which lives as long as the program, so nobody frees it and a
        // pointer taken from a row stays valid. It is the key of a message, not the text shown to
        // a user; a changed spelling here has to be matched wherever the key is looked up.
        const char16_t* m_msgKey;
    };

    // In type order: Init checks that each row sits at its own position.
    const SupportErrorRecord s_supportErrors[QU_ERR_MAX + 1] = {
            { QU_ERR_STR_RIGHT_TRUNC, static_cast<DiagState>(4), u"StrRightTrunc" },
            { QU_ERR_FRACTIONAL_TRUNC, static_cast<DiagState>(12), u"FractionalTrunc" },
            { QU_ERR_RESTRICTED_DATA_TYPE_ATTR_VIOLATION, static_cast<DiagState>(18), u"RestrictedDataTypeAttrViolation" },
            { QU_ERR_INVALID_MULTI_FIELD_INTERVAL_CONV, static_cast<DiagState>(18), u"InvalidMultiFieldIntervalConversion" },
            { QU_ERR_STR_RIGHT_TRUNC_ERR, static_cast<DiagState>(30), u"StrRightTruncErr" },
            { QU_ERR_NUMERIC_VAL_OUT_OF_RANGE, static_cast<DiagState>(32), u"NumericValOutOfRange" },
            { QU_ERR_INVALID_DATETIME_FORMAT, static_cast<DiagState>(33), u"InvalidDatetimeFormat" },
            { QU_ERR_INVALID_DATE_FORMAT, static_cast<DiagState>(33), u"InvalidDateFormat" },
            { QU_ERR_INVALID_TIME_FORMAT, static_cast<DiagState>(33), u"InvalidTimeFormat" },
            { QU_ERR_INVALID_TIMESTAMP_FORMAT, static_cast<DiagState>(33), u"InvalidTimestampFormat" },
            { QU_ERR_INVALID_DATETIME_VALUE, static_cast<DiagState>(33), u"InvalidDatetimeValue" },
            { QU_ERR_INVALID_DATE_VALUE, static_cast<DiagState>(33), u"InvalidDateValue" },
            { QU_ERR_INVALID_TIME_VALUE, static_cast<DiagState>(33), u"InvalidTimeValue" },
            { QU_ERR_INVALID_TIMESTAMP_VALUE, static_cast<DiagState>(33), u"InvalidTimestampValue" },
            { QU_ERR_INVALID_YEARMONTH_INTERVAL_VALUE, static_cast<DiagState>(33), u"InvalidYearMonthIntervalValue" },
            { QU_ERR_INVALID_DAYHOUR_INTERVAL_VALUE, static_cast<DiagState>(33), u"InvalidDayHourIntervalValue" },
            { QU_ERR_INVALID_DAYMINUTE_INTERVAL_VALUE, static_cast<DiagState>(33), u"InvalidDayMinuteIntervalValue" },
            { QU_ERR_INVALID_DAYSECOND_INTERVAL_VALUE, static_cast<DiagState>(33), u"InvalidDaySecondIntervalValue" },
            { QU_ERR_INVALID_HOURMINUTE_INTERVAL_VALUE, static_cast<DiagState>(33), u"InvalidHourMinuteIntervalValue" },
            { QU_ERR_INVALID_HOURSECOND_INTERVAL_VALUE, static_cast<DiagState>(33), u"InvalidHourSecondIntervalValue" },
            { QU_ERR_INVALID_MINUTESECOND_INTERVAL_VALUE, static_cast<DiagState>(33), u"InvalidMinuteSecondIntervalValue" },
            { QU_ERR_INVALID_SECOND_INTERVAL_VALUE, static_cast<DiagState>(33), u"InvalidSecondIntervalValue" },
            { QU_ERR_INVALID_SINGLE_FIELD_INTERVAL_VALUE, static_cast<DiagState>(33), u"InvalidSingleFieldIntervalValue" },
            { QU_ERR_INTERVAL_ARITH_OVERFLOW, static_cast<DiagState>(34), u"IntervalArithOverflow" },
            { QU_ERR_DATETIME_FIELD_OVERFLOW, static_cast<DiagState>(34), u"DatetimeFieldOverflow" },
            { QU_ERR_INTERVAL_FIELD_OVERFLOW, static_cast<DiagState>(36), u"IntervalFieldOverflow" },
            { QU_ERR_LEADING_PRECISION_EXCEEDED, static_cast<DiagState>(36), u"LeadingPrecisionExceeded" },
            { QU_ERR_FRACTIONAL_PRECISION_EXCEEDED, static_cast<DiagState>(36), u"FractionalPrecisionExceeded" },
            { QU_ERR_INVALID_CHAR_VAL_FOR_CAST, static_cast<DiagState>(37), u"InvalidCharValForCast" },
            { QU_ERR_INVALID_GUID_VALUE, static_cast<DiagState>(37), u"InvalidGuidValue" },
            { QU_ERR_CONV_INVALID_DATA, static_cast<DiagState>(63), u"ConvInvalidData" },
            { QU_ERR_CONV_LOGIC_ERROR, static_cast<DiagState>(63), u"ConvLogicError" },
            { QU_ERR_INVALID_ARG, static_cast<DiagState>(63), u"InvalidArgument" },
            { QU_ERR_INVALID_ARG_PARAM, static_cast<DiagState>(63), u"InvalidArgumentParam" },
            { QU_ERR_INVALID_OPR, static_cast<DiagState>(63), u"InvalidOperation" },
            { QU_ERR_DATA_CONV_ALG_ERROR, static_cast<DiagState>(63), u"DataConvAlgorithmError" },
            { QU_ERR_DATA_CONV_NOT_SUPPORTED, static_cast<DiagState>(63), u"DataConvNotSupported" },
            // A value that has no conversion to the type asked for (an integer
            // compared with or written to a date, say) is the fault CAST
            // reports for the same pair: a restricted data type attribute
            // violation, not a general error.
            { QU_ERR_DATA_CONV_ALG_NOT_SUPPORTED, DIAG_RESTRICTED_DATA_TYPE_ATTR_VIOLATION, u"DataConvAlgorithmNotSupported" },
            { QU_ERR_SEMAPHORE_MAX_VALUE, static_cast<DiagState>(63), u"ErrSemaphoreMaxValue" },
            { QU_ERR_SEMAPHORE_INIT, static_cast<DiagState>(63), u"ErrSemaphoreInit" },
            { QU_ERR_TDW_C_TYPE_NOT_FOUND, static_cast<DiagState>(63), u"TDWTypeNotFoundForCType" },
            { QU_ERR_TDW_NUMERIC_ARITHMETIC, static_cast<DiagState>(63), u"TDWNumericArithmeticError" },
            { QU_ERR_TDW_NUMERIC_OPERATION_ON_INVALID, static_cast<DiagState>(63), u"TDWNumericOperationOnInvalid" },
            { QU_ERR_TDW_NUMERIC_STRING, static_cast<DiagState>(37), u"TDWNumericStringError" },
            { QU_ERR_TDW_NUMERIC_VALUE, static_cast<DiagState>(63), u"TDWNumericValueError" },
            { QU_ERR_TDW_NUMERIC_RANGE, static_cast<DiagState>(63), u"TDWNumericOutOfRangeError" },
            { QU_ERR_TDW_SQL_TYPE_NOT_FOUND, static_cast<DiagState>(63), u"TDWTypeNotFoundForSqlType" },
            { QU_ERR_UNEXPECTED_BUFFER_END, static_cast<DiagState>(63), u"UnexpectedBufferEnd" },
            { QU_ERR_BUFFER_DESCRIPTOR_LOOP, static_cast<DiagState>(63), u"DetectedBufferDescriptorLoop" },
            { QU_ERR_CANNOT_GENERATE_HANDLE, static_cast<DiagState>(63), u"CannotGenerateHandle" },
            { QU_ERR_WARNING_LISTENER_NOT_VALID, static_cast<DiagState>(63), u"WarningListenerNotValid" },
            { QU_ERR_PREC_LESS_THAN_ZERO, static_cast<DiagState>(63), u"PrecLessThanZero" },
            { QU_ERR_PREC_EXCEEDED, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, u"MaxPrecisionExceeded" },
            { QU_ERR_SCALE_LESS_THAN_ZERO, static_cast<DiagState>(63), u"ScaleLessThanZero" },
            { QU_ERR_HANDLE_INSERTION_FAILED, static_cast<DiagState>(63), u"HandleInsertionFailed" },
            { QU_ERR_INVALID_SQL_TDW_TYPE, static_cast<DiagState>(63), u"SQLTDWTypeNotSupported" },
            { QU_ERR_INVALID_SQL_TYPE, static_cast<DiagState>(63), u"SQLTypeNotSupported" },
            { QU_ERR_INVALID_PARAM_SQL_TYPE, static_cast<DiagState>(66), u"InvalidParamSqlDataType" },
            { QU_ERR_OUT_OF_MEMORY, static_cast<DiagState>(73), u"OutOfMemoryError" },
            { QU_ERR_OUT_OF_MEM_TO_SERIALIZE, static_cast<DiagState>(73), u"OutOfMemToSerialize" },
            { QU_ERR_IS_AUTH_FAILED, static_cast<DiagState>(63), u"IntegratedSecurityAuthFailed" },
            { QU_ERR_IS_ACQUIRE_CRED_FAILED, static_cast<DiagState>(63), u"FailedToAcquireCredentials" },
            { QU_ERR_GSSAPI_LOAD_FAILED, static_cast<DiagState>(63), u"GSSAPILoadFailed" },
            { QU_ERR_IS_IMPERSONATION_FAILED, static_cast<DiagState>(63), u"ThreadImpersonationFailed" },
            { QU_ERR_FAILED_GET_USERNAME, static_cast<DiagState>(63), u"FailedToGetUsername" },
            { QU_ERR_SEC_CONTEXT_IN_PROGRESS, static_cast<DiagState>(63), u"SecurityContextInProgress" },
            { QU_ERR_NO_SECURITY_API, static_cast<DiagState>(63), u"NoSecurityAPI" },
            { QU_ERR_INVALID_NUMERIC, static_cast<DiagState>(63), u"InvalidNumeric" },
            { QU_ERR_LIB_LOAD, static_cast<DiagState>(63), u"LibLoadErr" },
            { QU_ERR_LIBS_LOAD, static_cast<DiagState>(63), u"LibsLoadErr" },
            { QU_ERR_LIB_FCT_LOAD, static_cast<DiagState>(63), u"LibFunctLoadErr" },
            { QU_ERR_SWAP_ENCRYPT, static_cast<DiagState>(63), u"SwapFileEncryptErr" },
            { QU_ERR_SWAP_LIMIT, static_cast<DiagState>(63), u"SwapLimitErr" },
            { QU_ERR_SWAP_WRITE, static_cast<DiagState>(63), u"SwapWriteError" },
            { QU_ERR_PARSE_CONN_STR, static_cast<DiagState>(63), u"InvalidConnStr" },
            { QU_ERR_CHECK_VALIDITY_FAILED, static_cast<DiagState>(63), u"CheckValidityFailed" },
            { QU_ERR_ICU, static_cast<DiagState>(63), u"ICUError" },
            { QU_ERR_LOAD_FCT_MAIN_PROC, static_cast<DiagState>(63), u"MainProcFunctLoadErr" },
            { QU_ERR_PROCESS_HANDLE, static_cast<DiagState>(63), u"ProcessHandleError" },
    };
}

    // Row and column start at -1, a value no real position has, because the table knows only the
    // type and Init leaves both alone. SupportException later reads them through GetRowNum and
    // GetColumnNum, so an error built only from its type carries -1 for both.
    SupportError::SupportError(SupportErrorType in_errType) :
        m_diagState(DIAG_INVALID),
        m_rowNum(-1),
        m_columnNum(-1)
    {
        // Replaces the DIAG_INVALID set above and gives m_msgKey its first real value, so the
        // object is complete only once this call has returned.
        Init(in_errType);
    }

    // Turns the type into state and key by direct indexing, with no search. A type of value 1
    // reads the second row, QU_ERR_FRACTIONAL_TRUNC, and ends with state 12 and the key
    // FractionalTrunc. A new type therefore needs its enumerator and its row at the same position,
    // and QU_ERR_MAX has to cover it because it also sets the size of the table.
    void SupportError::Init(SupportErrorType in_errType)
    {
        // Both bounds are checked before the table is touched, since an index outside them would
        // read memory that is not part of the array.
        QUARN_ASSERT(in_errType >= QU_ERR_MIN);
        // QU_ERR_MAX is itself a valid type, which is why the test includes it and the table has
        // QU_ERR_MAX + 1 rows.
        QUARN_ASSERT(in_errType <= QU_ERR_MAX);
        // Bound by reference, so the row is read in place and not copied.
        const support_error_detail::SupportErrorRecord& rec = support_error_detail::s_supportErrors[in_errType];
        // Catches a table out of step with the enum. Rows in excess of the array size fail to
        // compile, but missing rows are filled with zeros and swapped rows compile as well; in
        // both cases the type stored in the row generally no longer equals the index used to reach
        // it.
        QUARN_ASSERT(rec.m_errType == in_errType);
        // Taken over only after the row has proved to be the right one, so a slipped table does
        // not quietly report the state of a neighbouring error.
        m_diagState = rec.m_diagState;
        m_msgKey = rec.m_msgKey;
        // DIAG_INVALID is the constructor's mark for a state not yet set, so no row may use it as
        // its real state.
        QUARN_ASSERT(DIAG_INVALID != m_diagState);
    }
}
}
