// The conversion result and its 23 shared instances.
//
// The shared instances are built together on first use (one function-local
// static), so a conversion that reports a common outcome costs a reference,
// not an allocation, and no load-time order matters.
#include "Support/TypedDataWrapper/ConversionResult.h"

#include <utility>

#include "Support/AutoPtr.h"
#include "Support/Exceptions/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/IWarningListener.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/SupportConstants.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/QuarnAssert.h"
#include "TypedDataWrapper/InvalidArgumentParam.h"

namespace Quarn::Support {

namespace ConversionResultDetail {

// The ODBC layer's component, which owns the null-indicator message.
constexpr quarn_int32 ODBC_COMPONENT = 1;
constexpr quarn_int32 DSI_COMPONENT = 2;

struct SharedResults
{
    ConversionResult convLogicError{u"ConvLogicError", false, SUPPORT_ERROR, CONV_LOGIC_ERROR};
    ConversionResult invalidDatetimeFormat{u"InvalidDatetimeFormat", false, SUPPORT_ERROR,
                                           CONV_INVALID_DATETIME_FORMAT};
    ConversionResult invalidDatetimeValue{u"InvalidDatetimeValue", false, SUPPORT_ERROR, CONV_INVALID_DATETIME_VALUE};
    ConversionResult datetimeFieldOverflow{u"DatetimeFieldOverflow", false, SUPPORT_ERROR,
                                           CONV_DATETIME_FIELD_OVERFLOW};
    ConversionResult convInvalidData{u"ConvInvalidData", false, SUPPORT_ERROR, CONV_INVALID_DATA};
    ConversionResult numericOutOfRange[3] = {
        {u"NumericValOutOfRange", false, SUPPORT_ERROR, CONV_NUMERIC_OUT_OF_RANGE, CONV_INFO_ABOVE},
        {u"NumericValOutOfRange", false, SUPPORT_ERROR, CONV_NUMERIC_OUT_OF_RANGE, CONV_INFO_BELOW},
        {u"NumericValOutOfRange", false, SUPPORT_ERROR, CONV_NUMERIC_OUT_OF_RANGE, CONV_INFO_NOT_APPLICABLE}};
    ConversionResult invalidMultiFieldIntervalConversion{u"InvalidMultiFieldIntervalConversion", false, SUPPORT_ERROR,
                                                         CONV_INVALID_MULTI_FIELD_INTERVAL_CONVERSION};
    ConversionResult strRightTrunc{u"StrRightTrunc", false, SUPPORT_ERROR, CONV_STRING_RIGHT_TRUNCATION};
    ConversionResult strRightTruncErr{u"StrRightTruncErr", false, SUPPORT_ERROR, CONV_STRING_RIGHT_TRUNCATION_ERROR};
    ConversionResult fractionalTrunc[3] = {{u"FractionalTrunc", false, SUPPORT_ERROR, CONV_FRACTIONAL_TRUNCATION,
                                            CONV_INFO_NOT_APPLICABLE, CONV_INFO_ABOVE},
                                           {u"FractionalTrunc", false, SUPPORT_ERROR, CONV_FRACTIONAL_TRUNCATION,
                                            CONV_INFO_NOT_APPLICABLE, CONV_INFO_BELOW},
                                           {u"FractionalTrunc", false, SUPPORT_ERROR, CONV_FRACTIONAL_TRUNCATION,
                                            CONV_INFO_NOT_APPLICABLE, CONV_INFO_NOT_APPLICABLE}};
    ConversionResult intervalFieldOverflow[3] = {
        {u"IntervalFieldOverflow", false, SUPPORT_ERROR, CONV_INTERVAL_FIELD_OVERFLOW, CONV_INFO_ABOVE},
        {u"IntervalFieldOverflow", false, SUPPORT_ERROR, CONV_INTERVAL_FIELD_OVERFLOW, CONV_INFO_BELOW},
        {u"IntervalFieldOverflow", false, SUPPORT_ERROR, CONV_INTERVAL_FIELD_OVERFLOW, CONV_INFO_NOT_APPLICABLE}};
    ConversionResult invalidFractionalPrecision{u"InvalidFractionalPrecision", false, SUPPORT_ERROR,
                                                CONV_INTERVAL_FIELD_OVERFLOW};
    ConversionResult invalidLeadingPrecision{u"InvalidLeadingPrecision", false, SUPPORT_ERROR,
                                             CONV_INTERVAL_FIELD_OVERFLOW};
    ConversionResult invalidCharValForCast{u"InvalidCharValForCast", false, SUPPORT_ERROR,
                                           CONV_INVALID_CHAR_VAL_FOR_CAST};
    ConversionResult outOfMemory{u"OutOfMemoryError", false, SUPPORT_ERROR, CONV_OUT_OF_MEMORY};
    ConversionResult nullIndPtrNotSupplied{u"NullIndPtrNotSupplied", true, ODBC_COMPONENT,
                                           CONV_NULL_IND_PTR_NOT_SUPPLIED};
    ConversionResult dsiInvalidMultiFieldIntervalConversion{u"InvalidMultiFieldIntervalConversion", false,
                                                            DSI_COMPONENT,
                                                            CONV_DSI_INVALID_MULTI_FIELD_INTERVAL_CONVERSION};

    const ConversionResult* all[23] = {&convLogicError,
                                       &invalidDatetimeFormat,
                                       &invalidDatetimeValue,
                                       &datetimeFieldOverflow,
                                       &convInvalidData,
                                       &numericOutOfRange[0],
                                       &numericOutOfRange[1],
                                       &numericOutOfRange[2],
                                       &invalidMultiFieldIntervalConversion,
                                       &strRightTrunc,
                                       &strRightTruncErr,
                                       &fractionalTrunc[0],
                                       &fractionalTrunc[1],
                                       &fractionalTrunc[2],
                                       &intervalFieldOverflow[0],
                                       &intervalFieldOverflow[1],
                                       &intervalFieldOverflow[2],
                                       &invalidFractionalPrecision,
                                       &invalidLeadingPrecision,
                                       &invalidCharValForCast,
                                       &outOfMemory,
                                       &nullIndPtrNotSupplied,
                                       &dsiInvalidMultiFieldIntervalConversion};
};

const SharedResults& Shared()
{
    static const SharedResults s_results;
    return s_results;
}

// One of a triple by its info; anything but 0, 1 and 2 is the caller's error.
const ConversionResult& PickByInfo(const ConversionResult (&in_triple)[3], quarn_int32 in_info,
                                   const char16_t* in_argumentName, const char* in_file, int in_line)
{
    if ((in_info < 0) || (in_info > 2))
    {
        TypedDataDetail::ThrowInvalidArgumentParam(in_argumentName, in_file, in_line);
    }
    return in_triple[in_info];
}

} // namespace ConversionResultDetail

using ConversionResultDetail::PickByInfo;
using ConversionResultDetail::Shared;

ConversionResult::ConversionResult(const quarn_wstring& in_messageKey, bool in_isPreformatted,
                                   quarn_int32 in_componentId, ConversionState in_conversionState,
                                   quarn_int32 in_overflowInfo, quarn_int32 in_fractionalTruncationInfo,
                                   const SQLState& in_sqlState)
    : m_messageKey(in_messageKey),
      isPreformatted(in_isPreformatted),
      m_componentId(in_componentId),
      conversionState(in_conversionState),
      m_overflowInfo(in_overflowInfo),
      m_fractionalTruncationInfo(in_fractionalTruncationInfo),
      m_sqlState(in_sqlState)
{
}

ConversionResult::ConversionResult(const ConversionResult& in_other)
    : ConversionResult(in_other, AllowCustomCheck())
{
    if (CONV_CUSTOM_CHECK == conversionState)
    {
        quarn_abort(__func__, __FILE__, __LINE__, "%s",
                    "Slicing a ConversionResult using CONV_CUSTOM_CHECK. Use ConversionResult(const "
                    "ConversionResult&, AllowCustomCheck) instead");
    }
}

ConversionResult::ConversionResult(const ConversionResult& in_other, AllowCustomCheck)
    : m_messageKey(in_other.m_messageKey),
      isPreformatted(in_other.isPreformatted),
      m_componentId(in_other.m_componentId),
      conversionState(in_other.conversionState),
      m_overflowInfo(in_other.m_overflowInfo),
      m_fractionalTruncationInfo(in_other.m_fractionalTruncationInfo),
      m_sqlState(in_other.m_sqlState),
      m_extra(in_other.m_extra)
{
}

ConversionResult::~ConversionResult() = default;

AutoPtr<ConversionResult> ConversionResult::Clone() const
{
    return MakeAutoPtr<ConversionResult>(*this, AllowCustomCheck());
}

// The accessors of the single shared results and their owned copies.
#define QUARN_SHARED_RESULT(name, member)               \
    const ConversionResult& ConversionResult::name() \
    {                                                \
        return Shared().member;                      \
    }
QUARN_SHARED_RESULT(MAKE_DATETIME_FIELD_OVERFLOW, datetimeFieldOverflow)
QUARN_SHARED_RESULT(MAKE_NULL_IND_PTR_NOT_SUPPLIED, nullIndPtrNotSupplied)
QUARN_SHARED_RESULT(MAKE_INVALID_CHAR_VAL_FOR_CAST, invalidCharValForCast)
QUARN_SHARED_RESULT(MAKE_INVALID_DATETIME_FORMAT, invalidDatetimeFormat)
QUARN_SHARED_RESULT(MAKE_INVALID_FRACTIONAL_PRECISION, invalidFractionalPrecision)
QUARN_SHARED_RESULT(MAKE_INVALID_LEADING_PRECISION, invalidLeadingPrecision)
QUARN_SHARED_RESULT(MAKE_INVALID_MULTI_FIELD_INTERVAL_CONVERSION, invalidMultiFieldIntervalConversion)
QUARN_SHARED_RESULT(MAKE_STRING_RIGHT_TRUNCATION, strRightTrunc)
QUARN_SHARED_RESULT(MAKE_STRING_RIGHT_TRUNCATION_ERROR, strRightTruncErr)
QUARN_SHARED_RESULT(CONV_INVALID_DATA_RESULT, convInvalidData)
QUARN_SHARED_RESULT(CONV_INVALID_DATETIME_VALUE_RESULT, invalidDatetimeValue)
QUARN_SHARED_RESULT(CONV_LOGIC_ERROR_RESULT, convLogicError)
QUARN_SHARED_RESULT(OUT_OF_MEMORY_RESULT, outOfMemory)
QUARN_SHARED_RESULT(DSI_INVALID_MULTI_FIELD_INTERVAL_CONVERSION_RESULT, dsiInvalidMultiFieldIntervalConversion)
#undef QUARN_SHARED_RESULT

#define QUARN_SHARED_RESULT_COPY(name)                                   \
    AutoPtr<ConversionResult> ConversionResult::name##_COPY() \
    {                                                                 \
        return name().Clone();                                        \
    }
QUARN_SHARED_RESULT_COPY(MAKE_DATETIME_FIELD_OVERFLOW)
QUARN_SHARED_RESULT_COPY(MAKE_INVALID_CHAR_VAL_FOR_CAST)
QUARN_SHARED_RESULT_COPY(MAKE_INVALID_LEADING_PRECISION)
QUARN_SHARED_RESULT_COPY(MAKE_INVALID_MULTI_FIELD_INTERVAL_CONVERSION)
QUARN_SHARED_RESULT_COPY(MAKE_STRING_RIGHT_TRUNCATION)
#undef QUARN_SHARED_RESULT_COPY

const ConversionResult& ConversionResult::MAKE_FRACTIONAL_TRUNCATION(quarn_int32 in_fractionalTruncationInfo)
{
    return PickByInfo(Shared().fractionalTrunc, in_fractionalTruncationInfo, u"in_fractionalTruncationInfo",
                      __FILE__, __LINE__);
}

const ConversionResult& ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(quarn_int32 in_overflowInfo)
{
    return PickByInfo(Shared().intervalFieldOverflow, in_overflowInfo, u"in_overflowInfo", __FILE__, __LINE__);
}

const ConversionResult& ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(quarn_int32 in_overflowInfo)
{
    return PickByInfo(Shared().numericOutOfRange, in_overflowInfo, u"in_overflowInfo", __FILE__, __LINE__);
}

AutoPtr<ConversionResult> ConversionResult::MAKE_FRACTIONAL_TRUNCATION_COPY(
    quarn_int32 in_fractionalTruncationInfo)
{
    return MAKE_FRACTIONAL_TRUNCATION(in_fractionalTruncationInfo).Clone();
}

AutoPtr<ConversionResult> ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW_COPY(quarn_int32 in_overflowInfo)
{
    return MAKE_INTERVAL_FIELD_OVERFLOW(in_overflowInfo).Clone();
}

AutoPtr<ConversionResult> ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE_COPY(quarn_int32 in_overflowInfo)
{
    return MAKE_NUMERIC_OUT_OF_RANGE(in_overflowInfo).Clone();
}

DiagState ConversionResult::MapConversionStateToDiagState(ConversionState in_state, bool& out_isError)
{
    out_isError = true;
    switch (in_state)
    {
        case CONV_LOGIC_ERROR:
        case CONV_INVALID_DATA:
            return DIAG_GENERAL_ERROR;
        case CONV_INVALID_DATETIME_FORMAT:
        case CONV_INVALID_DATETIME_VALUE:
            return DIAG_INVALID_DATETIME_FORMAT;
        case CONV_DATETIME_FIELD_OVERFLOW:
            return DIAG_DATETIME_FIELD_OVERFLOW;
        case CONV_INVALID_MULTI_FIELD_INTERVAL_CONVERSION:
            return DIAG_RESTRICTED_DATA_TYPE_ATTR_VIOLATION;
        case CONV_STRING_RIGHT_TRUNCATION:
            out_isError = false;
            return DIAG_STR_RIGHT_TRUNC_WARNING;
        case CONV_STRING_RIGHT_TRUNCATION_ERROR:
            return DIAG_STR_RIGHT_TRUNC_ERR;
        case CONV_FRACTIONAL_TRUNCATION:
            out_isError = false;
            return DIAG_FRACTIONAL_TRUNC;
        case CONV_INTERVAL_FIELD_OVERFLOW:
            return DIAG_INTERVAL_FIELD_OVERFLOW;
        case CONV_INVALID_CHAR_VAL_FOR_CAST:
            return DIAG_INVALID_CHAR_VAL_FOR_CAST;
        case CONV_OUT_OF_MEMORY:
            return DIAG_MEM_MGMT_ERR;
        case CONV_NULL_IND_PTR_NOT_SUPPLIED:
            return DIAG_INDICATOR_VAR_REQD;
        case CONV_NUMERIC_OUT_OF_RANGE:
        case CONV_DSI_INVALID_MULTI_FIELD_INTERVAL_CONVERSION:
        case CONV_CUSTOM_STATE:
            QUARN_THROW(SupportException(SupportError(QU_ERR_DATA_CONV_ALG_ERROR)));
        case CONV_CUSTOM_CHECK:
            break;
    }
    quarn_abort(__func__, __FILE__, __LINE__, "%s", "Should never get here.");
}

bool ConversionResult::CheckCustom(IWarningListener*, quarn_uint16, quarn_signed_native, bool) const
{
    quarn_abort(__func__, __FILE__, __LINE__, "%s",
                "CONV_CUSTOM_CHECK set on a ConversionResult instance which did not override this method.");
}

bool ConversionResult::Check(IWarningListener* in_listener, quarn_uint16 in_column, quarn_signed_native in_row,
                             bool in_throwOnError) const
{
    if (CONV_CUSTOM_CHECK == conversionState)
    {
        return CheckCustom(in_listener, in_column, in_row, in_throwOnError);
    }
    PostedDiagnostic record;
    record.m_componentId = isPreformatted ? -1 : m_componentId;
    record.m_messageKey = m_messageKey;
    record.m_isPreformatted = isPreformatted;
    record.m_rowNumber = in_row;
    record.m_columnNumber = in_column;
    record.m_isError = true;

    if ((CONV_NUMERIC_OUT_OF_RANGE == conversionState) ||
        ((CONV_CUSTOM_STATE == conversionState) && (m_messageKey == Constants::NumericValOutOfRangeKey())))
    {
        QUARN_ASSERT(!this->isPreformatted);
        record.m_parameters = {
            (0 == in_column) ? Constants::UnknownWord() : NumberConverter::ConvertUInt32ToWString(in_column),
            (0 == in_row) ? Constants::UnknownWord() : NumberConverter::ConvertInt64ToWString(in_row)};
        if (CONV_NUMERIC_OUT_OF_RANGE == conversionState)
        {
            if (in_throwOnError)
            {
                QUARN_THROW(ErrorException(DIAG_NUMERIC_VAL_OUT_OF_RANGE, m_componentId, m_messageKey,
                                           record.m_parameters, in_row, in_column));
            }
            record.m_diagState = DIAG_NUMERIC_VAL_OUT_OF_RANGE;
        }
        else
        {
            if (in_throwOnError)
            {
                QUARN_THROW(
                    ErrorException(m_sqlState, m_componentId, m_messageKey, record.m_parameters, in_row, in_column));
            }
            record.m_sqlState = m_sqlState;
        }
        in_listener->Post(record);
        return true;
    }

    if (CONV_CUSTOM_STATE == conversionState)
    {
        if (in_throwOnError)
        {
            if (isPreformatted)
            {
                QUARN_THROW(ErrorException(PreformattedMessageTag(), m_sqlState, 0, m_messageKey, in_row, in_column));
            }
            QUARN_THROW(ErrorException(m_sqlState, m_componentId, m_messageKey, in_row, in_column));
        }
        record.m_sqlState = m_sqlState;
        in_listener->Post(record);
        return true;
    }

    bool isError = true;
    const DiagState diagState = MapConversionStateToDiagState(conversionState, isError);
    record.m_diagState = diagState;
    record.m_isError = isError;
    if (isError && in_throwOnError)
    {
        if (isPreformatted)
        {
            QUARN_THROW(ErrorException(PreformattedMessageTag(), diagState, 0, m_messageKey, in_row, in_column));
        }
        QUARN_THROW(ErrorException(diagState, m_componentId, m_messageKey, in_row, in_column));
    }
    in_listener->Post(record);
    return isError;
}

const ConversionResult* const* ConversionResult::GetSharedResults(quarn_size_t& out_count)
{
    out_count = sizeof(Shared().all) / sizeof(Shared().all[0]);
    return Shared().all;
}

} // namespace Quarn::Support
