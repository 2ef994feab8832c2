// The values of passed-down clauses: algebra-tree literals and parameters
// made into typed values, negated and converted, and written as CQL text.
#include "DataEngine/Passdown/COPassdownLiterals.h"

#include "Core/Calendar/COCalendar.h"
#include "Core/DSI/COError.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/ISqlConverters.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <type_traits>
#include <cstring>

namespace Quarn
{
namespace ZizedovirIROZ
{
    namespace
    {
        // in_key names a message, not the text itself. Because the function is declared noreturn,
        // a switch branch may end in this call without returning a value, as the default of
        // GetNumberAsUTF8String does.
        [[noreturn]] void LiteralError(const char16_t* in_key)
        {
            throw Support::ErrorException(Support::DIAG_GENERAL_ERROR, CO_MESSAGE_COMPONENT,
                                          Support::quarn_wstring(in_key));
        }

        // The typed values made in this file come from here, so a value's buffer is laid out for
        // the type it was created with. ValueAs relies on that. The caller owns the result.
        Support::AutoPtr<Support::SqlData> NewValue(Support::SqlTypeMetadata* in_type)
        {
            return Support::SingletonWrapperT<Support::SqlDataFactory>::GetInstance()->CreateNewSqlData(in_type);
        }

        // An unchecked cast of the value's buffer. T must be the type that the metadata calls for,
        // including its signedness and width; a wrong T reads or writes the wrong bytes with no
        // error.
        template <typename T>
        T& ValueAs(Support::SqlData* in_value)
        {
            return *static_cast<T*>(in_value->GetBuffer());
        }

        // The same cast for the text-writing functions, which take their value as const.
        template <typename T>
        const T& ValueAs(const Support::SqlData* in_value)
        {
            return *static_cast<const T*>(in_value->GetBuffer());
        }

        Support::quarn_string Utf8Of(const Support::quarn_wstring& in_text)
        {
            return in_text.GetAsAnsiString(Support::ENC_UTF8);
        }

        // Integer texts: the whole text or the conversion error.
        template <typename T>
        void ParseInteger(const Support::quarn_wstring& in_text, bool in_isUnsigned, Support::SqlData* io_value)
        {
            // T is the signed type in both cases, and the unsigned range is derived from it. With
            // quarn_int8, the text 200 is accepted when unsigned (0 to 255) and refused when
            // signed (-128 to 127).
            if (in_isUnsigned)
            {
                const quarn_uint64 value = Support::NumberConverter::ConvertWStringToUInt64(in_text);
                // The text is parsed at 64 bits and checked before narrowing, because the cast
                // alone would wrap: 300 would be stored in a quarn_uint8 as 44.
                if (value > static_cast<quarn_uint64>(std::numeric_limits<std::make_unsigned_t<T>>::max()))
                {
                    QUARN_THROW_INVALID_ARGUMENT();
                }
                ValueAs<std::make_unsigned_t<T>>(io_value) = static_cast<std::make_unsigned_t<T>>(value);
                return;
            }
            const quarn_int64 value = Support::NumberConverter::ConvertWStringToInt64(in_text);
            // Both ends need a test here, since a signed text can also fall below the minimum, as
            // -129 does for quarn_int8.
            if ((value < static_cast<quarn_int64>(std::numeric_limits<T>::min())) ||
                (value > static_cast<quarn_int64>(std::numeric_limits<T>::max())))
            {
                QUARN_THROW_INVALID_ARGUMENT();
            }
            ValueAs<T>(io_value) = static_cast<T>(value);
        }

        // Writes the fraction as nine digits with leading zeros and keeps the first in_precision
        // of them. The padding keeps the decimal places right: 5000000 nanoseconds become
        // 005000000, and precision 3 gives 005. Digits are cut, not rounded, so 999999999 at
        // precision 3 gives 999. A precision above 9 still gives nine digits.
        Support::quarn_string FractionText(quarn_uint32 in_nanoseconds, quarn_uint32 in_precision)
        {
            char digits[16];
            std::snprintf(digits, sizeof(digits), "%09u", in_nanoseconds);
            return Support::quarn_string(digits, std::min<quarn_uint32>(in_precision, 9));
        }
    }

    // Picks the parser by the SQL type of the literal's metadata and fills a new value from the
    // literal's text. A type with no case gives an empty pointer, so the caller must test the
    // result before using it. Text that does not fit a small integer type throws instead.
    Support::AutoPtr<Support::SqlData> CreateSqlDataFromLiteral(SQLEngine::AELiteral* in_literal)
    {
        Support::SqlTypeMetadata* type = in_literal->GetMetadata();
        const Support::quarn_wstring& text = in_literal->GetLiteralValue();
        if (type->IsAnyCharacterType())
        {
            Support::AutoPtr<Support::SqlData> value = NewValue(type);
            const Support::quarn_string bytes = Utf8Of(text);
            // The length is the number of UTF-8 bytes, not of characters: a single é needs 2. It
            // is set before GetBuffer is called, so that the buffer matches the bytes to be
            // copied.
            value->SetLength(static_cast<quarn_uint32>(bytes.size()));
            // An empty literal skips the copy but is still returned as a value of length zero; it
            // is not marked null.
            if (!bytes.empty())
            {
                std::memcpy(value->GetBuffer(), bytes.data(), bytes.size());
            }
            return value;
        }
        const bool isUnsigned = type->IsUnsigned();
        switch (type->GetSqlType())
        {
            case -11:
            {
                Support::AutoPtr<Support::SqlData> value = NewValue(type);
                ValueAs<Support::TDWGuid>(value.Get()).Set(text, true);
                return value;
            }
            case -6:
            {
                Support::AutoPtr<Support::SqlData> value = NewValue(type);
                ParseInteger<quarn_int8>(text, isUnsigned, value.Get());
                return value;
            }
            case -5:
            {
                Support::AutoPtr<Support::SqlData> value = NewValue(type);
                // The 64-bit type has no narrower range to check, so it takes the parsed number
                // directly instead of going through ParseInteger.
                if (isUnsigned)
                {
                    ValueAs<quarn_uint64>(value.Get()) = Support::NumberConverter::ConvertWStringToUInt64(text);
                }
                else
                {
                    ValueAs<quarn_int64>(value.Get()) = Support::NumberConverter::ConvertWStringToInt64(text);
                }
                return value;
            }
            case 2:
            case 3:
            {
                // Exact numerics are read from the text itself, not through a double, which could
                // not hold a value such as 0.1 exactly.
                Support::AutoPtr<Support::SqlData> value = NewValue(type);
                ValueAs<Support::TDWExactNumericType>(value.Get()).Set(text, true);
                return value;
            }
            case 4:
            {
                Support::AutoPtr<Support::SqlData> value = NewValue(type);
                ParseInteger<quarn_int32>(text, isUnsigned, value.Get());
                return value;
            }
            case 5:
            {
                Support::AutoPtr<Support::SqlData> value = NewValue(type);
                ParseInteger<quarn_int16>(text, isUnsigned, value.Get());
                return value;
            }
            case 6:
            case 8:
            {
                Support::AutoPtr<Support::SqlData> value = NewValue(type);
                ValueAs<quarn_double64>(value.Get()) = Support::NumberConverter::ConvertWStringToDouble(text);
                return value;
            }
            case 7:
            {
                // The text is read as a double and then rounded to single precision, so 0.1 is
                // stored as about 0.100000001.
                Support::AutoPtr<Support::SqlData> value = NewValue(type);
                ValueAs<quarn_double32>(value.Get()) =
                    static_cast<quarn_double32>(Support::NumberConverter::ConvertWStringToDouble(text));
                return value;
            }
            // Two type codes share the date branch; the time and timestamp branches below are
            // paired in the same way.
            case 9:
            case 91:
            {
                Support::AutoPtr<Support::SqlData> value = NewValue(type);
                ValueAs<Support::TDWDate>(value.Get()).Set(text, true);
                return value;
            }
            case 10:
            case 92:
            {
                Support::AutoPtr<Support::SqlData> value = NewValue(type);
                ValueAs<Support::TDWTime>(value.Get()).Set(text, true);
                return value;
            }
            case 11:
            case 93:
            {
                Support::AutoPtr<Support::SqlData> value = NewValue(type);
                ValueAs<Support::TDWTimestamp>(value.Get()).Set(text, true);
                return value;
            }
            default:
                return {};
        }
    }

    // The value still carries in_type, so a caller can tell what type the null has.
    Support::AutoPtr<Support::SqlData> CreateNullSqlData(Support::SqlTypeMetadata* in_type)
    {
        Support::AutoPtr<Support::SqlData> value = NewValue(in_type);
        value->SetNull(true);
        return value;
    }

    // Makes a value of the parameter's own type from its bound input. The bytes are taken over
    // without conversion, so the input must already be laid out as the parameter's metadata says.
    Support::AutoPtr<Support::SqlData> CreateSqlDataFromParameter(SQLEngine::AEParameter* in_parameter)
    {
        quarn_int32 length = 0;
        Support::SqlData* input = in_parameter->GetInputData(length);
        Support::SqlTypeMetadata* type = in_parameter->GetMetadata();
        Support::AutoPtr<Support::SqlData> value = NewValue(type);
        // A zero length, no input and an input marked null all become a null value. The tests
        // stand before the copy, which needs a real buffer.
        if ((0 == length) || (nullptr == input) || input->IsNull())
        {
            value->SetNull(true);
            return value;
        }
        const quarn_uint32 bytes = static_cast<quarn_uint32>(length);
        if (type->IsCharacterOrBinaryType() && (Support::TDW_BUFFER_ATTACHED == type->GetBufferOwnership()))
        {
            // A type whose metadata asks for an attached buffer gets the input's own buffer
            // instead of a copy. The input's data must therefore stay in place and unchanged for
            // as long as the returned value is used.
            value->AttachBuffer(input->GetBuffer(), bytes);
            return value;
        }
        // The length is set first, so that GetBuffer is asked for a buffer meant for this many
        // bytes.
        value->SetLength(bytes);
        std::memcpy(value->GetBuffer(), input->GetBuffer(), bytes);
        return value;
    }

    // Changes the value in place. A null stays null, whatever its type, because it is tested
    // before the type is looked at; a type with no case below throws.
    void NegateSqlData(Support::SqlData* io_value)
    {
        if (io_value->IsNull())
        {
            return;
        }
        switch (io_value->GetMetadata()->GetTDWType())
        {
            case Support::TDW_SQL_NUMERIC:
            case Support::TDW_SQL_DECIMAL:
                ValueAs<Support::TDWExactNumericType>(io_value).Negate();
                return;
            case Support::TDW_SQL_STINYINT:
                // The subtraction is done in unsigned arithmetic, which wraps by definition,
                // whereas negating the smallest quarn_int32 or quarn_int64 directly would be
                // undefined. 5 becomes -5, and the smallest value of a type, such as -128 here,
                // comes out as itself.
                ValueAs<quarn_int8>(io_value) = static_cast<quarn_int8>(0u - static_cast<quarn_uint8>(ValueAs<quarn_int8>(io_value)));
                return;
            case Support::TDW_SQL_SSMALLINT:
                ValueAs<quarn_int16>(io_value) =
                    static_cast<quarn_int16>(0u - static_cast<quarn_uint16>(ValueAs<quarn_int16>(io_value)));
                return;
            case Support::TDW_SQL_SINTEGER:
                ValueAs<quarn_int32>(io_value) =
                    static_cast<quarn_int32>(0u - static_cast<quarn_uint32>(ValueAs<quarn_int32>(io_value)));
                return;
            case Support::TDW_SQL_SBIGINT:
                ValueAs<quarn_int64>(io_value) =
                    static_cast<quarn_int64>(0ull - static_cast<quarn_uint64>(ValueAs<quarn_int64>(io_value)));
                return;
            case Support::TDW_SQL_REAL:
                // Floating-point values are negated directly: they have a sign bit of their own
                // and no smallest value that fails to negate.
                ValueAs<quarn_double32>(io_value) = -ValueAs<quarn_double32>(io_value);
                return;
            case Support::TDW_SQL_FLOAT:
            case Support::TDW_SQL_DOUBLE:
                ValueAs<quarn_double64>(io_value) = -ValueAs<quarn_double64>(io_value);
                return;
            case Support::TDW_SQL_TYPE_DATE:
                -ValueAs<Support::TDWDate>(io_value);
                return;
            case Support::TDW_SQL_TYPE_TIMESTAMP:
                -ValueAs<Support::TDWTimestamp>(io_value);
                return;
            default:
            {
                // A unary minus over text, a time, a uuid or another type
                // without a negative is the statement's fault, as the
                // engine's own refusal of such an operand (42000) is.
                const quarn_int16 sqlType = io_value->GetMetadata()->GetSqlType();
                // The type's name goes in as the message parameter, so the error tells which kind
                // of operand was refused.
                throw Support::ErrorException(
                    Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, CO_MESSAGE_COMPONENT,
                    Support::quarn_wstring(u"COCannotNegateData"),
                    {Support::quarn_wstring(Support::SqlDataTypeUtilities::GetSqlTypeName(sqlType))});
            }
        }
    }

    // Returns a new value of the target type, or an empty pointer when the conversion cannot be
    // done exactly as asked; in_value is the source and the caller owns the result. Callers must
    // test for the empty pointer, as a failed conversion is not reported by an exception from
    // here.
    Support::AutoPtr<Support::SqlData> ConvertSqlData(Support::SqlData* in_value, Support::SqlTypeMetadata* in_target,
                                                      Support::IWarningListener* in_listener)
    {
        Support::AutoPtr<Support::SqlData> target = NewValue(in_target);
        Support::AutoPtr<Support::ISqlToSqlConverter> converter;
        try
        {
            // The try block covers the creation of the converter, where an ErrorException means
            // that no converter could be had for this pair of types. An exception from Convert
            // further down is not caught.
            converter = Support::SingletonWrapperT<Support::SqlConverterFactory>::GetInstance()
                            ->CreateNewSqlToSqlConverter(in_value, target.Get(), in_listener);
        }
        catch (const Support::ErrorException&)
        {
            return {};
        }
        // Convert reports through a returned result, and null means nothing to report. Whatever it
        // does report, the target is dropped, so a partly converted value is not passed on.
        if (converter.IsNull() || (nullptr != converter->Convert(*in_value, *target)))
        {
            return {};
        }
        return target;
    }

    // The value must not be null, as its buffer is read without a test. The length goes with the
    // bytes, so a zero byte inside the data does not end the text.
    Support::quarn_string GetSqlDataAsUTF8String(const Support::SqlData* in_value)
    {
        const Support::SqlTypeMetadata* type = in_value->GetMetadata();
        const char* bytes = static_cast<const char*>(in_value->GetBuffer());
        // UTF-8 text and binary data are copied byte for byte. Binary data must not go through the
        // decoding below, which would change bytes that are not text. Other encodings are decoded
        // to a wide string first and then written as UTF-8.
        if (Support::ENC_UTF8 == type->GetEncoding() || type->IsBinaryType())
        {
            return Support::quarn_string(bytes, in_value->GetLength());
        }
        return Utf8Of(Support::quarn_wstring(bytes, static_cast<quarn_int32>(in_value->GetLength()), type->GetEncoding()));
    }

    // The value must not be null. Dates, times and timestamps are checked before they are written,
    // and an invalid one throws. A value of another type gives an empty string, not an error, so
    // the caller has to tell that case apart.
    Support::quarn_string GetDateTimeAsUTF8String(const Support::SqlData* in_value)
    {
        char text[64];
        switch (in_value->GetMetadata()->GetTDWType())
        {
            case Support::TDW_SQL_TYPE_DATE:
            {
                const Support::TDWDate& date = ValueAs<Support::TDWDate>(in_value);
                if (!date.IsValid())
                {
                    LiteralError(u"COInvalidDate");
                }
                // Year, month and day are padded with zeros to a fixed width: 5 March 2024 is
                // written 2024-03-05.
                std::snprintf(text, sizeof(text), "%.4d-%.2u-%.2u", date.Year, date.Month, date.Day);
                return text;
            }
            case Support::TDW_SQL_TYPE_TIME:
            {
                const Support::TDWTime& time = ValueAs<Support::TDWTime>(in_value);
                if (!time.IsValid())
                {
                    LiteralError(u"COInvalidTime");
                }
                (void)TimeToNanoseconds(time);
                std::snprintf(text, sizeof(text), "%.2u:%.2u:%.2u", time.Hour, time.Minute, time.Second);
                const quarn_int16 precision = in_value->GetMetadata()->GetPrecision();
                Support::quarn_string result(text);
                // The column's precision sets the number of fraction digits. 13:04:05 with 5000000
                // nanoseconds gives 13:04:05.005000 at precision 6, and plain 13:04:05 at
                // precision 0, without a trailing point.
                if (precision > 0)
                {
                    result += "." + FractionText(time.Fraction, static_cast<quarn_uint32>(precision));
                }
                return result;
            }
            case Support::TDW_SQL_TYPE_TIMESTAMP:
            {
                const Support::TDWTimestamp& stamp = ValueAs<Support::TDWTimestamp>(in_value);
                if (!stamp.IsValid())
                {
                    LiteralError(u"COInvalidTimestamp");
                }
                CheckTimestampTimeOfDay(stamp);
                std::snprintf(text, sizeof(text), "%.4d-%.2u-%.2u %.2u:%.2u:%.2u", stamp.Year, stamp.Month, stamp.Day,
                              stamp.Hour, stamp.Minute, stamp.Second);
                // Three digits are kept because a Cassandra timestamp counts milliseconds. The
                // offset is written out so that the server does not apply a time zone of its own:
                // 2024-01-02 03:04:05.123456789 becomes 2024-01-02 03:04:05.123+0000.
                return Support::quarn_string(text) + "." + FractionText(stamp.Fraction, 3) + "+0000";
            }
            default:
                return Support::quarn_string();
        }
    }

    // in_sqlType decides how the buffer is read, while the signedness comes from the value's own
    // metadata. The two must describe the same value, because ValueAs does not check. A null
    // pointer gives an empty string, but a value marked null is not tested for here.
    Support::quarn_string GetNumberAsUTF8String(const Support::SqlData* in_value, quarn_int16 in_sqlType)
    {
        if (nullptr == in_value)
        {
            return Support::quarn_string();
        }
        const bool isUnsigned = in_value->GetMetadata()->IsUnsigned();
        switch (in_sqlType)
        {
            case 2:
            case 3:
                return ValueAs<Support::TDWExactNumericType>(in_value).ToString(true);
            case 4:
                // The signedness matters: the same four bytes read as 4294967295 when unsigned and
                // as -1 when signed.
                return isUnsigned ? std::to_string(ValueAs<quarn_uint32>(in_value))
                                  : std::to_string(ValueAs<quarn_int32>(in_value));
            case 5:
                return isUnsigned ? std::to_string(ValueAs<quarn_uint16>(in_value))
                                  : std::to_string(ValueAs<quarn_int16>(in_value));
            case -6:
                // std::to_string has no overload for one-byte types, so the value is promoted to
                // int and written as digits, not as a character.
                return isUnsigned ? std::to_string(ValueAs<quarn_uint8>(in_value))
                                  : std::to_string(ValueAs<quarn_int8>(in_value));
            case -5:
                if (!isUnsigned)
                {
                    return std::to_string(ValueAs<quarn_int64>(in_value));
                }
                // A CQL bigint is signed, so an unsigned value above its maximum is refused:
                // 9223372036854775807 is written and 9223372036854775808 throws.
                if (ValueAs<quarn_uint64>(in_value) > 9223372036854775807ull)
                {
                    LiteralError(u"COInvalidBigintPrecision");
                }
                return std::to_string(ValueAs<quarn_uint64>(in_value));
            case 6:
            case 8:
            {
                char text[40];
                // Seventeen significant digits are enough to read the same double back. The text
                // may look longer than what was typed: 0.1 becomes 0.10000000000000001.
                std::snprintf(text, sizeof(text), "%.17g", ValueAs<quarn_double64>(in_value));
                return text;
            }
            case 7:
            {
                char text[40];
                // Nine digits do the same for single precision. The cast only makes explicit the
                // widening that a variadic call performs anyway.
                std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(ValueAs<quarn_double32>(in_value)));
                return text;
            }
            case -7:
                // CQL writes a boolean as a word, not as 1 or 0. A byte other than 1 gives false.
                return (1 == ValueAs<quarn_uint8>(in_value)) ? "true" : "false";
            case -11:
                return ValueAs<Support::TDWGuid>(in_value).ToString();
            default:
                // An unlisted type throws here, whereas GetDateTimeAsUTF8String returns an empty
                // string for one.
                LiteralError(u"COInvalidNumeric");
        }
    }
}
}
