// Conversions between the fixed-width integer types and decimal text, narrow
// and wide.  The one place where the driver turns integers into text and text
// into integers; failures are NumberConversion* exceptions whose message keys
// reach the application as diagnostics.  Text is plain ASCII and never
// depends on the process locale.
#pragma once

#include <string>

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn::Support {

class NumberConverter
{
public:
    NumberConverter() = delete;

    // Integer to wide text; cannot fail.
    static quarn_wstring ConvertToWString(quarn_int8 in_value);
    static quarn_wstring ConvertToWString(quarn_int16 in_value);
    static quarn_wstring ConvertToWString(quarn_int32 in_value);
    static quarn_wstring ConvertInt16ToWString(quarn_int16 in_value);
    static quarn_wstring ConvertUInt16ToWString(quarn_uint16 in_value);
    static quarn_wstring ConvertInt32ToWString(quarn_int32 in_value);
    static quarn_wstring ConvertUInt32ToWString(quarn_uint32 in_value);
    static quarn_wstring ConvertInt64ToWString(quarn_int64 in_value);
    static quarn_wstring ConvertUInt64ToWString(quarn_uint64 in_value);
    static quarn_wstring ConvertIntNativeToWString(quarn_signed_native in_value);
    static quarn_wstring ConvertUIntNativeToWString(quarn_unsigned_native in_value);

    // Integer to narrow text; cannot fail.
    static std::string ConvertInt8ToString(quarn_int8 in_value);
    static std::string ConvertInt16ToString(quarn_int16 in_value);
    static std::string ConvertInt32ToString(quarn_int32 in_value);
    static std::string ConvertInt64ToString(quarn_int64 in_value);
    static std::string ConvertUInt8ToString(quarn_uint8 in_value);
    static std::string ConvertUInt16ToString(quarn_uint16 in_value);
    static std::string ConvertUInt32ToString(quarn_uint32 in_value);
    static std::string ConvertUInt64ToString(quarn_uint64 in_value);

    // The text right-aligned at the end of the caller's buffer; returns its
    // first character.  With in_nullTerminate the last byte becomes NUL.
    // Bytes before the text are not touched.
    static char* ConvertToString(quarn_int16 in_value, quarn_size_t in_bufferLength, char* io_buffer,
                                 bool in_nullTerminate);
    static char* ConvertToString(quarn_uint16 in_value, quarn_size_t in_bufferLength, char* io_buffer,
                                 bool in_nullTerminate);
    static char* ConvertToString(quarn_int32 in_value, quarn_size_t in_bufferLength, char* io_buffer,
                                 bool in_nullTerminate);
    static char* ConvertToString(quarn_uint32 in_value, quarn_size_t in_bufferLength, char* io_buffer,
                                 bool in_nullTerminate);
    static char* ConvertUInt32ToString(quarn_uint32 in_value, quarn_size_t in_bufferLength, char* io_buffer);

    // Decimal digits of the absolute value (1 for zero, no place for a sign).
    static quarn_uint8 GetNumberOfDigits(quarn_int8 in_value);
    static quarn_uint8 GetNumberOfDigits(quarn_uint8 in_value);
    static quarn_uint8 GetNumberOfDigits(quarn_int16 in_value);
    static quarn_uint8 GetNumberOfDigits(quarn_uint16 in_value);
    static quarn_uint8 GetNumberOfDigits(quarn_int32 in_value);
    static quarn_uint8 GetNumberOfDigits(quarn_uint32 in_value);
    static quarn_uint8 GetNumberOfDigits(quarn_int64 in_value);
    static quarn_uint8 GetNumberOfDigits(quarn_uint64 in_value);

    // Text to integer.  Strict rejects any character that is not part of the
    // number; lenient stops quietly at the first one.  Out of range is an
    // error in both modes.
    static quarn_int8 ConvertStringToInt8(const std::string& in_strValue, bool in_isStrict = true);
    static quarn_int16 ConvertStringToInt16(const std::string& in_strValue, bool in_isStrict = true);
    static quarn_int32 ConvertStringToInt32(const std::string& in_strValue, bool in_isStrict = true);
    static quarn_int64 ConvertStringToInt64(const std::string& in_strValue, bool in_isStrict = true);
    static quarn_uint16 ConvertStringToUInt16(const std::string& in_strValue, bool in_isStrict = true);
    static quarn_uint32 ConvertStringToUInt32(const std::string& in_strValue, bool in_isStrict = true);

    static quarn_int32 ConvertStringToInt32(const char* in_strValue, bool in_isStrict = true);
    static quarn_uint16 ConvertStringToUInt16(const char* in_strValue, bool in_isStrict = true);

    static quarn_int16 ConvertStringToInt16(const char* in_strValue, quarn_size_t in_length, bool in_isStrict = true);
    static quarn_int32 ConvertStringToInt32(const char* in_strValue, quarn_size_t in_length, bool in_isStrict = true);
    static quarn_uint32 ConvertStringToUInt32(const char* in_strValue, quarn_size_t in_length,
                                              bool in_isStrict = true);

    static quarn_int8 ConvertWStringToInt8(const quarn_wstring& in_strValue, bool in_isStrict = true);
    static quarn_uint8 ConvertWStringToUInt8(const quarn_wstring& in_strValue, bool in_isStrict = true);
    static quarn_int16 ConvertWStringToInt16(const quarn_wstring& in_strValue, bool in_isStrict = true);
    static quarn_uint16 ConvertWStringToUInt16(const quarn_wstring& in_strValue, bool in_isStrict = true);
    static quarn_int32 ConvertWStringToInt32(const quarn_wstring& in_strValue, bool in_isStrict = true);
    static quarn_uint32 ConvertWStringToUInt32(const quarn_wstring& in_strValue, bool in_isStrict = true);
    static quarn_int64 ConvertWStringToInt64(const quarn_wstring& in_strValue, bool in_isStrict = true);
    static quarn_uint64 ConvertWStringToUInt64(const quarn_wstring& in_strValue, bool in_isStrict = true);

    // Text to floating point (T is double or float).  The special words
    // "INFINITY", "-INFINITY" and "NaN" and their prefixes are accepted in any
    // letter case; a value out of range is never an error (infinity or zero).
    // With in_throwOnError a text that is not a number raises
    // NumberConversionInvalidDataException "StrToNumConvFailed"; without it
    // the answer is 0 and *out_failed (when given) is set.
    template <typename T>
    static T ConvertStringToFloatingPoint(const char* in_source, quarn_size_t in_length, bool in_throwOnError,
                                          bool* out_failed = nullptr);
    static quarn_double64 ConvertWStringToDouble(const quarn_wstring& in_source, bool in_throwOnError = true);
    static quarn_double32 ConvertWStringToFloat(const quarn_wstring& in_source, bool in_throwOnError = true);

    // Floating point to text: WriteFloatingPointText's text, the fewest
    // significant digits that read back as the value.
    static std::string ConvertFloatToString(quarn_double32 in_value);
    static std::string ConvertDoubleToString(quarn_double64 in_value);
};

// The failure half of the range-checked numeric casts: traces the failure and
// throws ErrorException "NumberCastError" with seven parameters (value,
// source type, destination type, failed check, function, line, file).
[[noreturn]] void ThrowNumericCastError(const char* in_functionName, quarn_int32 in_line, const char* in_sourceValue,
                                        const char* in_sourceType, const char* in_destinationType,
                                        const char* in_fileName, const char* in_failedCheck);

} // namespace Quarn::Support
