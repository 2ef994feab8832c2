// ConversionResult: the outcome of one value conversion.
//
// Conversions never throw for data problems; they hand back a result (a
// warning such as string right truncation, or an error such as a numeric
// value out of range) and the caller decides what becomes of it.  The common
// outcomes exist once, as shared results built on first use and never
// changed; the MAKE_ accessors return them by reference, and the _COPY forms
// a new copy that the caller owns.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/Exceptions/DiagState.h"
#include "Support/Exceptions/SQLState.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn::Support {

class IWarningListener;

enum ConversionState
{
    CONV_LOGIC_ERROR = 0,
    CONV_INVALID_DATETIME_FORMAT = 1,
    CONV_INVALID_DATETIME_VALUE = 2,
    CONV_DATETIME_FIELD_OVERFLOW = 3,
    CONV_INVALID_DATA = 4,
    CONV_NUMERIC_OUT_OF_RANGE = 5,
    CONV_INVALID_MULTI_FIELD_INTERVAL_CONVERSION = 6,
    CONV_STRING_RIGHT_TRUNCATION = 7,
    CONV_STRING_RIGHT_TRUNCATION_ERROR = 8,
    CONV_FRACTIONAL_TRUNCATION = 9,
    CONV_INTERVAL_FIELD_OVERFLOW = 10,
    CONV_INVALID_CHAR_VAL_FOR_CAST = 11,
    CONV_OUT_OF_MEMORY = 12,
    CONV_NULL_IND_PTR_NOT_SUPPLIED = 13,
    CONV_DSI_INVALID_MULTI_FIELD_INTERVAL_CONVERSION = 14,
    CONV_CUSTOM_STATE = 15,
    CONV_CUSTOM_CHECK = 16
};

// Which side of the target's range a value missed (0 above, 1 below), and
// whether a truncated value ended above (0) or below (1) the exact one; 2
// when not stated.
enum ConversionInfo
{
    CONV_INFO_ABOVE = 0,
    CONV_INFO_BELOW = 1,
    CONV_INFO_NOT_APPLICABLE = 2
};

class ConversionResult
{
public:
    // Selects the copy that keeps a CONV_CUSTOM_CHECK state.
    struct AllowCustomCheck
    {
    };

    ConversionResult(const quarn_wstring& in_messageKey, bool in_isPreformatted, quarn_int32 in_componentId,
                     ConversionState in_conversionState, quarn_int32 in_overflowInfo = CONV_INFO_NOT_APPLICABLE,
                     quarn_int32 in_fractionalTruncationInfo = CONV_INFO_NOT_APPLICABLE,
                     const SQLState& in_sqlState = SQLState());

    // A result whose state is CONV_CUSTOM_CHECK carries its own check: copying
    // it here would lose that check, which ends the process; use Clone.
    ConversionResult(const ConversionResult& in_other);
    ConversionResult(const ConversionResult& in_other, AllowCustomCheck);
    ConversionResult& operator=(const ConversionResult&) = delete;

    virtual ~ConversionResult();

    // A new copy, owned by the caller.
    virtual AutoPtr<ConversionResult> Clone() const;

    // Turns the outcome into a warning posted to the listener, or an error
    // thrown as ErrorException (in_throwOnError) or posted.  True when an
    // error was posted instead of thrown, false for a warning.
    bool Check(IWarningListener* in_listener, quarn_uint16 in_column, quarn_signed_native in_row,
               bool in_throwOnError) const;

    // The check of a result whose state is CONV_CUSTOM_CHECK; a class that
    // uses that state overrides it.
    virtual bool CheckCustom(IWarningListener* in_listener, quarn_uint16 in_column, quarn_signed_native in_row,
                             bool in_throwOnError) const;

    // The diagnostic state and whether it is an error, for the states with a
    // fixed mapping; SupportException "DataConvAlgorithmError" for 5, 14 and
    // 15, which have none.
    static DiagState MapConversionStateToDiagState(ConversionState in_state, bool& out_isError);

    const quarn_wstring& GetMessageKey() const { return m_messageKey; }
    bool IsPreformatted() const { return isPreformatted; }
    quarn_int32 GetComponentId() const { return m_componentId; }
    ConversionState GetConversionState() const { return conversionState; }
    quarn_int32 GetOverflowInfo() const { return m_overflowInfo; }
    quarn_int32 GetFractionalTruncationInfo() const { return m_fractionalTruncationInfo; }
    const SQLState& GetSQLState() const { return m_sqlState; }

    // The shared results.  The accessors with an info argument take 0, 1 or
    // 2 and raise InvalidArgumentException "InvalidArgumentParam" otherwise.
    static const ConversionResult& MAKE_DATETIME_FIELD_OVERFLOW();
    static const ConversionResult& MAKE_FRACTIONAL_TRUNCATION(quarn_int32 in_fractionalTruncationInfo);
    static const ConversionResult& MAKE_NULL_IND_PTR_NOT_SUPPLIED();
    static const ConversionResult& MAKE_INTERVAL_FIELD_OVERFLOW(quarn_int32 in_overflowInfo);
    static const ConversionResult& MAKE_INVALID_CHAR_VAL_FOR_CAST();
    static const ConversionResult& MAKE_INVALID_DATETIME_FORMAT();
    static const ConversionResult& MAKE_INVALID_FRACTIONAL_PRECISION();
    static const ConversionResult& MAKE_INVALID_LEADING_PRECISION();
    static const ConversionResult& MAKE_INVALID_MULTI_FIELD_INTERVAL_CONVERSION();
    static const ConversionResult& MAKE_NUMERIC_OUT_OF_RANGE(quarn_int32 in_overflowInfo);
    static const ConversionResult& MAKE_STRING_RIGHT_TRUNCATION();
    static const ConversionResult& MAKE_STRING_RIGHT_TRUNCATION_ERROR();

    static AutoPtr<ConversionResult> MAKE_DATETIME_FIELD_OVERFLOW_COPY();
    static AutoPtr<ConversionResult> MAKE_FRACTIONAL_TRUNCATION_COPY(quarn_int32 in_fractionalTruncationInfo);
    static AutoPtr<ConversionResult> MAKE_INTERVAL_FIELD_OVERFLOW_COPY(quarn_int32 in_overflowInfo);
    static AutoPtr<ConversionResult> MAKE_INVALID_CHAR_VAL_FOR_CAST_COPY();
    static AutoPtr<ConversionResult> MAKE_INVALID_LEADING_PRECISION_COPY();
    static AutoPtr<ConversionResult> MAKE_INVALID_MULTI_FIELD_INTERVAL_CONVERSION_COPY();
    static AutoPtr<ConversionResult> MAKE_NUMERIC_OUT_OF_RANGE_COPY(quarn_int32 in_overflowInfo);
    static AutoPtr<ConversionResult> MAKE_STRING_RIGHT_TRUNCATION_COPY();

    // The results used directly, without an accessor of their own.
    static const ConversionResult& CONV_INVALID_DATA_RESULT();
    static const ConversionResult& CONV_INVALID_DATETIME_VALUE_RESULT();
    static const ConversionResult& CONV_LOGIC_ERROR_RESULT();
    static const ConversionResult& OUT_OF_MEMORY_RESULT();
    static const ConversionResult& DSI_INVALID_MULTI_FIELD_INTERVAL_CONVERSION_RESULT();

    // All 23 shared results, in the order they are built.
    static const ConversionResult* const* GetSharedResults(quarn_size_t& out_count);

protected:
    quarn_wstring m_messageKey;
    bool isPreformatted;
    quarn_int32 m_componentId;
    ConversionState conversionState;
    quarn_int32 m_overflowInfo;
    quarn_int32 m_fractionalTruncationInfo;
    SQLState m_sqlState;
    quarn_int32 m_extra = 0;
};

} // namespace Quarn::Support
