// Cassandra values into SqlData and into their text forms.
#include "Core/Conversion/CODataConverter.h"

#include "Core/Client/CassTypeNames.h"
#include "Core/Client/CassandraClient.h"
#include "Core/Calendar/COCalendar.h"
#include "Core/Schema/COColumnMetadata.h"
#include "Core/DSI/COError.h"
#include "Core/Schema/COTableMetadata.h"

#include "DSI/Core/DSITypeUtilities.h"
#include "Support/Exceptions/NumberTextException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/LargeInteger.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTime.h"

#include <arpa/inet.h>
#include <cstring>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace Quarn
{
namespace ZizedovirIROZ
{
    using Support::quarn_string;
    using Support::quarn_wstring;

    namespace
    {
        // The two names go into the log calls of this code beside a method label, which the
        // callers pass separately.
        const char* const CONV_NS = "Quarn::ZizedovirIROZ";
        const char* const CONV_CLASS = "CODataConverter";

        // The largest magnitude the exact numeric structure takes, in bytes,
        // and the largest two's complement text of one: the magnitude and a
        // sign byte.
        constexpr size_t MAX_NUMERIC_BYTES = 4 * Support::LargeInteger::WORD_ARRAY_SIZE;
        constexpr size_t MAX_VARINT_BYTES = MAX_NUMERIC_BYTES + 1;

        // Error parameters are texts, so a type code or an errno has to become decimal digits
        // before it can enter a message.
        quarn_wstring DecimalParameter(quarn_int64 in_value)
        {
            return Support::NumberConverter::ConvertInt64ToWString(in_value);
        }

        // A getter that refuses the value: the value does not have the form
        // the column's type asks for.  Reported, never passed off as success
        // with the target's previous contents.
        [[noreturn]] void GetterFailed(Support::ILogger* in_log, quarn_int32 in_code, const char* in_method,
                                       const char* in_text)
        {
            QUARN_LOG_ERROR(in_log, CONV_NS, CONV_CLASS, in_method, "%s", in_text);
            // The code is the number the caller was deciding by: the SQL type in the decoders that
            // fill a cell, the Cassandra value type in ConvertCassValueToString. A reader of the
            // message has to know which path failed to interpret it.
            ThrowCOError("CORetrieveFailed", {DecimalParameter(in_code), quarn_wstring(in_text)});
        }

        // The cast is unchecked. T has to be the structure that belongs to the SQL type the buffer
        // was made for, which is why the callers choose T inside a switch over that type.
        template <typename T>
        T& TargetBufferAs(Support::SqlData* io_data)
        {
            return *static_cast<T*>(io_data->GetBuffer());
        }

        // The counterpart of TargetBufferAs for a bare address. It lets DecodeFixedValue write
        // into memory that does not belong to a SqlData; the same rule about the choice of T
        // holds.
        template <typename T>
        T& TargetAs(void* out_value)
        {
            return *static_cast<T*>(out_value);
        }

        // The message key doubles as the mark of this error: NameColumnOf, AddNumberText and
        // ConvertCassValueToString recognise it through this constant, so the place that throws
        // and the places that catch must go on sharing it.
        constexpr const char* DIGITS_KEY = "CODecimalBeyondDigits";

        // A decimal or varint that only another client can have written: the
        // value's fault (22003), named with its column where the cell is
        // known (NameColumnOf), as a date beyond the driver's years is.
        [[noreturn]] void BeyondEngineDigits(bool in_isDecimal)
        {
            // The second parameter is an empty slot for the column name, which is not known at
            // this depth. NameColumnOf fills it, and relies on there being exactly two parameters
            // with the second one empty.
            throw Support::ErrorException(
                Support::DIAG_NUMERIC_VAL_OUT_OF_RANGE, CO_MESSAGE_COMPONENT, quarn_wstring(DIGITS_KEY),
                std::vector<quarn_wstring>{quarn_wstring(in_isDecimal ? u"decimal" : u"varint"), quarn_wstring(u"")});
        }

        // Big-endian two's complement bytes (at least one) as the
        // little-endian bytes of their magnitude, in_size of them, with
        // out_length those up to the highest that is not zero; returns the
        // sign.
        bool ToMagnitude(const cass_byte_t* in_bytes, size_t in_size, quarn_uint8* out_magnitude,
                         size_t& out_length)
        {
            // The byte order is turned round first, so that the carry below can run from index 0
            // upwards.
            for (size_t i = 0; i < in_size; ++i)
            {
                out_magnitude[i] = in_bytes[in_size - 1 - i];
            }
            // After the reversal the highest byte is the last one, and its top bit is the sign.
            // This read is the reason why at least one byte is required.
            const bool negative = 0 != (out_magnitude[in_size - 1] & 0x80);
            if (negative)
            {
                // A negative number is negated by inverting its bytes and adding one. FF 38 (-200)
                // is stored as 38 FF, inverts to C7 00 and becomes C8 00, which is 200 with a
                // length of 1. The lowest value of a width fits as well: 80 (-128) gives 7F + 1 =
                // 80, read without a sign as 128.
                quarn_uint32 carry = 1;
                for (size_t i = 0; i < in_size; ++i)
                {
                    // The cast back to eight bits is needed because ~ works on an int and sets the
                    // bits above the byte. Without it the sum would exceed 0xFF each time and the
                    // carry would not stop.
                    const quarn_uint32 sum = static_cast<quarn_uint8>(~out_magnitude[i]) + carry;
                    out_magnitude[i] = static_cast<quarn_uint8>(sum);
                    carry = (sum > 0xFF) ? 1 : 0;
                }
            }
            // The sign byte, and any other high zero byte, is no part of the
            // magnitude.
            out_length = in_size;
            // For zero the loop runs down to a length of 0, which callers have to accept as a
            // valid magnitude.
            while ((out_length > 0) && (0 == out_magnitude[out_length - 1]))
            {
                --out_length;
            }
            return negative;
        }

        // Big-endian two's complement bytes into an exact numeric value.
        Support::TDWExactNumericType DecodeVarint(const cass_byte_t* in_bytes, size_t in_size, cass_int32_t in_scale,
                                                  bool in_isDecimal)
        {
            Support::TDWExactNumericType value;
            // Both limits must be tested before anything else: the length because the bytes go
            // into a buffer of MAX_VARINT_BYTES on the stack, the scale because it is narrowed to
            // 16 bits further down and would otherwise change its value without notice.
            if ((in_size > MAX_VARINT_BYTES) || (in_scale > std::numeric_limits<quarn_int16>::max()) ||
                (in_scale < std::numeric_limits<quarn_int16>::min()))
            {
                BeyondEngineDigits(in_isDecimal);
            }
            // ToMagnitude needs a byte to read the sign from, so an empty value has to be answered
            // before it is called.
            if (0 == in_size)
            {
                // No bytes at all reads as zero.
                value.Set(nullptr, 0, true, static_cast<quarn_int16>(in_scale), false);
                return value;
            }
            quarn_uint8 magnitude[MAX_VARINT_BYTES];
            size_t length = 0;
            const bool negative = ToMagnitude(in_bytes, in_size, magnitude, length);
            try
            {
                // The third argument says whether the value is positive, hence the negation. The
                // length has lost its zero bytes at the top, so a value of MAX_VARINT_BYTES whose
                // first byte carries nothing but the sign is handed over with MAX_NUMERIC_BYTES.
                value.Set(magnitude, static_cast<quarn_int16>(length), !negative, static_cast<quarn_int16>(in_scale),
                          true);
            }
            catch (...)
            {
                // Whatever Set throws is reported as the same out-of-range error as the tests
                // before and after it, so the callers have one key to look for.
                BeyondEngineDigits(in_isDecimal);
            }
            // 56 bytes reach 135 digits: the engine holds 134.
            if (value.GetPrecision() > Support::TDWExactNumericType::MAX_NUMERIC_DIGITS)
            {
                BeyondEngineDigits(in_isDecimal);
            }
            return value;
        }

        // The bytes and scale of a decimal or varint value; false for any other.
        bool NumberOf(const CassValue* in_value, const cass_byte_t*& out_bytes, size_t& out_size,
                      cass_int32_t& out_scale)
        {
            // A null value carries no number, and its type would say nothing about that, so it is
            // sorted out before the type is looked at.
            if ((nullptr == in_value) || cass_value_is_null(in_value))
            {
                return false;
            }
            // A varint has no scale and its getter does not set one, so zero has to be in place
            // beforehand.
            out_scale = 0;
            const CassValueType type = cass_value_type(in_value);
            // The bytes handed out still lie in the memory of the Cassandra value. They have to be
            // used or copied while that value is valid; AddNumberText copies them for this reason.
            return (CASS_VALUE_TYPE_DECIMAL == type)
                       ? (CASS_OK == cass_value_get_decimal(in_value, &out_bytes, &out_size, &out_scale))
                       : ((CASS_VALUE_TYPE_VARINT == type) &&
                          (CASS_OK == cass_value_get_bytes(in_value, &out_bytes, &out_size)));
        }

        // Gives NumberText the signature that NumberTextException takes as a callback. The bytes
        // here are the exception's own copy, so the text can be made later, when the row it came
        // from is gone.
        bool MakeNumberText(const std::vector<quarn_uint8>& in_bytes, quarn_int32 in_scale, std::string& out_text)
        {
            return CODataConverter::NumberText(in_bytes.data(), in_bytes.size(), in_scale, out_text);
        }

        // The exact text of a decimal or varint value, by NumberText.
        bool NumberTextOf(const CassValue* in_value, std::string& out_text)
        {
            // The scale and bytes come from NumberOf, and a value of another type or a null one
            // ends in false without any text being made. False can also mean that the text would
            // be too long.
            const cass_byte_t* bytes = nullptr;
            size_t size = 0;
            cass_int32_t scale = 0;
            return NumberOf(in_value, bytes, size, scale) && CODataConverter::NumberText(bytes, size, scale, out_text);
        }

        // The Cassandra driver packs the first three groups of a UUID into one number with the
        // first group lowest. 0x1122334455667788 gives Data1 55667788, Data2 3344 and Data3 1122,
        // so its text starts 55667788-3344-1122.
        Support::TDWGuid UuidToGuid(const CassUuid& in_uuid)
        {
            Support::QuarnGuid guid;
            guid.Data1 = static_cast<quarn_uint32>(in_uuid.time_and_version & 0xFFFFFFFFu);
            guid.Data2 = static_cast<quarn_uint16>((in_uuid.time_and_version >> 32) & 0xFFFFu);
            guid.Data3 = static_cast<quarn_uint16>((in_uuid.time_and_version >> 48) & 0xFFFFu);
            for (int i = 0; i < 8; ++i)
            {
                // The last eight bytes are taken from the highest down: i = 0 shifts by 56, i = 7
                // by 0. They are stored as single bytes, so the machine's byte order does not
                // matter.
                guid.Data4[i] = static_cast<quarn_uint8>((in_uuid.clock_seq_and_node >> (56 - 8 * i)) & 0xFF);
            }
            return Support::TDWGuid(guid);
        }

        // The input counts from midnight. 3723000000005 gives 3723 seconds, from which come hour
        // 1, minute 123 / 60 = 2 and second 3, with 5 nanoseconds left over as the fraction.
        Support::TDWTime NanosecondsToTime(cass_int64_t in_nanoseconds)
        {
            const cass_int64_t seconds = in_nanoseconds / 1000000000;
            Support::TDWTime time;
            time.Hour = static_cast<quarn_uint16>(seconds / 3600);
            time.Minute = static_cast<quarn_uint16>((seconds % 3600) / 60);
            time.Second = static_cast<quarn_uint16>(seconds % 60);
            // The fraction holds whole nanoseconds, not milliseconds. The remainder is below
            // 1000000000, so it fits into 32 bits.
            time.Fraction = static_cast<quarn_uint32>(in_nanoseconds - seconds * 1000000000);
            return time;
        }

        // Like DIGITS_KEY, this key is both the message to show and the mark by which NameColumnOf
        // finds the error again.
        constexpr const char* DATETIME_RANGE_KEY = "CODatetimeOutOfRange";

        // Cassandra's dates span millions of years, the system's dates and
        // timestamps years -32768 to 32767: a value beyond them is the
        // value's fault (22008), not the driver's.  The column is named where
        // the cell is known (NameColumnOf).
        [[noreturn]] void BeyondDriverYears(const char16_t* in_kind)
        {
            // As in BeyondEngineDigits, the first parameter tells the kind of value and the empty
            // second one waits for the column name.
            throw Support::ErrorException(Support::DIAG_DATETIME_FIELD_OVERFLOW, CO_MESSAGE_COMPONENT,
                                          quarn_wstring(DATETIME_RANGE_KEY),
                                          std::vector<quarn_wstring>{quarn_wstring(in_kind), quarn_wstring(u"")});
        }

        // Cassandra counts days without a sign, with 1970-01-01 at 2^31. 2147483648 becomes day 0
        // and 2147483647 becomes day -1, which is 1969-12-31.
        Support::TDWDate DayNumberToDate(cass_uint32_t in_dayNumber)
        {
            Support::TDWDate date;
            // Both sides are widened to 64 signed bits before the subtraction; in 32 unsigned bits
            // a day before 1970 would wrap to a huge positive number.
            if (!DaysToDate(static_cast<quarn_int64>(in_dayNumber) - (static_cast<quarn_int64>(1) << 31), date))
            {
                BeyondDriverYears(u"date");
            }
            return date;
        }

        // Turns a refusal of MillisecondsToTimestamp into the out-of-range error, so a caller
        // either gets a converted timestamp or an exception, not a partly filled structure.
        Support::TDWTimestamp MillisecondsToUtc(cass_int64_t in_milliseconds)
        {
            Support::TDWTimestamp timestamp;
            if (!MillisecondsToTimestamp(in_milliseconds, timestamp))
            {
                BeyondDriverYears(u"timestamp");
            }
            return timestamp;
        }

        // A field name as CQL writes it: bare when CQL reads it back as it
        // is (lower case letters, digits and '_', a letter first), else in
        // double quotes, each one inside written twice.
        void AppendFieldName(const quarn_string& in_name, quarn_string& io_text)
        {
            // The first character is tested apart because digits and '_' are allowed only after
            // it. An empty name is not bare, so it comes out as a pair of quotes.
            bool bare = !in_name.empty() && (in_name[0] >= 'a') && (in_name[0] <= 'z');
            for (const char character : in_name)
            {
                // One character outside the set makes the whole name quoted: total_1 stays as it
                // is, while Total and 1a are put in quotes.
                bare = bare && (((character >= 'a') && (character <= 'z')) ||
                                ((character >= '0') && (character <= '9')) || ('_' == character));
            }
            if (bare)
            {
                io_text += in_name;
                return;
            }
            io_text.push_back('"');
            for (const char character : in_name)
            {
                // The quote is written once here and a second time by the test below, so a"b comes
                // out as "a""b".
                io_text.push_back(character);
                if ('"' == character)
                {
                    io_text.push_back('"');
                }
            }
            io_text.push_back('"');
        }

        // The text of an element, an item or a field in CQL's notation,
        // which CQL and the driver's literal parser both read back as the
        // same value: addresses, dates, times and timestamps are quoted.  A
        // duration has a text here, inside the CQL text of its tuple,
        // collection or user type, though a duration column is not read.
        void AppendTextOf(quarn_int32 in_valueType, const CassValue* in_value, quarn_string& io_text)
        {
            // A duration has to leave here, since ConvertCassValueToString has no case for it and
            // would refuse it as unsupported. ConvertDurationToString appends, so it can write to
            // the caller's text directly.
            if (CASS_VALUE_TYPE_DURATION == in_valueType)
            {
                CODataConverter::ConvertDurationToString(in_value, io_text);
                return;
            }
            // ConvertCassValueToString clears its output before writing. Passing io_text to it
            // would wipe out the part of the collection, tuple or user type already written, hence
            // the separate string.
            quarn_string item;
            cass_int64_t count = 0;
            const bool counted = (CASS_VALUE_TYPE_TIME == in_valueType) || (CASS_VALUE_TYPE_TIMESTAMP == in_valueType);
            // If the getter refuses the value, control goes to the general branch, where the typed
            // getter refuses it again and raises the proper error.
            if (counted && (CASS_OK == cass_value_get_int64(in_value, &count)))
            {
                // These two literals bring their own quotes, so they must not pass through the
                // quoting below.
                item = (CASS_VALUE_TYPE_TIME == in_valueType) ? CODataConverter::TimeLiteral(count)
                                                               : CODataConverter::TimestampLiteral(count);
            }
            else
            {
                CODataConverter::ConvertCassValueToString(in_valueType, in_value, item);
                // For addresses and dates the general text comes without quotes. Text values
                // already have theirs from ConvertCassValueToString and would be quoted twice if
                // they were added to this test.
                if ((CASS_VALUE_TYPE_INET == in_valueType) || (CASS_VALUE_TYPE_DATE == in_valueType))
                {
                    item = "'" + item + "'";
                }
            }
            io_text += item;
        }

        // The bytes of any value; an empty value is empty, not null.
        void ReadValueBytes(const CassValue* in_value, const cass_byte_t*& out_bytes, size_t& out_size, quarn_int32 in_code,
                      Support::ILogger* in_log, const char* in_method, const char* in_text)
        {
            // Both outputs get a defined value first, because the test for a null pointer below
            // has to work whatever the getter leaves behind.
            out_bytes = nullptr;
            out_size = 0;
            if (CASS_OK != cass_value_get_bytes(in_value, &out_bytes, &out_size))
            {
                GetterFailed(in_log, in_code, in_method, in_text);
            }
            if (nullptr == out_bytes)
            {
                // An empty value may come with no address at all. The callers get a pointer that
                // is not null with a size of 0, and the byte is static because the pointer is used
                // after this method has returned.
                static const cass_byte_t s_empty = 0;
                out_bytes = &s_empty;
                out_size = 0;
            }
        }
    }

    // ---------------------------------------------------------------- retrieve

    void CODataConverter::NameColumnOf(const Support::ErrorException& in_error, const quarn_wstring& in_column)
    {
        // Two errors have a slot for a column name. For any other error the method returns
        // normally, and it is then up to the caller to go on with the original exception.
        const char* key = IsCOError(in_error, DATETIME_RANGE_KEY) ? DATETIME_RANGE_KEY
                          : IsCOError(in_error, DIGITS_KEY)      ? DIGITS_KEY
                                                                 : nullptr;
        if (nullptr == key)
        {
            return;
        }
        const std::vector<quarn_wstring>& parameters = in_error.GetParameterTexts();
        // A filled second parameter means that the column has been named already; the error is
        // then left alone, so a name set closer to the cell is not overwritten by an outer caller.
        if ((2 != parameters.size()) || (0 != parameters[1].GetLength()))
        {
            return;
        }
        // The error is thrown anew instead of being changed in place. The state, the row number
        // and the column number are taken over, so apart from the name a client sees the same
        // diagnostic.
        throw Support::ErrorException(in_error.GetDiagState(), CO_MESSAGE_COMPONENT, quarn_wstring(key),
                                      std::vector<quarn_wstring>{parameters[0], in_column}, in_error.GetRowNumber(),
                                      in_error.GetColumnNumber());
    }

    // A cheap bound on the number of digits, taken from the length alone, so that a huge value is
    // turned down before the division in NumberText, whose cost grows with the square of the
    // length. True is no promise: the exact digits and the zeros of the scale are counted later.
    bool CODataConverter::MayHaveNumberText(const cass_byte_t* in_bytes, size_t in_size)
    {
        // A byte adds more than two digits.
        if (in_size > MAX_NUMBER_TEXT_DIGITS / 2)
        {
            return false;
        }
        // The shortest encoding of the value: a high byte that only repeats
        // the sign of the next one goes.  A number of n bytes so encoded is
        // at least 2^(8n - 9) in magnitude (else n - 1 bytes would hold it),
        // so it has at least floor((8n - 9) * log10(2)) + 1 digits
        // (301029995 / 10^9 lies just under log10(2)); a scale only adds zeros.
        size_t start = 0;
        // 00 00 7F shrinks to 7F. 00 80 keeps its zero byte, because 80 alone would read as -128
        // and not 128. FF 80 shrinks to 80, as both are -128. The last byte stays in any case.
        while ((start + 1 < in_size) &&
               (((0x00 == in_bytes[start]) && (0 == (in_bytes[start + 1] & 0x80))) ||
                ((0xFF == in_bytes[start]) && (0 != (in_bytes[start + 1] & 0x80)))))
        {
            ++start;
        }
        const quarn_uint64 bytes = in_size - start;
        // A single byte has three digits at most. It also has to leave here because 8 - 9 would
        // wrap round in the unsigned arithmetic below.
        if (bytes < 2)
        {
            return true;
        }
        const quarn_uint64 bits = bytes * 8u - 9u;
        // With 10 bytes there are 71 bits: 71 * 0.30103 is 21.37, so the number has at least 22
        // digits, and 2^71 does have 22. The bound errs on the low side, so it does not refuse a
        // number that would just fit.
        return bits * 301029995u / 1000000000u + 1u <= MAX_NUMBER_TEXT_DIGITS;
    }

    // Writes the number in full, without an exponent. The bytes 04 D2 (1234) give 12.34 with scale
    // 2, 123400 with scale -2 and 0.001234 with scale 6. On false out_text keeps its previous
    // contents.
    bool CODataConverter::NumberText(const cass_byte_t* in_bytes, size_t in_size, cass_int32_t in_scale,
                                     std::string& out_text)
    {
        // Refused from the length before any division.
        if (!MayHaveNumberText(in_bytes, in_size))
        {
            return false;
        }
        std::vector<quarn_uint8> magnitude(std::max<size_t>(in_size, 1), 0);
        size_t length = 0;
        // With no bytes ToMagnitude is skipped and the length stays 0. There are then no words to
        // divide, and the digits become a single 0 further down.
        const bool negative = (0 != in_size) && ToMagnitude(in_bytes, in_size, magnitude.data(), length);
        // The length is rounded up to whole 32-bit words, the lowest first: five bytes need (5 +
        // 3) / 4 = 2 words, and the unused high bytes of the last word stay zero.
        std::vector<quarn_uint32> words((length + 3) / 4, 0);
        for (size_t i = 0; i < length; ++i)
        {
            // Byte 5, for example, goes into word 1, shifted by 8 bits.
            words[i / 4] |= static_cast<quarn_uint32>(magnitude[i]) << (8 * (i % 4));
        }
        // Nine digits at a time, the lowest first.
        std::string reversed;
        // Long division by 10^9 in place: each round leaves the quotient in the words and the
        // remainder as the next nine decimal digits. It ends when the quotient has no words left.
        while (!words.empty())
        {
            quarn_uint64 remainder = 0;
            // The division has to run from the highest word down, because each remainder is
            // carried into the word below it.
            for (size_t i = words.size(); i-- > 0;)
            {
                // The remainder is below 10^9, which is less than 2^32, so the shifted value fits
                // into 64 bits and the quotient of the next step fits back into one word.
                const quarn_uint64 current = (remainder << 32) | words[i];
                words[i] = static_cast<quarn_uint32>(current / 1000000000u);
                remainder = current % 1000000000u;
            }
            // Dropping the high words that became zero shortens the following rounds and is also
            // what brings the outer loop to its end.
            while (!words.empty() && (0 == words.back()))
            {
                words.pop_back();
            }
            // A group is written with all nine digits, since zeros inside the number count.
            // 1000000005 first leaves the remainder 5, written as 500000000, and then 1, written
            // as 100000000.
            for (int i = 0; i < 9; ++i)
            {
                reversed.push_back(static_cast<char>('0' + remainder % 10));
                remainder /= 10;
            }
        }
        // The last group is the highest one, and its padding zeros would lead the number. In the
        // example above 500000000100000000 is cut to 5000000001, which reads 1000000005 when
        // turned round.
        while ((reversed.size() > 1) && ('0' == reversed.back()))
        {
            reversed.pop_back();
        }
        // Zero has no words, so the division did not run and its single digit has to be added
        // here.
        if (reversed.empty())
        {
            reversed.push_back('0');
        }
        std::string digits(reversed.rbegin(), reversed.rend());
        const bool zero = ("0" == digits);
        // The scale is widened before it is negated: the lowest 32-bit value has no positive
        // counterpart in 32 bits.
        const quarn_int64 scale = in_scale;
        const quarn_int64 count = static_cast<quarn_int64>(digits.size());
        // The zeros a scale adds after the digits or before them.
        const quarn_int64 zeros = (scale < 0) ? (zero ? 0 : -scale) : std::max<quarn_int64>(scale - count + 1, 0);
        // Tested before a character is written. A value of one byte may still carry a scale of a
        // thousand million, and the zeros for it would fill the memory. This is the case that
        // MayHaveNumberText cannot see.
        if (count + zeros > static_cast<quarn_int64>(MAX_NUMBER_TEXT_DIGITS))
        {
            return false;
        }
        out_text.clear();
        if (negative && !zero)
        {
            out_text.push_back('-');
        }
        // Without decimal places the zeros go behind the digits: 5 with scale -3 becomes 5000. For
        // zero none are added, so it stays 0 whatever the negative scale.
        if (scale <= 0)
        {
            out_text += digits;
            out_text.append(static_cast<size_t>(zeros), '0');
            return true;
        }
        // The padding leaves at least one digit before the point. 1234 with scale 6 gets 6 - 4 + 1
        // = 3 zeros, giving 0001234, and the point goes to position 7 - 6 = 1. With scale 2 no
        // zeros are needed and the point is at 2.
        digits.insert(0, static_cast<size_t>(zeros), '0');
        const size_t point = digits.size() - static_cast<size_t>(scale);
        out_text.append(digits, 0, point);
        out_text.push_back('.');
        out_text.append(digits, point, std::string::npos);
        return true;
    }

    // Meant to be called with an error that has been caught. If that error is about too many
    // digits and the value is a decimal or varint, it is replaced by one that can produce the full
    // text; otherwise the method returns and the caller keeps the original.
    void CODataConverter::AddNumberText(const Support::ErrorException& in_error, const CassValue* in_value)
    {
        const cass_byte_t* bytes = nullptr;
        size_t size = 0;
        cass_int32_t scale = 0;
        // The text is made where it is written; a number that cannot have
        // one by its length alone keeps the plain error.
        if (IsCOError(in_error, DIGITS_KEY) && NumberOf(in_value, bytes, size, scale) &&
            MayHaveNumberText(bytes, size))
        {
            // The exception may outlive the row, so it takes its own copy of the bytes. The scale
            // goes with it, because the bytes alone do not tell where the decimal point is.
            throw Support::NumberTextException(in_error, std::vector<quarn_uint8>(bytes, bytes + size), scale,
                                               &MakeNumberText);
        }
    }

    // Used for error messages, so a column that cannot be named yields an empty text instead of a
    // second error on top of the first.
    quarn_wstring CODataConverter::ResultColumnName(const CassResult* in_result, size_t in_column)
    {
        const char* name = nullptr;
        size_t length = 0;
        if ((nullptr == in_result) || (CASS_OK != cass_result_column_name(in_result, in_column, &name, &length)))
        {
            return quarn_wstring(u"");
        }
        // The driver returns the name with its length and does not promise a terminator, so the
        // length has to be passed on.
        return quarn_wstring(name, static_cast<quarn_int32>(length), Support::ENC_UTF8);
    }

    // Does its work in RetrieveCell and adds to it the one thing the decoders cannot know: which
    // column a refused value came from.
    bool CODataConverter::RetrieveData(quarn_uint16 in_cassColumn, quarn_uint32 in_resultColumn,
                                       Support::SqlData* io_data, quarn_signed_native in_offset,
                                       quarn_signed_native in_maxSize, StatementContext& in_context,
                                       Support::ILogger* in_log)
    {
        try
        {
            return RetrieveCell(in_cassColumn, in_resultColumn, io_data, in_offset, in_maxSize, in_context, in_log);
        }
        catch (const Support::ErrorException& e)
        {
            // A virtual table's column has its own name; a plain row's is the
            // result's.
            const bool isRecord =
                (nullptr != in_context.m_columnRecords) && (in_resultColumn < in_context.m_columnRecords->size());
            // The records are indexed by the result column, but the names in the Cassandra result
            // by the Cassandra column. In a virtual table the two differ, since several result
            // columns can come from one collection column.
            if (isRecord)
            {
                const quarn_string& name = (*in_context.m_columnRecords)[in_resultColumn].m_name;
                NameColumnOf(e, quarn_wstring(name.data(), static_cast<quarn_int32>(name.size()), Support::ENC_UTF8));
            }
            else
            {
                NameColumnOf(e, ResultColumnName(in_context.m_result.Get(), in_cassColumn));
            }
            // Reached when NameColumnOf has returned, that is for an error of another kind or one
            // that has its column already. It goes on unchanged.
            throw;
        }
    }

    // Finds the Cassandra value behind a result column and decodes it. The result is false for
    // nulls and for values written whole; for bytes and texts it is the answer of
    // OutputVarBinaryData to the given offset and maximum size.
    bool CODataConverter::RetrieveCell(quarn_uint16 in_cassColumn, quarn_uint32 in_resultColumn,
                                       Support::SqlData* io_data, quarn_signed_native in_offset,
                                       quarn_signed_native in_maxSize, StatementContext& in_context,
                                       Support::ILogger* in_log)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(in_log, CONV_NS, CONV_CLASS, "RetrieveData");
        const COColumnMetadata* record = nullptr;
        if ((nullptr != in_context.m_columnRecords) && (in_resultColumn < in_context.m_columnRecords->size()))
        {
            record = &(*in_context.m_columnRecords)[in_resultColumn];
        }
        // A column record takes precedence over the metadata of the target. The type chosen here
        // decides which structure is written to the buffer, so the two must describe the same
        // layout.
        const quarn_int16 sqlType = (nullptr != record) ? static_cast<quarn_int16>(record->m_sqlType)
                                                        : io_data->GetMetadata()->GetSqlType();

        // Without a row iterator there is no row, and a cell read from the row then comes out as
        // null instead of being an error.
        const CassRow* row = in_context.m_rowIterator ? cass_iterator_get_row(in_context.m_rowIterator.Get()) : nullptr;
        const CassValue* value = nullptr;
        // This flag separates two ways of reading: plain rows, where a cell is a column of the
        // row, and flattened collections, where one base row yields a result row per element and a
        // cell may be an index, a part of the element or a repeated base column.
        const bool elementMode = in_context.m_flattenCollection;
        if (!elementMode)
        {
            // The cells of plain rows, most of them of a fixed-size type: no
            // type lookup before the decoding needs it.
            value = (nullptr == row) ? nullptr : cass_row_get_column(row, in_cassColumn);
            if ((nullptr == value) || cass_value_is_null(value))
            {
                io_data->SetNull(true);
                return false;
            }
            // False means that the SQL type has no fixed-size decoding and nothing has been
            // written; a value that does not fit its type throws instead. That makes it possible
            // to try this first and go on to the general conversion.
            if (DecodeFixedValue(value, sqlType, io_data->GetBuffer(), nullptr))
            {
                return false;
            }
            return ConvertCassValueToSqlData(cass_value_type(value), value, sqlType, io_data, in_offset, in_maxSize,
                                             nullptr);
        }
        else if ((nullptr != record) && (CO_ROLE_ELEMENT_INDEX == record->m_role))
        {
            // The index is not stored in Cassandra. It comes from the position kept in the
            // context, so whatever advances the element iterator has to advance that position too.
            TargetBufferAs<quarn_int32>(io_data) = in_context.m_elementIndex;
            return false;
        }
        else if ((nullptr != record) && (CO_ROLE_ELEMENT_VALUE == record->m_role))
        {
            CassIterator* elements = in_context.m_elementIterator.Get();
            const bool isMap = (nullptr != in_context.m_tableMetadata) &&
                               (CASS_VALUE_TYPE_MAP == in_context.m_tableMetadata->m_collectionType);
            // With no iterator there is no current element, for example for a base row without a
            // collection; the cell ends as null below.
            if (nullptr == elements)
            {
                value = nullptr;
            }
            else if (isMap)
            {
                // In a map the last m_elementStep result columns belong to the value, and an
                // element column before them is the key. With four columns and a step of 1, column
                // 2 is the key and column 3 the value. Signed 64-bit arithmetic keeps the
                // subtraction from wrapping.
                const quarn_int64 columns = static_cast<quarn_int64>(in_context.m_columnRecords->size());
                value = (static_cast<quarn_int64>(in_resultColumn) < columns - in_context.m_elementStep)
                            ? cass_iterator_get_map_key(elements)
                            : cass_iterator_get_map_value(elements);
            }
            else
            {
                value = cass_iterator_get_value(elements);
            }
        }
        else
        {
            quarn_uint32 column = in_cassColumn;
            // m_collectionColumnNumber counts from 1, and 0 switches the mapping off. With 3, the
            // columns 0 to 2 are read as they are, while 3 and higher fall back to index 2, the
            // collection column itself.
            if ((in_context.m_collectionColumnNumber > 0) && (column >= in_context.m_collectionColumnNumber))
            {
                column = in_context.m_collectionColumnNumber - 1;
            }
            value = (nullptr == row) ? nullptr : cass_row_get_column(row, column);
        }

        // Catches a missing row, element or column. A value that exists but is null passes on and
        // is recognised in ConvertCassValueToSqlData.
        if (nullptr == value)
        {
            io_data->SetNull(true);
            return false;
        }
        quarn_int32 valueType = cass_value_type(value);

        // An element of a user type is spread over several result columns, one field in each.
        // Which field belongs to this column is the second part of its entry in m_tableColumns.
        if (elementMode && (CASS_VALUE_TYPE_UDT == valueType) && !cass_value_is_null(value))
        {
            static const quarn_string NO_FIELD;
            const quarn_string* wanted = &NO_FIELD;
            if ((nullptr != in_context.m_tableColumns) && (in_resultColumn < in_context.m_tableColumns->size()) &&
                ((*in_context.m_tableColumns)[in_resultColumn].size() > 1))
            {
                wanted = &(*in_context.m_tableColumns)[in_resultColumn][1];
            }
            CassIteratorHandle fields(cass_iterator_fields_from_user_type(value));
            while (fields && cass_iterator_next(fields.Get()))
            {
                const char* name = nullptr;
                size_t length = 0;
                cass_iterator_get_user_type_field_name(fields.Get(), &name, &length);
                if (EqualsWithEmbeddedQuotesDoubled(name, (nullptr == name) ? 0 : length, *wanted))
                {
                    value = cass_iterator_get_user_type_field_value(fields.Get());
                    valueType = (nullptr == value) ? valueType : cass_value_type(value);
                    break;
                }
            }
            if (nullptr == value)
            {
                io_data->SetNull(true);
                return false;
            }
        }
        return ConvertCassValueToSqlData(valueType, value, sqlType, io_data, in_offset, in_maxSize, nullptr);
    }

    // ---------------------------------------------------------------- convert

    namespace
    {
        // What a refused getter logs, per target.
        struct GetterText
        {
            // A label for the log entry, naming the target or source type and not a C++ method.
            const char* m_method;
            const char* m_text;
        };

        constexpr GetterText BIT_TEXT{"SQL_BIT", "Error while converting to SQL Bit"};
        constexpr GetterText TINYINT_TEXT{"SQL_TINYINT", "Error while converting to SQL TinyInt"};
        constexpr GetterText SMALLINT_TEXT{"SQL_SMALLINT", "Error while converting to SQL SmallInt"};
        constexpr GetterText INTEGER_TEXT{"SQL_INTEGER", "Error while converting to SQL Integer"};
        constexpr GetterText BIGINT_TEXT{"SQL_BIGINT", "Error while converting to SQL BigInt"};
        constexpr GetterText REAL_TEXT{"SQL_REAL", "Error while converting to SQL Real"};
        constexpr GetterText FLOAT_TEXT{"SQL_FLOAT", "Error while converting to SQL Float"};
        constexpr GetterText DECIMAL_TEXT{"SQL_DECIMAL", "Error while converting to SQL DecimalParameter"};
        constexpr GetterText NUMERIC_TEXT{"SQL_NUMERIC", "Error while converting to SQL Numeric"};
        constexpr GetterText GUID_TEXT{"SQL_GUID", "Error while converting to SQL Guid"};
        constexpr GetterText DATE_TEXT{"SQL_TYPE_DATE", "Error while converting to SQL Date"};
        constexpr GetterText TIME_TEXT{"SQL_TYPE_TIME", "Error while converting to SQL Time"};
        constexpr GetterText TIMESTAMP_TEXT{"SQL_TYPE_TIMESTAMP", "Error while converting to SQL TimeStamp"};
        constexpr GetterText BINARY_TEXT{"SQL_LONGVARBINARY", "Error while converting to SQL Long Binary"};
        constexpr GetterText UUID_TEXT{"CASS_VALUE_TYPE_UUID", "Error while converting to UUID"};
        constexpr GetterText INET_TEXT{"CASS_VALUE_TYPE_INET", "Error while converting to Inet"};
        constexpr GetterText STRING_TEXT{"default", "Error while converting to String"};

        // One typed getter; a refusal is an error, never stale success.
        template <typename T, CassError (*Getter)(const CassValue*, T*)>
        T ReadTyped(const CassValue* in_value, Support::ILogger* in_log, quarn_int32 in_code, const GetterText& in_text)
        {
            // The getter is a template argument, so a T that does not match its output parameter
            // is a compile error, not a wrong read at run time.
            T value{};
            if (CASS_OK != Getter(in_value, &value))
            {
                GetterFailed(in_log, in_code, in_text.m_method, in_text.m_text);
            }
            return value;
        }

        // The scale is stored with the value in Cassandra, so it can differ from row to row and
        // has to be read each time. The final argument makes an out-of-range error speak of a
        // decimal.
        Support::TDWExactNumericType ReadDecimal(const CassValue* in_value, Support::ILogger* in_log,
                                                 quarn_int32 in_code)
        {
            const cass_byte_t* bytes = nullptr;
            size_t size = 0;
            cass_int32_t scale = 0;
            if (CASS_OK != cass_value_get_decimal(in_value, &bytes, &size, &scale))
            {
                GetterFailed(in_log, in_code, DECIMAL_TEXT.m_method, DECIMAL_TEXT.m_text);
            }
            return DecodeVarint(bytes, size, scale, true);
        }

        // A varint is read as raw bytes, which are its two's complement form. It has no decimal
        // places, so the scale is fixed at 0.
        Support::TDWExactNumericType ReadVarint(const CassValue* in_value, Support::ILogger* in_log,
                                                quarn_int32 in_code)
        {
            const cass_byte_t* bytes = nullptr;
            size_t size = 0;
            ReadValueBytes(in_value, bytes, size, in_code, in_log, NUMERIC_TEXT.m_method, NUMERIC_TEXT.m_text);
            return DecodeVarint(bytes, size, 0, false);
        }

        // UUIDs and time UUIDs share this path. The text argument is left to the caller so that
        // the log tells whether a GUID column or a text form was being made.
        Support::TDWGuid ReadGuid(const CassValue* in_value, Support::ILogger* in_log, quarn_int32 in_code,
                                  const GetterText& in_text)
        {
            return UuidToGuid(ReadTyped<CassUuid, cass_value_get_uuid>(in_value, in_log, in_code, in_text));
        }
    }

    // Writes the native structure of the SQL type straight to out_value and returns true, or
    // returns false with out_value untouched if the type is not one of those below. The value must
    // not be null, which the callers test first, and out_value must have room for the structure. A
    // refused getter throws.
    bool CODataConverter::DecodeFixedValue(const CassValue* in_value, quarn_int16 in_sqlType, void* out_value,
                                           Support::ILogger* in_log)
    {
        switch (in_sqlType)
        {
        case SQL_BIT:
            // The bit is written as one byte that is exactly 0 or 1, independent of how the driver
            // represents its boolean.
            TargetAs<quarn_uint8>(out_value) =
                (cass_true == ReadTyped<cass_bool_t, cass_value_get_bool>(in_value, in_log, in_sqlType, BIT_TEXT)) ? 1 : 0;
            return true;
        case SQL_TINYINT:
            TargetAs<cass_int8_t>(out_value) = ReadTyped<cass_int8_t, cass_value_get_int8>(in_value, in_log, in_sqlType, TINYINT_TEXT);
            return true;
        case SQL_SMALLINT:
            TargetAs<cass_int16_t>(out_value) =
                ReadTyped<cass_int16_t, cass_value_get_int16>(in_value, in_log, in_sqlType, SMALLINT_TEXT);
            return true;
        case SQL_INTEGER:
            TargetAs<cass_int32_t>(out_value) =
                ReadTyped<cass_int32_t, cass_value_get_int32>(in_value, in_log, in_sqlType, INTEGER_TEXT);
            return true;
        case SQL_BIGINT:
            TargetAs<cass_int64_t>(out_value) =
                ReadTyped<cass_int64_t, cass_value_get_int64>(in_value, in_log, in_sqlType, BIGINT_TEXT);
            return true;
        case SQL_REAL:
            TargetAs<cass_float_t>(out_value) = ReadTyped<cass_float_t, cass_value_get_float>(in_value, in_log, in_sqlType, REAL_TEXT);
            return true;
        // Both SQL types are eight-byte doubles in ODBC; the four-byte float is SQL_REAL above.
        case SQL_FLOAT:
        case SQL_DOUBLE:
            TargetAs<cass_double_t>(out_value) =
                ReadTyped<cass_double_t, cass_value_get_double>(in_value, in_log, in_sqlType, FLOAT_TEXT);
            return true;
        case SQL_GUID:
            TargetAs<Support::TDWGuid>(out_value) = ReadGuid(in_value, in_log, in_sqlType, GUID_TEXT);
            return true;
        // ODBC has two codes each for dates, times and timestamps. Both lead to the same
        // structure, so a column may be described with either one.
        case SQL_DATE:
        case SQL_TYPE_DATE:
            TargetAs<Support::TDWDate>(out_value) =
                DayNumberToDate(ReadTyped<cass_uint32_t, cass_value_get_uint32>(in_value, in_log, in_sqlType, DATE_TEXT));
            return true;
        case SQL_TIME:
        case SQL_TYPE_TIME:
            TargetAs<Support::TDWTime>(out_value) =
                NanosecondsToTime(ReadTyped<cass_int64_t, cass_value_get_int64>(in_value, in_log, in_sqlType, TIME_TEXT));
            return true;
        case SQL_TIMESTAMP:
        case SQL_TYPE_TIMESTAMP:
            TargetAs<Support::TDWTimestamp>(out_value) = MillisecondsToUtc(
                ReadTyped<cass_int64_t, cass_value_get_int64>(in_value, in_log, in_sqlType, TIMESTAMP_TEXT));
            return true;
        default:
            return false;
        }
    }

    // Tells how many bytes DecodeFixedValue will write for a pair of types, or 0 if the pair is
    // not a direct match. The sizes repeat the structures used there, so a type changed in one of
    // the two methods has to be changed in the other.
    quarn_size_t CODataConverter::GetDirectValueSize(quarn_int32 in_valueType, quarn_int16 in_sqlType)
    {
        switch (in_valueType)
        {
        case CASS_VALUE_TYPE_INT:
            return (SQL_INTEGER == in_sqlType) ? sizeof(cass_int32_t) : 0;
        case CASS_VALUE_TYPE_BIGINT:
            return (SQL_BIGINT == in_sqlType) ? sizeof(cass_int64_t) : 0;
        case CASS_VALUE_TYPE_SMALL_INT:
            return (SQL_SMALLINT == in_sqlType) ? sizeof(cass_int16_t) : 0;
        case CASS_VALUE_TYPE_TINY_INT:
            return (SQL_TINYINT == in_sqlType) ? sizeof(cass_int8_t) : 0;
        case CASS_VALUE_TYPE_DOUBLE:
            return ((SQL_DOUBLE == in_sqlType) || (SQL_FLOAT == in_sqlType)) ? sizeof(cass_double_t) : 0;
        case CASS_VALUE_TYPE_FLOAT:
            return (SQL_REAL == in_sqlType) ? sizeof(cass_float_t) : 0;
        case CASS_VALUE_TYPE_BOOLEAN:
            return (SQL_BIT == in_sqlType) ? sizeof(quarn_uint8) : 0;
        case CASS_VALUE_TYPE_TIMESTAMP:
            return ((SQL_TYPE_TIMESTAMP == in_sqlType) || (SQL_TIMESTAMP == in_sqlType)) ? sizeof(Support::TDWTimestamp)
                                                                                          : 0;
        case CASS_VALUE_TYPE_DATE:
            return ((SQL_TYPE_DATE == in_sqlType) || (SQL_DATE == in_sqlType)) ? sizeof(Support::TDWDate) : 0;
        case CASS_VALUE_TYPE_TIME:
            return ((SQL_TYPE_TIME == in_sqlType) || (SQL_TIME == in_sqlType)) ? sizeof(Support::TDWTime) : 0;
        case CASS_VALUE_TYPE_UUID:
        case CASS_VALUE_TYPE_TIMEUUID:
            return (SQL_GUID == in_sqlType) ? sizeof(Support::TDWGuid) : 0;
        default:
            return 0;
        }
    }

    // The counterpart of GetDirectValueSize for values of varying length: true means that the
    // bytes from ReadDirectBytes can be used as they are. A UUID or an address read as SQL_VARCHAR
    // is not such a pair, since its text has to be made first.
    bool CODataConverter::IsDirectBytesPair(quarn_int32 in_valueType, quarn_int16 in_sqlType)
    {
        switch (in_valueType)
        {
        case CASS_VALUE_TYPE_TEXT:
        case CASS_VALUE_TYPE_VARCHAR:
        case CASS_VALUE_TYPE_ASCII:
            return (SQL_VARCHAR == in_sqlType) || (SQL_WVARCHAR == in_sqlType);
        case CASS_VALUE_TYPE_BLOB:
            return (SQL_VARBINARY == in_sqlType) || (SQL_LONGVARBINARY == in_sqlType);
        default:
            return false;
        }
    }

    // Hands out a pointer to the value's own bytes without copying them, so it must be used before
    // the row is left. The SQL type only selects the wording of a possible error.
    void CODataConverter::ReadDirectBytes(const CassValue* in_value, quarn_int16 in_sqlType,
                                          const cass_byte_t*& out_bytes, size_t& out_size, Support::ILogger* in_log)
    {
        const GetterText& text = ((SQL_VARBINARY == in_sqlType) || (SQL_LONGVARBINARY == in_sqlType)) ? BINARY_TEXT
                                                                                                        : STRING_TEXT;
        ReadValueBytes(in_value, out_bytes, out_size, in_sqlType, in_log, text.m_method, text.m_text);
    }

    // Decides in stages: null first, then the fixed-size types, then exact numbers and binary data
    // by the SQL type, and finally character targets by the Cassandra type. A UUID thus becomes a
    // structure for SQL_GUID but 36 characters of text for SQL_WVARCHAR.
    bool CODataConverter::ConvertCassValueToSqlData(quarn_int32 in_valueType, const CassValue* in_value,
                                                    quarn_int16 in_sqlType, Support::SqlData* io_data,
                                                    quarn_signed_native in_offset, quarn_signed_native in_maxSize,
                                                    Support::ILogger* in_log)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(in_log, CONV_NS, CONV_CLASS, "ConvertCassValueToSqlData");
        if ((nullptr == in_value) || cass_value_is_null(in_value))
        {
            io_data->SetNull(true);
            return false;
        }

        // The null test above has to come first, because the typed getters refuse a null value and
        // would turn it into an error.
        if (DecodeFixedValue(in_value, in_sqlType, io_data->GetBuffer(), in_log))
        {
            return false;
        }
        const cass_byte_t* bytes = nullptr;
        size_t size = 0;
        switch (in_sqlType)
        {
        case SQL_DECIMAL:
            // The whole structure, with its scale and sign, is assigned at once and only after
            // decoding has succeeded; if ReadDecimal throws, the target is unchanged.
            TargetBufferAs<Support::TDWExactNumericType>(io_data) = ReadDecimal(in_value, in_log, in_sqlType);
            return false;
        case SQL_NUMERIC:
            TargetBufferAs<Support::TDWExactNumericType>(io_data) = ReadVarint(in_value, in_log, in_sqlType);
            return false;
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
            ReadDirectBytes(in_value, in_sqlType, bytes, size, in_log);
            return DSI::DSITypeUtilities::OutputVarBinaryData(bytes, size, io_data, in_offset, in_maxSize);
        // Leaves the switch for the character part below, where the Cassandra type decides what is
        // written.
        case SQL_VARCHAR:
        case SQL_WVARCHAR:
            break;
        default:
            ThrowCOError("CORetrieveFailed", {DecimalParameter(in_sqlType), u"Unmatched SQL type"});
        }

        // Character targets: the bytes as Cassandra sent them, or a text form.
        quarn_string text;
        switch (in_valueType)
        {
        case CASS_VALUE_TYPE_UUID:
        case CASS_VALUE_TYPE_TIMEUUID:
        {
            // The text forms of a UUID and an address fit a buffer of their own.
            char guid[Support::TDWGuid::TEXT_LENGTH];
            ReadGuid(in_value, in_log, in_sqlType, UUID_TEXT).ToCharArray(guid, false);
            return DSI::DSITypeUtilities::OutputVarBinaryData(guid, sizeof(guid), io_data, in_offset, in_maxSize);
        }
        case CASS_VALUE_TYPE_INET:
        {
            char address[INET_TEXT_CAPACITY];
            const quarn_size_t length = FormatCassInet(
                ReadTyped<CassInet, cass_value_get_inet>(in_value, in_log, in_sqlType, INET_TEXT), address);
            // The length comes from FormatCassInet and leaves out the terminating zero. For an
            // empty address it is 0, which gives an empty text and not a null.
            return DSI::DSITypeUtilities::OutputVarBinaryData(address, length, io_data, in_offset, in_maxSize);
        }
        case CASS_VALUE_TYPE_LIST:
        case CASS_VALUE_TYPE_MAP:
        case CASS_VALUE_TYPE_SET:
            ConvertCollectionToString(in_valueType, in_value, text);
            break;
        case CASS_VALUE_TYPE_UDT:
            ConvertUdtToString(in_value, text);
            break;
        case CASS_VALUE_TYPE_TUPLE:
            ConvertTupleToString(in_value, text);
            break;
        default:
            // Text columns take this way, so their characters arrive without the quotes that
            // ConvertCassValueToString puts around them.
            ReadDirectBytes(in_value, in_sqlType, bytes, size, in_log);
            return DSI::DSITypeUtilities::OutputVarBinaryData(bytes, size, io_data, in_offset, in_maxSize);
        }
        // The text is built anew on each call, also when a long value is fetched in pieces. The
        // offset then refers to the same text again, because the value has not changed in between.
        return DSI::DSITypeUtilities::OutputVarBinaryData(text.data(), text.size(), io_data, in_offset, in_maxSize);
    }

    // ---------------------------------------------------------------- text forms

    void CODataConverter::ConvertCassValueToString(quarn_int32 in_valueType, const CassValue* in_value,
                                                   quarn_string& out_text)
    {
        using Support::NumberConverter;
        // This method replaces the contents of its output, whereas the collection, tuple, user
        // type and duration methods append to theirs. A caller that is building up a longer text
        // needs a separate string here.
        out_text.clear();
        char buffer[64];
        const cass_byte_t* bytes = nullptr;
        size_t size = 0;
        const quarn_int32 code = in_valueType;
        switch (in_valueType)
        {
        case CASS_VALUE_TYPE_ASCII:
        case CASS_VALUE_TYPE_TEXT:
        case CASS_VALUE_TYPE_VARCHAR:
        {
            // A CQL string literal: a quote inside is written twice.
            ReadValueBytes(in_value, bytes, size, code, nullptr, STRING_TEXT.m_method, STRING_TEXT.m_text);
            // Room for the bytes and the two outer quotes; inner quotes make the text grow beyond
            // it, as with it's, which becomes 'it''s'.
            out_text.reserve(size + 2);
            out_text.push_back('\'');
            for (size_t i = 0; i < size; ++i)
            {
                const char character = static_cast<char>(bytes[i]);
                if ('\'' == character)
                {
                    out_text.push_back('\'');
                }
                out_text.push_back(character);
            }
            out_text.push_back('\'');
            return;
        }
        case CASS_VALUE_TYPE_BIGINT:
        case CASS_VALUE_TYPE_COUNTER:
            out_text = NumberConverter::ConvertInt64ToString(
                ReadTyped<cass_int64_t, cass_value_get_int64>(in_value, nullptr, code, BIGINT_TEXT));
            return;
        case CASS_VALUE_TYPE_INT:
            out_text = NumberConverter::ConvertInt32ToString(
                ReadTyped<cass_int32_t, cass_value_get_int32>(in_value, nullptr, code, INTEGER_TEXT));
            return;
        case CASS_VALUE_TYPE_SMALL_INT:
            out_text = NumberConverter::ConvertInt16ToString(
                ReadTyped<cass_int16_t, cass_value_get_int16>(in_value, nullptr, code, SMALLINT_TEXT));
            return;
        case CASS_VALUE_TYPE_TINY_INT:
            out_text = NumberConverter::ConvertInt8ToString(
                ReadTyped<cass_int8_t, cass_value_get_int8>(in_value, nullptr, code, TINYINT_TEXT));
            return;
        case CASS_VALUE_TYPE_VARINT:
        case CASS_VALUE_TYPE_DECIMAL:
            try
            {
                // A varint has no scale and can be printed directly. A decimal goes through
                // DecimalLiteral, which keeps a negative scale by writing an exponent.
                out_text = (CASS_VALUE_TYPE_VARINT == in_valueType)
                                   ? ReadVarint(in_value, nullptr, code).ToString(true)
                                   : DecimalLiteral(ReadDecimal(in_value, nullptr, code));
            }
            catch (const Support::ErrorException& e)
            {
                // Text already: a number past the engine's digits is written
                // whole.
                if (!IsCOError(e, DIGITS_KEY) || !NumberTextOf(in_value, out_text))
                {
                    // The error goes on if it is of another kind or if even NumberTextOf has no
                    // text to offer. Otherwise out_text has been filled by the second condition,
                    // and the exception ends here.
                    throw;
                }
            }
            return;
        case CASS_VALUE_TYPE_DOUBLE:
            out_text = NumberConverter::ConvertDoubleToString(
                ReadTyped<cass_double_t, cass_value_get_double>(in_value, nullptr, code, FLOAT_TEXT));
            return;
        case CASS_VALUE_TYPE_FLOAT:
            out_text = NumberConverter::ConvertFloatToString(
                ReadTyped<cass_float_t, cass_value_get_float>(in_value, nullptr, code, REAL_TEXT));
            return;
        case CASS_VALUE_TYPE_BOOLEAN:
            out_text =
                (cass_true == ReadTyped<cass_bool_t, cass_value_get_bool>(in_value, nullptr, code, BIT_TEXT)) ? "true" : "false";
            return;
        case CASS_VALUE_TYPE_BLOB:
        {
            static const char HEX[] = "0123456789ABCDEF";
            // A CQL blob literal: 0x and two digits a byte (an empty blob is 0x).
            ReadValueBytes(in_value, bytes, size, code, nullptr, BINARY_TEXT.m_method, BINARY_TEXT.m_text);
            out_text.reserve(2 * size + 2);
            out_text = "0x";
            for (size_t i = 0; i < size; ++i)
            {
                // The upper half of the byte comes first, so AB is written as A and then B.
                out_text.push_back(HEX[bytes[i] >> 4]);
                out_text.push_back(HEX[bytes[i] & 0x0F]);
            }
            return;
        }
        case CASS_VALUE_TYPE_UUID:
        case CASS_VALUE_TYPE_TIMEUUID:
            out_text = ReadGuid(in_value, nullptr, code, UUID_TEXT).ToString();
            return;
        case CASS_VALUE_TYPE_INET:
            ConvertCassInetToString(ReadTyped<CassInet, cass_value_get_inet>(in_value, nullptr, code, INET_TEXT), out_text);
            return;
        case CASS_VALUE_TYPE_DATE:
        {
            const Support::TDWDate date =
                DayNumberToDate(ReadTyped<cass_uint32_t, cass_value_get_uint32>(in_value, nullptr, code, DATE_TEXT));
            // The precision pads the digits without counting the sign, so the year -5 is written
            // as -0005 and the year 800 as 0800.
            std::snprintf(buffer, sizeof(buffer), "%.4d-%.2u-%.2u", static_cast<int>(date.Year),
                          static_cast<unsigned>(date.Month), static_cast<unsigned>(date.Day));
            out_text = buffer;
            return;
        }
        case CASS_VALUE_TYPE_TIME:
        {
            const Support::TDWTime time =
                NanosecondsToTime(ReadTyped<cass_int64_t, cass_value_get_int64>(in_value, nullptr, code, TIME_TEXT));
            std::snprintf(buffer, sizeof(buffer), "%.2u:%.2u:%.2u", static_cast<unsigned>(time.Hour),
                          static_cast<unsigned>(time.Minute), static_cast<unsigned>(time.Second));
            out_text = buffer;
            return;
        }
        case CASS_VALUE_TYPE_TIMESTAMP:
        {
            const Support::TDWTimestamp ts =
                MillisecondsToUtc(ReadTyped<cass_int64_t, cass_value_get_int64>(in_value, nullptr, code, TIMESTAMP_TEXT));
            int length = std::snprintf(buffer, sizeof(buffer), "%.4d-%.2u-%.2u %.2u:%.2u:%.2u",
                                       static_cast<int>(ts.Year), static_cast<unsigned>(ts.Month),
                                       static_cast<unsigned>(ts.Day), static_cast<unsigned>(ts.Hour),
                                       static_cast<unsigned>(ts.Minute), static_cast<unsigned>(ts.Second));
            if ((0 != ts.Fraction) && (length > 0))
            {
                // The fraction counts nanoseconds, so it needs nine places with leading zeros: 5
                // milliseconds are 5000000 and must read .005000000.
                std::snprintf(buffer + length, sizeof(buffer) - static_cast<size_t>(length), ".%.9u",
                              static_cast<unsigned>(ts.Fraction));
            }
            out_text = buffer;
            return;
        }
        case CASS_VALUE_TYPE_LIST:
        case CASS_VALUE_TYPE_SET:
        case CASS_VALUE_TYPE_MAP:
            ConvertCollectionToString(in_valueType, in_value, out_text);
            return;
        case CASS_VALUE_TYPE_UDT:
            ConvertUdtToString(in_value, out_text);
            return;
        case CASS_VALUE_TYPE_TUPLE:
            ConvertTupleToString(in_value, out_text);
            return;
        default:
            // A duration would end here too, which is why AppendTextOf handles it before calling
            // this method.
            ThrowCOError("COUnsupportedType", {CassTypeWords(in_valueType)});
        }
    }

    // Appends to io_text without clearing it, so nested collections can write into the text of the
    // outer one. A map with two entries reads {1: 'a', 2: 'b'}, a list [1, 2] and a set {1, 2}.
    void CODataConverter::ConvertCollectionToString(quarn_int32 in_valueType, const CassValue* in_value,
                                                    quarn_string& io_text)
    {
        // How each kind of collection opens, closes and is walked.
        struct CollectionForm
        {
            // The driver walks a map with an iterator of its own, so the function that creates it
            // belongs to the form, as does the error to raise when it creates none.
            quarn_int32 m_type;
            char m_open;
            char m_close;
            CassIterator* (*m_iterate)(const CassValue*);
            const char* m_nullKey;
        };
        static const CollectionForm FORMS[] = {
            {CASS_VALUE_TYPE_LIST, '[', ']', cass_iterator_from_collection, "CONullListIterator"},
            {CASS_VALUE_TYPE_SET, '{', '}', cass_iterator_from_collection, "CONullSetIterator"},
            {CASS_VALUE_TYPE_MAP, '{', '}', cass_iterator_from_map, "CONullMapIterator"},
        };
        const CollectionForm* form = nullptr;
        for (const CollectionForm& candidate : FORMS)
        {
            form = (candidate.m_type == in_valueType) ? &candidate : form;
        }
        // The loop leaves form null when no row of the table has the type, so this test must stay
        // ahead of the first use of form.
        if (nullptr == form)
        {
            ThrowCOError("COUnsupportedType", {CassTypeWords(in_valueType)});
        }
        const bool isMap = (CASS_VALUE_TYPE_MAP == in_valueType);
        io_text.push_back(form->m_open);
        CassIteratorHandle elements(form->m_iterate(in_value));
        if (!elements)
        {
            ThrowCOError(form->m_nullKey);
        }

        bool first = true;
        while (cass_iterator_next(elements.Get()))
        {
            if (!first)
            {
                io_text += ", ";
            }
            first = false;
            if (isMap)
            {
                // Key and value are both taken from the same position of the iterator, which moves
                // on only with the next turn of the loop.
                const CassValue* key = cass_iterator_get_map_key(elements.Get());
                const CassValue* value = cass_iterator_get_map_value(elements.Get());
                // The type is taken from the key itself and not from the column, so nested
                // collections and user types find their way back into the matching method.
                AppendTextOf(cass_value_type(key), key, io_text);
                io_text += ": ";
                AppendTextOf(cass_value_type(value), value, io_text);
            }
            else
            {
                const CassValue* value = cass_iterator_get_value(elements.Get());
                AppendTextOf(cass_value_type(value), value, io_text);
            }
        }
        io_text.push_back(form->m_close);
    }

    void CODataConverter::ConvertDurationToString(const CassValue* in_value, quarn_string& io_text)
    {
        cass_int32_t months = 0;
        cass_int32_t days = 0;
        cass_int64_t nanoseconds = 0;
        if (CASS_OK != cass_value_get_duration(in_value, &months, &days, &nanoseconds))
        {
            ThrowCOError("COUnsupportedType", {DecimalParameter(CASS_VALUE_TYPE_DURATION)});
        }
        // CQL's duration literal, as Cassandra writes it: the sign once, then
        // each unit that is not zero, largest first.
        const size_t start = io_text.size();
        if ((months < 0) || (days < 0) || (nanoseconds < 0))
        {
            io_text.push_back('-');
        }
        // The position behind the sign, kept to find out at the end whether any unit has been
        // written.
        const size_t digits = io_text.size();
        // Writes the whole units and returns what is left for the next smaller one; an amount
        // below one unit, zero included, passes through without a trace. 14 months give 1y and
        // return 2, which then give 2mo.
        auto append = [&io_text](quarn_uint64 in_amount, quarn_uint64 in_unit, const char* in_suffix) {
            if (in_amount < in_unit)
            {
                return in_amount;
            }
            io_text += Support::NumberConverter::ConvertUInt64ToString(in_amount / in_unit);
            io_text += in_suffix;
            return in_amount % in_unit;
        };
        // The lowest 64-bit value has no positive counterpart, so the negation is done in unsigned
        // arithmetic, where it comes out right.
        const auto magnitude = [](cass_int64_t in_value) {
            return (in_value < 0) ? (0 - static_cast<quarn_uint64>(in_value)) : static_cast<quarn_uint64>(in_value);
        };
        // Months, days and nanoseconds are kept apart and not carried into each other, since a
        // month has no fixed number of days and a day no fixed number of hours.
        append(append(magnitude(months), 12, "y"), 1, "mo");
        append(magnitude(days), 1, "d");
        // 5400000000000 nanoseconds give 1h with 1800000000000 left, and those give 30m with
        // nothing left, so the smaller units stay out of the text.
        quarn_uint64 rest = magnitude(nanoseconds);
        for (const auto& [unit, suffix] : {std::pair<quarn_uint64, const char*>{3600000000000ull, "h"},
                                           {60000000000ull, "m"},
                                           {1000000000ull, "s"},
                                           {1000000ull, "ms"},
                                           {1000ull, "us"},
                                           {1ull, "ns"}})
        {
            rest = append(rest, unit, suffix);
        }
        // With all three parts zero no unit has been written. An empty text would not read as a
        // duration, so zero is spelled out with a unit.
        if (io_text.size() == digits)
        {
            io_text.resize(start);
            io_text += "0s";
        }
    }

    // Appends the items in order, separated by commas: a tuple of 1, null and a reads (1, null,
    // 'a'). Nested tuples come back to this method.
    void CODataConverter::ConvertTupleToString(const CassValue* in_value, quarn_string& io_text)
    {
        io_text.push_back('(');
        CassIteratorHandle items(cass_iterator_from_tuple(in_value));
        if (!items)
        {
            ThrowCOError("CONullTupleIterator");
        }
        // Set with the first item, whether or not it is null, so that a null in front is followed
        // by a comma like any other item.
        bool shown = false;
        while (cass_iterator_next(items.Get()))
        {
            const CassValue* item = cass_iterator_get_value(items.Get());
            if (shown)
            {
                io_text += ", ";
            }
            shown = true;
            // A missing element keeps its place, as CQL writes it.
            if ((nullptr == item) || cass_value_is_null(item))
            {
                io_text += "null";
                continue;
            }
            const quarn_int32 type = cass_value_type(item);
            if (CASS_VALUE_TYPE_TUPLE == type)
            {
                ConvertTupleToString(item, io_text);
            }
            else
            {
                AppendTextOf(type, item, io_text);
            }
        }
        io_text.push_back(')');
    }

    // Writes name and value of each field, for example {street: 'Main', "No": 5}. Null fields are
    // written out with their names as well, so the text shows the whole type.
    void CODataConverter::ConvertUdtToString(const CassValue* in_value, quarn_string& io_text)
    {
        io_text.push_back('{');
        CassIteratorHandle fields(cass_iterator_fields_from_user_type(in_value));
        if (!fields)
        {
            ThrowCOError("CONullUDTIterator");
        }
        bool first = true;
        while (cass_iterator_next(fields.Get()))
        {
            if (!first)
            {
                io_text += ", ";
            }
            first = false;
            const char* name = nullptr;
            size_t length = 0;
            cass_iterator_get_user_type_field_name(fields.Get(), &name, &length);
            if (nullptr != name)
            {
                AppendFieldName(quarn_string(name, length), io_text);
            }
            io_text += ": ";
            const CassValue* value = cass_iterator_get_user_type_field_value(fields.Get());
            if ((nullptr == value) || cass_value_is_null(value))
            {
                io_text += "null";
                continue;
            }
            const quarn_int32 type = cass_value_type(value);
            // Nested kinds append straight to io_text. Through AppendTextOf they would give the
            // same text by way of a temporary string.
            switch (type)
            {
            case CASS_VALUE_TYPE_LIST:
            case CASS_VALUE_TYPE_SET:
            case CASS_VALUE_TYPE_MAP:
                ConvertCollectionToString(type, value, io_text);
                break;
            case CASS_VALUE_TYPE_UDT:
                ConvertUdtToString(value, io_text);
                break;
            case CASS_VALUE_TYPE_TUPLE:
                ConvertTupleToString(value, io_text);
                break;
            default:
                AppendTextOf(type, value, io_text);
                break;
            }
        }
        io_text.push_back('}');
    }

    // 3723000000005 becomes '01:02:03.000000005'. Without a fraction the text ends after the
    // seconds.
    quarn_string CODataConverter::TimeLiteral(cass_int64_t in_nanoseconds)
    {
        const Support::TDWTime time = NanosecondsToTime(in_nanoseconds);
        char buffer[32];
        int length = std::snprintf(buffer, sizeof(buffer), "'%.2u:%.2u:%.2u", static_cast<unsigned>(time.Hour),
                                   static_cast<unsigned>(time.Minute), static_cast<unsigned>(time.Second));
        if ((0 != time.Fraction) && (length > 0))
        {
            length += std::snprintf(buffer + length, sizeof(buffer) - static_cast<size_t>(length), ".%.9u",
                                    static_cast<unsigned>(time.Fraction));
        }
        // The opening quote is part of the format above, so only the closing one is missing here.
        return quarn_string(buffer) + "'";
    }

    // 0 becomes '1970-01-01 00:00:00+0000'.
    quarn_string CODataConverter::TimestampLiteral(cass_int64_t in_milliseconds)
    {
        const Support::TDWTimestamp ts = MillisecondsToUtc(in_milliseconds);
        char buffer[64];
        const int length = std::snprintf(buffer, sizeof(buffer), "'%.4d-%.2u-%.2u %.2u:%.2u:%.2u",
                                         static_cast<int>(ts.Year), static_cast<unsigned>(ts.Month),
                                         static_cast<unsigned>(ts.Day), static_cast<unsigned>(ts.Hour),
                                         static_cast<unsigned>(ts.Minute), static_cast<unsigned>(ts.Second));
        if ((0 != ts.Fraction) && (length > 0))
        {
            // Cassandra keeps timestamps in milliseconds, so the fraction is cut from nanoseconds
            // to three places: 5000000 / 1000000 is 5, written as .005.
            std::snprintf(buffer + length, sizeof(buffer) - static_cast<size_t>(length), ".%.3u",
                          static_cast<unsigned>(ts.Fraction / 1000000));
        }
        // The offset pins the literal to UTC. Without one Cassandra would read the time in a time
        // zone of its own, and the same text could mean another moment.
        return quarn_string(buffer) + "+0000'";
    }

    quarn_string CODataConverter::DecimalLiteral(const Support::TDWExactNumericType& in_value)
    {
        if (in_value.GetScale() >= 0)
        {
            return in_value.ToString(true);
        }
        Support::TDWExactNumericType unscaled = in_value;
        // Works on a copy, whose exponent of 0 leaves the bare digits. 12 with scale -3 becomes
        // 12E+3; written as 12000 it would be equal in value but come back with a scale of 0.
        unscaled.m_exponent = 0;
        return unscaled.ToString(true) + "E+" + std::to_string(-in_value.GetScale());
    }

    void CODataConverter::ConvertCassInetToString(const CassInet& in_inet, quarn_string& out_text)
    {
        char buffer[INET_TEXT_CAPACITY];
        const quarn_size_t length = FormatCassInet(in_inet, buffer);
        out_text.assign(buffer, length);
    }

    // out_text must have room for INET_TEXT_CAPACITY characters. The result is the length of the
    // text without its terminating zero.
    quarn_size_t CODataConverter::FormatCassInet(const CassInet& in_inet, char* out_text)
    {
        // IPv6 has the longer text form, so a buffer that holds it holds an IPv4 address too. The
        // check stops the build if the capacity is ever set too low.
        static_assert(INET_TEXT_CAPACITY >= INET6_ADDRSTRLEN);
        const char* text = nullptr;
        switch (in_inet.address_length)
        {
        // An address without bytes is a valid empty value and gives an empty text. Any length
        // other than this, 4 or 16 is refused below.
        case 0:
            out_text[0] = '\0';
            return 0;
        case CASS_INET_V4_LENGTH:
            text = inet_ntop(AF_INET, in_inet.address, out_text, INET_TEXT_CAPACITY);
            break;
        case CASS_INET_V6_LENGTH:
            text = inet_ntop(AF_INET6, in_inet.address, out_text, INET_TEXT_CAPACITY);
            break;
        default:
            ThrowCOError("CORetrieveFailed", {u"16", u"Unrecognized format"});
        }
        if (nullptr == text)
        {
            ThrowCOError("CORetrieveFailed", {u"16", DecimalParameter(errno)});
        }
        return std::strlen(out_text);
    }
}
}
