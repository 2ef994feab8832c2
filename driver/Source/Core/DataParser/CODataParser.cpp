// CODataParser: reading a composite literal in CQL's notation, element by
// element against the column's type, into the client library's values.
#include "Core/DataParser/CODataParser.h"

#include "Core/Calendar/COCalendar.h"
#include "Core/Conversion/CODataConverter.h"
#include "Core/DSI/COError.h"
#include "Core/Client/CassHandle.h"

#include "DSI/Core/DSITypeUtilities.h"
#include "Support/Exceptions/NumberConversionException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <sql.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace Quarn
{
namespace ZizedovirIROZ
{
    namespace dataparser_detail
    {
        using Support::quarn_string;
        using Support::quarn_wstring;

        // Reads text in CQL notation by recursive descent, steered by the column's record, and
        // sets the values through the client library. A LiteralReader keeps one cursor over the
        // text; ReadValue picks the reader for the type, composites call back into it for their
        // parts, and scalars end in SetScalar. A composite is filled through an inner holder, then
        // attached to its parent or handed to a root holder that owns nothing yet. Bad text is
        // reported with its place. Given an echo string, the same pass also writes the value back
        // as a CQL literal.
        constexpr const char* PARSER_NS = "Quarn::ZizedovirIROZ";
        constexpr const char* PARSER_CLASS = "CODataParser";

        // The first factor is made 64 bits wide so that the product, 86,400,000,000,000, is
        // computed without overflow. It is the first value past the end of a day, so the time
        // check compares with >=.
        constexpr cass_int64_t NANOSECONDS_PER_DAY = cass_int64_t{86400} * 1000000000;

        // For " ab " first is 1 and last is 2, giving substr(1, 2). Text of nothing but spaces has
        // to leave early, because there is no first position to cut from.
        quarn_string Trimmed(const quarn_string& in_text)
        {
            const size_t first = in_text.find_first_not_of(" \t\r\n");
            if (quarn_string::npos == first)
            {
                return quarn_string();
            }
            const size_t last = in_text.find_last_not_of(" \t\r\n");
            return in_text.substr(first, last - first + 1);
        }

        // The same four characters as in Trimmed, so that the cursor and the trimming agree on
        // what a space is.
        bool IsSpace(char in_character)
        {
            return (' ' == in_character) || ('\t' == in_character) || ('\r' == in_character) ||
                   ('\n' == in_character);
        }

        // Decides in ConvertStringToCassUdtObject whether a text is read as a literal with
        // brackets and quotes or taken as one scalar as it stands.
        bool IsComposite(quarn_int32 in_type)
        {
            return (CASS_VALUE_TYPE_LIST == in_type) || (CASS_VALUE_TYPE_SET == in_type) ||
                   (CASS_VALUE_TYPE_MAP == in_type) || (CASS_VALUE_TYPE_TUPLE == in_type) ||
                   (CASS_VALUE_TYPE_UDT == in_type);
        }

        // These types are the strict ones: ReadScalar demands quotes for them, and SetScalar keeps
        // their surrounding spaces, which it trims for the other types.
        bool IsTextType(quarn_int32 in_type)
        {
            return (CASS_VALUE_TYPE_ASCII == in_type) || (CASS_VALUE_TYPE_TEXT == in_type) ||
                   (CASS_VALUE_TYPE_VARCHAR == in_type);
        }

        // The types CQL writes as quoted strings.
        bool IsQuotedType(quarn_int32 in_type)
        {
            // For the last four types quotes are allowed but not demanded, since ReadScalar
            // refuses a bare value for the text types alone.
            return IsTextType(in_type) || (CASS_VALUE_TYPE_INET == in_type) || (CASS_VALUE_TYPE_DATE == in_type) ||
                   (CASS_VALUE_TYPE_TIME == in_type) || (CASS_VALUE_TYPE_TIMESTAMP == in_type);
        }

        // An unknown or composite type gives "?" instead of an error, because SetElement builds
        // its message text before SetScalar has had the chance to refuse the type.
        const char* ScalarTypeName(quarn_int32 in_type)
        {
            switch (in_type)
            {
            case CASS_VALUE_TYPE_ASCII: return "ascii";
            case CASS_VALUE_TYPE_TEXT:
            case CASS_VALUE_TYPE_VARCHAR: return "text";
            case CASS_VALUE_TYPE_BIGINT: return "bigint";
            case CASS_VALUE_TYPE_COUNTER: return "counter";
            case CASS_VALUE_TYPE_INT: return "int";
            case CASS_VALUE_TYPE_SMALL_INT: return "smallint";
            case CASS_VALUE_TYPE_TINY_INT: return "tinyint";
            case CASS_VALUE_TYPE_DOUBLE: return "double";
            case CASS_VALUE_TYPE_FLOAT: return "float";
            case CASS_VALUE_TYPE_BOOLEAN: return "boolean";
            case CASS_VALUE_TYPE_BLOB: return "blob";
            case CASS_VALUE_TYPE_DECIMAL: return "decimal";
            case CASS_VALUE_TYPE_VARINT: return "varint";
            case CASS_VALUE_TYPE_TIMESTAMP: return "timestamp";
            case CASS_VALUE_TYPE_DATE: return "date";
            case CASS_VALUE_TYPE_TIME: return "time";
            case CASS_VALUE_TYPE_UUID: return "uuid";
            case CASS_VALUE_TYPE_TIMEUUID: return "timeuuid";
            case CASS_VALUE_TYPE_INET: return "inet";
            case CASS_VALUE_TYPE_DURATION: return "duration";
            default: return "?";
            }
        }

        // The CQL name of the record's type, for messages.
        quarn_string TypeText(const SourceColumnRecord& in_record)
        {
            const std::vector<SourceColumnRecord>& children = in_record.m_nestedRecords;
            // Calls TypeText again for the children, so nesting is written out in full: a map of
            // int to a list of bigint reads "map<int, list<bigint>>".
            auto joined = [&children]() {
                quarn_string text;
                for (const SourceColumnRecord& child : children)
                {
                    text += (text.empty() ? "" : ", ") + TypeText(child);
                }
                return text;
            };
            switch (in_record.m_valueType)
            {
            case CASS_VALUE_TYPE_LIST: return "list<" + joined() + ">";
            case CASS_VALUE_TYPE_SET: return "set<" + joined() + ">";
            case CASS_VALUE_TYPE_MAP: return "map<" + joined() + ">";
            case CASS_VALUE_TYPE_TUPLE: return "tuple<" + joined() + ">";
            case CASS_VALUE_TYPE_UDT:
            {
                // The type's name is taken from the first field's record when there are fields,
                // and from the record itself otherwise. ReadUserType chooses the same way for its
                // lookup, so the message and the lookup agree.
                const quarn_string& name = children.empty() ? in_record.m_typeName : children.front().m_typeName;
                return name.empty() ? quarn_string("user-defined type") : name;
            }
            default: return ScalarTypeName(in_record.m_valueType);
            }
        }

        // Text of the input shown in a message: long texts are cut.
        quarn_string Shown(const quarn_string& in_text)
        {
            constexpr size_t LIMIT = 40;
            return (in_text.size() <= LIMIT) ? in_text : (in_text.substr(0, LIMIT) + "...");
        }

        // The statement's text is at fault, not the driver: 22018, with the
        // place (from 1) where the reading stopped.
        [[noreturn]] void RefuseAt(const quarn_string& in_typeText, size_t in_at, const quarn_string& in_reason)
        {
            // in_at counts from 0 and the message from 1: a fault at the first character is shown
            // as place 1. The parameters go in the order type, place, reason.
            throw Support::ErrorException(
                    Support::DIAG_INVALID_CHAR_VAL_FOR_CAST, CO_MESSAGE_COMPONENT,
                    quarn_wstring("COCompositeTextRefused"),
                    std::vector<quarn_wstring>{quarn_wstring(in_typeText),
                                               Support::NumberConverter::ConvertUInt64ToWString(in_at + 1),
                                               quarn_wstring(in_reason)});
        }

        // An element that is a value of its type's kind, but one the type
        // cannot hold: 22003 for a number, 22008 for a time.
        [[noreturn]] void RefuseRangeAt(Support::DiagState in_state, const quarn_string& in_element,
                                        const quarn_string& in_typeText, size_t in_at)
        {
            // Here the order is element, type, place, and the element is cut by Shown so that a
            // long value does not swamp the message.
            throw Support::ErrorException(
                    in_state, CO_MESSAGE_COMPONENT, quarn_wstring("COCompositeElementOutOfRange"),
                    std::vector<quarn_wstring>{quarn_wstring(Shown(in_element)), quarn_wstring(in_typeText),
                                               Support::NumberConverter::ConvertUInt64ToWString(in_at + 1)});
        }

        // Where one converted value goes in the holder.
        struct Destination
        {
            // Both references are borrowed, so a Destination is made for one call and must not
            // outlive the holder or the record that the name comes from.
            COValueHolder& m_holder;
            // Used when the holder has a user-defined type, whose fields are set by name.
            const quarn_string& m_name;
            // Used when the holder has a tuple, whose items are set by position; a collection
            // appends and needs neither.
            quarn_uint16 m_index;
        };

// Pastes the suffix into the client library's function names: int64 gives
// cass_collection_append_int64, cass_user_type_set_int64_by_name_n or cass_tuple_set_int64. The
// value arguments appear three times but are evaluated in one branch at most. A holder with
// nothing in it yields CASS_OK and stores nothing, which lets CqlLiteralOf check and echo a lone
// scalar without a place to put it.
#define QUARN_PARSER_SET(destination, suffix, ...)                                                                     \
    ((nullptr != (destination).m_holder.m_collection)                                                                  \
         ? cass_collection_append_##suffix((destination).m_holder.m_collection, __VA_ARGS__)                           \
         : ((nullptr != (destination).m_holder.m_userType)                                                             \
                ? cass_user_type_set_##suffix##_by_name_n((destination).m_holder.m_userType,                           \
                                                           (destination).m_name.c_str(),                               \
                                                           (destination).m_name.size(), __VA_ARGS__)                   \
                : ((nullptr != (destination).m_holder.m_tuple)                                                         \
                       ? cass_tuple_set_##suffix((destination).m_holder.m_tuple, (destination).m_index, __VA_ARGS__)   \
                       : CASS_OK)))

        bool IsHexDigit(char in_character)
        {
            // The cast matters where char is signed: a byte above 127 would become a negative
            // argument, for which isxdigit is undefined.
            return 0 != std::isxdigit(static_cast<unsigned char>(in_character));
        }

        // A timestamp in any of CQL's forms: 'T' or a space between the
        // date and the time, and a zone (Z, +hh, +hhmm, +hh:mm) after it.
        // Gives the text without its zone and the zone's offset.
        bool SplitZone(const quarn_string& in_text, quarn_string& out_local, quarn_int64& out_offsetMilliseconds)
        {
            out_local = in_text;
            out_offsetMilliseconds = 0;
            // The end of the date is found first because a date has hyphens of its own. A text
            // with no time part, such as "2024-01-05", returns here and its "-05" is not mistaken
            // for a zone.
            const size_t dateEnd = out_local.find_first_of("T ", 1);
            if (quarn_string::npos == dateEnd)
            {
                return true;
            }
            // Both spellings of the separator become a space, so the timestamp parser gets one
            // form.
            out_local[dateEnd] = ' ';
            if (!out_local.empty() && (('Z' == out_local.back()) || ('z' == out_local.back())))
            {
                out_local.pop_back();
                return true;
            }
            // Without a zone the last sign found is a hyphen of the date: in "2024-01-05 10:00" it
            // is at 7, ahead of the separator at 10, and the time is taken with offset 0.
            const size_t sign = out_local.find_last_of("+-");
            if ((quarn_string::npos == sign) || (sign < dateEnd))
            {
                return true;
            }
            quarn_string digits;
            for (size_t i = sign + 1; i < out_local.size(); ++i)
            {
                // A colon is skipped at the third place after the sign and nowhere else, so
                // "+05:30" passes, while "+0:530" reaches the digit test with its colon and fails.
                if ((':' == out_local[i]) && (3 == i - sign))
                {
                    continue;
                }
                if (!std::isdigit(static_cast<unsigned char>(out_local[i])))
                {
                    return false;
                }
                digits.push_back(out_local[i]);
            }
            // Two digits are hours alone, four are hours and minutes; "+5" and "+053" are refused,
            // not guessed at. After this check the substr and stoi calls below have digits to work
            // on.
            if ((2 != digits.size()) && (4 != digits.size()))
            {
                return false;
            }
            const int hours = std::stoi(digits.substr(0, 2));
            const int minutes = (4 == digits.size()) ? std::stoi(digits.substr(2, 2)) : 0;
            if ((hours > 23) || (minutes > 59))
            {
                return false;
            }
            // "+05:30" gives (5 * 60 + 30) * 60000 = 19800000, and "-08" gives -28800000. The sign
            // is that of the zone, so the caller has to subtract the offset to reach UTC.
            out_offsetMilliseconds = (('-' == out_local[sign]) ? -1 : 1) * (hours * 60 + minutes) * quarn_int64{60000};
            // Trimmed again because a space may stand before the sign, as in "10:00:00 +0000".
            out_local = Trimmed(out_local.substr(0, sign));
            return true;
        }

        // The text between two of the quote, each quote inside written
        // twice: a CQL string constant ('), or a quoted identifier (")
        // taken as it is.
        quarn_string QuotedIn(char in_quote, const quarn_string& in_text)
        {
            quarn_string quoted(1, in_quote);
            for (const char character : in_text)
            {
                // Every character is copied and a quote is then copied once more, so it's in
                // single quotes becomes 'it''s'.
                quoted.push_back(character);
                if (in_quote == character)
                {
                    quoted.push_back(in_quote);
                }
            }
            quoted.push_back(in_quote);
            return quoted;
        }

        // A floating value as a CQL constant, with the digits that give it
        // back.
        quarn_string FloatingLiteral(double in_value, int in_digits)
        {
            // Handled apart from the formatting below, since printf would write nan and inf, which
            // are not the words CQL uses for these constants.
            if (std::isnan(in_value))
            {
                return "NaN";
            }
            if (std::isinf(in_value))
            {
                return (in_value < 0) ? "-Infinity" : "Infinity";
            }
            char buffer[40];
            // The longest result at 17 digits, a sign, the point and a three-digit exponent
            // included, is 24 characters and fits the buffer.
            std::snprintf(buffer, sizeof(buffer), "%.*g", in_digits, in_value);
            return buffer;
        }

        // A scalar text that is no value of its type.
        struct NotAValue
        {
        };

        // One scalar element's text into its place, and when asked its CQL
        // literal; io_cut is set where a timestamp's fraction past
        // milliseconds was dropped. The client library's answer is given
        // back: its refusal is the driver's fault, not the text's.
        CassError SetScalar(const Destination& in_destination, quarn_int32 in_type, const quarn_string& in_text,
                            quarn_string* out_literal = nullptr, bool* io_cut = nullptr)
        {
            // The trimmed copy serves the types for which outer spaces mean nothing. The text
            // types below work on in_text, where spaces belong to the value.
            const quarn_string text = Trimmed(in_text);
            quarn_string literal;
            CassError result = CASS_OK;
            switch (in_type)
            {
            case CASS_VALUE_TYPE_ASCII:
            case CASS_VALUE_TYPE_TEXT:
            case CASS_VALUE_TYPE_VARCHAR:
            {
                // Written out because the macro pastes one suffix into three names, and the
                // library's string functions do not share one: the user type's is
                // set_string_by_name_n, the others end in string_n. The length is passed along, so
                // the value does not end at a zero byte. No literal is set, which the end of the
                // method relies on.
                COValueHolder& holder = in_destination.m_holder;
                const quarn_string& name = in_destination.m_name;
                result = (nullptr != holder.m_collection)
                                 ? cass_collection_append_string_n(holder.m_collection, in_text.data(), in_text.size())
                                 : ((nullptr != holder.m_userType)
                                            ? cass_user_type_set_string_by_name_n(holder.m_userType, name.c_str(),
                                                                                  name.size(), in_text.data(),
                                                                                  in_text.size())
                                            : ((nullptr != holder.m_tuple)
                                                       ? cass_tuple_set_string_n(holder.m_tuple, in_destination.m_index,
                                                                                 in_text.data(), in_text.size())
                                                       : CASS_OK));
            }
                break;
            case CASS_VALUE_TYPE_BIGINT:
            case CASS_VALUE_TYPE_COUNTER:
            {
                // The converter throws on bad text, and SetElement turns that into a refusal with
                // a place. The literal is made from the converted number, not copied from the
                // input, and the integer types below do the same.
                const quarn_int64 value = Support::NumberConverter::ConvertStringToInt64(text);
                result = QUARN_PARSER_SET(in_destination, int64, value);
                literal = std::to_string(value);
                break;
            }
            case CASS_VALUE_TYPE_INT:
            {
                const quarn_int32 value = Support::NumberConverter::ConvertStringToInt32(text);
                result = QUARN_PARSER_SET(in_destination, int32, value);
                literal = std::to_string(value);
                break;
            }
            case CASS_VALUE_TYPE_SMALL_INT:
            {
                const quarn_int16 value = Support::NumberConverter::ConvertStringToInt16(text);
                result = QUARN_PARSER_SET(in_destination, int16, value);
                literal = std::to_string(value);
                break;
            }
            case CASS_VALUE_TYPE_TINY_INT:
            {
                const quarn_int8 value = Support::NumberConverter::ConvertStringToInt8(text);
                result = QUARN_PARSER_SET(in_destination, int8, value);
                // to_string promotes the 8-bit value to int, so 65 is written as "65" and not as
                // the character 'A'.
                literal = std::to_string(value);
                break;
            }
            case CASS_VALUE_TYPE_DOUBLE:
            {
                const double value = Support::NumberConverter::ConvertWStringToDouble(quarn_wstring(text));
                result = QUARN_PARSER_SET(in_destination, double, value);
                // Seventeen significant digits are enough for a double to read back as the same
                // value; a float needs nine, used in the next case.
                literal = FloatingLiteral(value, 17);
                break;
            }
            case CASS_VALUE_TYPE_FLOAT:
            {
                const float value = Support::NumberConverter::ConvertWStringToFloat(quarn_wstring(text));
                result = QUARN_PARSER_SET(in_destination, float, value);
                literal = FloatingLiteral(value, 9);
                break;
            }
            case CASS_VALUE_TYPE_BOOLEAN:
            {
                // Case is ignored, so "TRUE" is accepted and echoed as "true". Numbers such as "1"
                // are not booleans here.
                quarn_string word = text;
                for (char& character : word)
                {
                    character = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
                }
                if (("true" != word) && ("false" != word))
                {
                    throw NotAValue();
                }
                result = QUARN_PARSER_SET(in_destination, bool, ("true" == word) ? cass_true : cass_false);
                literal = word;
                break;
            }
            case CASS_VALUE_TYPE_BLOB:
            {
                // The prefix is optional on input and left out of hex, so the digit checks see
                // digits alone; the literal gets a lower-case "0x" back in either case.
                quarn_string hex =
                        ((0 == text.compare(0, 2, "0x")) || (0 == text.compare(0, 2, "0X"))) ? text.substr(2) : text;
                // Two hex digits a byte: an odd digit is no byte.
                for (const char digit : hex)
                {
                    if (!IsHexDigit(digit))
                    {
                        throw NotAValue();
                    }
                }
                // "0xabc" has three digits and is refused instead of being padded or cut.
                if (0 != (hex.size() % 2))
                {
                    throw NotAValue();
                }
                std::vector<quarn_uint8> bytes(hex.size() / 2);
                // "0x" alone is a valid empty blob. The vector then has no storage to convert
                // into, so the conversion is skipped and zero bytes are set.
                if (!bytes.empty())
                {
                    DSI::DSITypeUtilities::HexStringToBinary(hex.data(), hex.size(), bytes.data());
                }
                result = QUARN_PARSER_SET(in_destination, bytes, bytes.data(), bytes.size());
                literal = "0x" + hex;
                break;
            }
            case CASS_VALUE_TYPE_DECIMAL:
            case CASS_VALUE_TYPE_VARINT:
            {
                // Decimal and varint share one path through an exact number, which avoids the
                // rounding a double would bring.
                Support::TDWExactNumericType value(text.c_str(), static_cast<quarn_int32>(text.size()), true);
                std::vector<cass_byte_t> bytes;
                const bool isDecimal = (CASS_VALUE_TYPE_DECIMAL == in_type);
                CODataConverter::ConvertNumericToVarint(value, isDecimal, false, bytes);
                // A decimal goes to the library as its unscaled bytes plus a scale, so 12.34 is
                // 1234 with scale 2. A varint has no scale and is set as plain bytes.
                result = isDecimal ? QUARN_PARSER_SET(in_destination, decimal, bytes.data(), bytes.size(),
                                                      static_cast<cass_int32_t>(value.GetScale()))
                                   : QUARN_PARSER_SET(in_destination, bytes, bytes.data(), bytes.size());
                literal = isDecimal ? CODataConverter::DecimalLiteral(value) : value.ToString(true);
                break;
            }
            case CASS_VALUE_TYPE_TIMESTAMP:
            {
                quarn_string local;
                quarn_int64 offset = 0;
                // The zone has to come off first, because what remains is parsed as a plain date
                // and time and the offset is applied to the result.
                if (!SplitZone(text, local, offset))
                {
                    throw NotAValue();
                }
                const Support::TDWTimestamp timestamp(local.c_str(), local.size(), true);
                quarn_int64 milliseconds = 0;
                CheckTimestampTimeOfDay(timestamp);
                if (!TimestampToMilliseconds(timestamp, milliseconds))
                {
                    // This carries the general-error state, so within SetElement it ends as "is
                    // not a value of type timestamp" and not as a range error.
                    ThrowCOError("COTimestampConversionError", {quarn_wstring(text)});
                }
                // Fraction counts nanoseconds and a millisecond is 1000000 of them: .123 leaves no
                // remainder, .123456 leaves 456000 and sets the flag. The flag is not cleared
                // here, so one cut element marks the whole read.
                if ((nullptr != io_cut) && (0 != (timestamp.Fraction % 1000000)))
                {
                    *io_cut = true;
                }
                // Subtracting moves local time to UTC: 10:00 at +05:30 becomes 04:30. The literal
                // is made afterwards, from the value that is actually stored.
                milliseconds -= offset;
                result = QUARN_PARSER_SET(in_destination, int64, milliseconds);
                literal = CODataConverter::TimestampLiteral(milliseconds);
                break;
            }
            case CASS_VALUE_TYPE_DATE:
            {
                const Support::TDWDate date(quarn_wstring(text), true);
                quarn_int64 days = 0;
                if (!DateToDayCount(date, days))
                {
                    ThrowCOError("CODateConversionError", {quarn_wstring(text)});
                }
                // Cassandra's date is an unsigned day count with 1970-01-01 in the middle of the
                // range: day 0 is stored as 2147483648 and the day before it as 2147483647. The
                // sum is made in 64 bits so that negative days work out before the cast.
                result = QUARN_PARSER_SET(in_destination, uint32,
                                          static_cast<cass_uint32_t>(days + (quarn_int64{1} << 31)));
                char buffer[32];
                // Padding gives the fixed form CQL expects: year 2024, month 1, day 5 is written
                // '2024-01-05', with the quotes.
                std::snprintf(buffer, sizeof(buffer), "'%.4d-%.2u-%.2u'", static_cast<int>(date.Year),
                              static_cast<unsigned>(date.Month), static_cast<unsigned>(date.Day));
                literal = buffer;
                break;
            }
            case CASS_VALUE_TYPE_TIME:
            {
                const Support::TDWTime time(quarn_wstring(text), true);
                // The cast on the hour makes the whole sum 64 bits wide. 01:02:03.5 gives 3723
                // seconds, then 3723500000000 nanoseconds.
                const cass_int64_t nanoseconds =
                        (static_cast<cass_int64_t>(time.Hour) * 3600 + time.Minute * 60 + time.Second) * 1000000000 +
                        time.Fraction;
                // The end of the day is outside the range: 24:00:00 equals the limit and is
                // refused.
                if ((nanoseconds < 0) || (nanoseconds >= NANOSECONDS_PER_DAY))
                {
                    // The overflow state is what makes SetElement report an element out of range
                    // and not a text of the wrong kind, so it has to stay with this check.
                    throw Support::ErrorException(Support::DIAG_DATETIME_FIELD_OVERFLOW, CO_MESSAGE_COMPONENT,
                                                  quarn_wstring("COInvalidTime"));
                }
                result = QUARN_PARSER_SET(in_destination, int64, nanoseconds);
                literal = CODataConverter::TimeLiteral(nanoseconds);
                break;
            }
            case CASS_VALUE_TYPE_UUID:
            case CASS_VALUE_TYPE_TIMEUUID:
            {
                const Support::TDWGuid guid(text.c_str(), text.size(), true);
                // The literal stays empty, because CQL writes a uuid without quotes and the
                // trimmed text can be used as it is.
                result = QUARN_PARSER_SET(in_destination, uuid, CODataConverter::ConvertGuidToCassUuid(guid.GetGuid()));
                break;
            }
            case CASS_VALUE_TYPE_INET:
                result = QUARN_PARSER_SET(in_destination, inet, CODataConverter::ConvertStringToCassInet(text));
                literal = "'" + text + "'";
                break;
            default:
                // SetElement recognizes this key and lets it through unchanged, since a type the
                // driver does not handle says nothing about the text. A duration ends here.
                ThrowCOError("COUnsupportedType", {Support::NumberConverter::ConvertInt32ToWString(in_type),
                                                   Support::NumberConverter::ConvertInt32ToWString(in_type)});
            }
            // An empty literal is the sign that the case above left the writing to this line: text
            // types are quoted from the untrimmed input, a uuid is taken bare.
            if (nullptr != out_literal)
            {
                *out_literal = !literal.empty() ? literal : (IsTextType(in_type) ? QuotedIn('\'', in_text) : text);
            }
            return result;
        }

        void LogElements(Support::ILogger* in_log, size_t in_count, const quarn_string& in_text)
        {
            // CqlLiteralOf reads without a log, so null is an ordinary case. in_count is the
            // number of parts and not of entries: a map of two pairs arrives as 4.
            if (nullptr != in_log)
            {
                in_log->LogInfo(PARSER_NS, PARSER_CLASS, "Parse", "Vector Size : %zu Query : %s", in_count,
                                in_text.c_str());
            }
        }

        using CassTupleHandle = CassHandle<CassTuple, cass_tuple_free>;
        using CassCollectionHandle = CassHandle<CassCollection, cass_collection_free>;
        using CassUserTypeHandle = CassHandle<CassUserType, cass_user_type_free>;

        // Puts a built composite value into the holder given, or hands it
        // over to a holder that owns nothing.
        template <typename T, typename HandleT, typename AppendFn, typename UdtFn, typename TupleFn>
        void Attach(COValueHolder& io_holder, const quarn_string& in_name, quarn_uint16 in_index, HandleT& io_value,
                    AppendFn in_append, UdtFn in_setByName, TupleFn in_setAt, T** out_owned)
        {
            // The holder is tested in the same order as in QUARN_PARSER_SET, so scalars and
            // composites of one holder go to the same object.
            CassError result = CASS_OK;
            if (nullptr != io_holder.m_collection)
            {
                // Get lends the pointer for the call; the handle still owns the inner value and
                // frees it when the caller returns.
                result = in_append(io_holder.m_collection, io_value.Get());
            }
            else if (nullptr != io_holder.m_userType)
            {
                result = in_setByName(io_holder.m_userType, in_name.c_str(), in_name.size(), io_value.Get());
            }
            else if (nullptr != io_holder.m_tuple)
            {
                result = in_setAt(io_holder.m_tuple, in_index, io_value.Get());
            }
            else
            {
                *out_owned = io_value.Release();
                // The released pointer is now the holder's, whose destructor frees it. No library
                // call was made, so there is no result to check.
                return;
            }
            CODataConverter::CheckHandedOver(result, SQL_VARCHAR, nullptr);
        }

        // Where a value stands, which decides whether it may be null and
        // how a bare one ends.
        enum class Place
        {
            WHOLE,   // the whole text
            ELEMENT, // an element of a list or set, or a map's value
            KEY,     // a map's key: a bare value ends at its colon
            ITEM     // a tuple's item or a user-defined type's field
        };

        // Reads one literal in CQL's notation from its first character to
        // its last against the column's type. Each step consumes text or
        // refuses it, so no input is read without end; nothing is dropped,
        // cut or made up: a text that is not a value of the type is refused
        // at the place where it stops being one.
        class LiteralReader
        {
        public:
            // With an echo, the value read is also written there as a CQL
            // literal of the column's type.
            LiteralReader(const quarn_string& in_text, const CassSchemaMeta* in_schema, Support::ILogger* in_log,
                          quarn_string* out_echo = nullptr)
                : m_text(in_text), m_schema(in_schema), m_log(in_log), m_echo(out_echo)
            {
            }

            void ReadWhole(COValueHolder& io_holder, const SourceColumnRecord& in_record, quarn_uint16 in_index)
            {
                // Set before the reading starts, because a refusal at the first character already
                // names the column's type.
                m_typeText = TypeText(in_record);
                ReadValue(Destination{io_holder, in_record.m_columnName, in_index}, in_record, Place::WHOLE);
                SkipSpace();
                // Spaces may follow the value, other text may not: "[1] x" is refused at place 5.
                // By then the value is already in the holder, and a root holder frees it in its
                // destructor.
                if (!AtEnd())
                {
                    Refuse("the text goes on after the value ends");
                }
            }

            // Whether a timestamp's fraction past milliseconds was dropped.
            bool CutFraction() const { return m_cutFraction; }

        private:
            // Does nothing without an echo string, so the readers can call it at every step and
            // serve binding and literal writing alike.
            void Echo(const quarn_string& in_text) const
            {
                if (nullptr != m_echo)
                {
                    *m_echo += in_text;
                }
            }

            bool AtEnd() const { return m_at >= m_text.size(); }
            // The zero character at the end matches none of the characters the readers look for,
            // so they can test Current without asking for the end first.
            char Current() const { return AtEnd() ? '\0' : m_text[m_at]; }

            void SkipSpace()
            {
                while (!AtEnd() && IsSpace(m_text[m_at]))
                {
                    ++m_at;
                }
            }

            bool Consume(char in_character)
            {
                // Spaces are skipped even when the character is not found. The cursor then stands
                // on the offending character, which is what a refusal right after it reports.
                SkipSpace();
                if (in_character != Current())
                {
                    return false;
                }
                ++m_at;
                return true;
            }

            // The place reported is the cursor's. A caller that wants to blame an earlier point,
            // such as an opening quote, moves m_at back first.
            [[noreturn]] void Refuse(const quarn_string& in_reason) const { RefuseAt(m_typeText, m_at, in_reason); }

            [[noreturn]] void RefuseExpected(const char* in_what) const
            {
                // "[1" for a list of int gives "the text ends where ',' or ']' is expected", and
                // "[1 2]" gives "',' or ']' is expected, not '2'".
                Refuse(AtEnd() ? (quarn_string("the text ends where ") + in_what + " is expected")
                               : (quarn_string(in_what) + " is expected, not '" + Current() + "'"));
            }

            // The word null, whatever its case, not part of a longer word.
            bool AtNull() const
            {
                if (m_text.size() < m_at + 4)
                {
                    return false;
                }
                for (size_t i = 0; i < 4; ++i)
                {
                    if ("null"[i] != std::tolower(static_cast<unsigned char>(m_text[m_at + i])))
                    {
                        return false;
                    }
                }
                // The character after the word decides: "null]" and "null," are null, "nullable"
                // and "null_x" are not and go on to the type's own reader.
                const size_t after = m_at + 4;
                return (after >= m_text.size()) ||
                       !(std::isalnum(static_cast<unsigned char>(m_text[after])) || ('_' == m_text[after]));
            }

            void ReadValue(const Destination& in_destination, const SourceColumnRecord& in_record, Place in_place)
            {
                SkipSpace();
                // Tested ahead of the type, so null works alike for scalars and composites. A
                // quoted 'null' begins with its quote and remains a string.
                if (AtNull())
                {
                    if ((Place::ELEMENT == in_place) || (Place::KEY == in_place))
                    {
                        Refuse("a collection holds no null element");
                    }
                    m_at += 4;
                    Echo("null");
                    SetNull(in_destination);
                    return;
                }
                // The record picks the reader, not the text, and the nested calls hand down child
                // records. The recursion is therefore as deep as the column's type and does not
                // grow with the brackets in the input.
                switch (in_record.m_valueType)
                {
                case CASS_VALUE_TYPE_LIST:
                case CASS_VALUE_TYPE_SET:
                case CASS_VALUE_TYPE_MAP:
                    ReadCollection(in_destination, in_record);
                    break;
                case CASS_VALUE_TYPE_TUPLE:
                    ReadTuple(in_destination, in_record);
                    break;
                case CASS_VALUE_TYPE_UDT:
                    ReadUserType(in_destination, in_record);
                    break;
                default:
                    ReadScalar(in_destination, in_record, in_place);
                    break;
                }
            }

            // An item of a tuple or a field given as null is set null, so
            // that a field named twice keeps the last of its values.
            static void SetNull(const Destination& in_destination)
            {
                // A collection is not handled because ReadValue refuses null for its elements and
                // keys. A null as the whole text meets a root holder with nothing in it and leaves
                // it that way.
                CassError result = CASS_OK;
                if (nullptr != in_destination.m_holder.m_userType)
                {
                    result = cass_user_type_set_null_by_name_n(in_destination.m_holder.m_userType,
                                                               in_destination.m_name.c_str(),
                                                               in_destination.m_name.size());
                }
                else if (nullptr != in_destination.m_holder.m_tuple)
                {
                    result = cass_tuple_set_null(in_destination.m_holder.m_tuple, in_destination.m_index);
                }
                CODataConverter::CheckHandedOver(result, SQL_VARCHAR, nullptr);
            }

            const SourceColumnRecord& Child(const SourceColumnRecord& in_record, size_t in_position) const
            {
                // Keeps a type record without its children from being read out of bounds, for
                // example a map whose value type is not known.
                if (in_position >= in_record.m_nestedRecords.size())
                {
                    // The column's record lacks its element types: the
                    // driver's fault, the text cannot be read.
                    ThrowCOError("COInvalidCustomerInput");
                }
                return in_record.m_nestedRecords[in_position];
            }

            void ReadCollection(const Destination& in_destination, const SourceColumnRecord& in_record)
            {
                const quarn_int32 type = in_record.m_valueType;
                const bool isMap = (CASS_VALUE_TYPE_MAP == type);
                const bool isList = (CASS_VALUE_TYPE_LIST == type);
                // Sets and maps share the braces, so "{}" is an empty set or an empty map
                // according to the record.
                const char open = isList ? '[' : '{';
                const char close = isList ? ']' : '}';
                const size_t start = m_at;
                if (!Consume(open))
                {
                    RefuseExpected(isList ? "'[' opening a list" : (isMap ? "'{' opening a map" : "'{' opening a set"));
                }
                Echo(quarn_string(1, open));
                // The child records are looked up before the collection is made; a map needs both
                // the key's and the value's.
                const SourceColumnRecord& element = Child(in_record, 0);
                const SourceColumnRecord* value = isMap ? &Child(in_record, 1) : nullptr;
                const CassCollectionType kind =
                        isMap ? CASS_COLLECTION_TYPE_MAP
                              : ((CASS_VALUE_TYPE_SET == type) ? CASS_COLLECTION_TYPE_SET : CASS_COLLECTION_TYPE_LIST);
                // The column's own data type is preferred because it also tells the library the
                // element types; without it the kind alone is given. The 0 is an item count that
                // the library uses to reserve space, not a limit.
                CassCollectionHandle collection((nullptr != in_record.m_dataType)
                                                        ? cass_collection_new_from_data_type(in_record.m_dataType, 0)
                                                        : cass_collection_new(kind, 0));
                size_t count = 0;
                {
                    // This holder merely borrows the collection so that the elements have a
                    // destination. The handle above is the owner, so the pointer must be cleared
                    // before the holder is destroyed, or the collection would be freed twice.
                    COValueHolder inner;
                    inner.m_collection = collection.Get();
                    try
                    {
                        // The closing bracket is accepted without elements here and nowhere after
                        // a comma: in "[1,]" the loop asks for another value, finds ']' and
                        // refuses it.
                        if (!Consume(close))
                        {
                            const char* separator = isList ? "',' or ']'" : "',' or '}'";
                            for (;;)
                            {
                                // An append goes by order, so the index does not place anything in
                                // a collection; it merely fills the Destination.
                                const quarn_uint16 index = static_cast<quarn_uint16>(count);
                                Echo((0 == count) ? "" : ", ");
                                ReadValue(Destination{inner, element.m_columnName, index}, element,
                                          isMap ? Place::KEY : Place::ELEMENT);
                                ++count;
                                if (isMap)
                                {
                                    if (!Consume(':'))
                                    {
                                        RefuseExpected("':' after a map's key");
                                    }
                                    Echo(": ");
                                    // Key and value are appended one after the other to the same
                                    // collection, which is how the client library takes a map.
                                    // Changing the order would swap them.
                                    ReadValue(Destination{inner, value->m_columnName, index}, *value, Place::ELEMENT);
                                    // Counts the value as well as the key. The separator in the
                                    // echo still works, since it asks only whether the count is 0.
                                    ++count;
                                }
                                if (Consume(','))
                                {
                                    continue;
                                }
                                if (Consume(close))
                                {
                                    break;
                                }
                                RefuseExpected(separator);
                            }
                        }
                    }
                    catch (...)
                    {
                        // Clears the borrowed pointer on the way out too, because unwinding
                        // destroys the inner holder as well as the handle.
                        inner.m_collection = nullptr;
                        throw;
                    }
                    inner.m_collection = nullptr;
                }
                Echo(quarn_string(1, close));
                LogElements(m_log, count, m_text.substr(start, m_at - start));
                // Done after the inner holder is gone and the elements are complete. The last
                // argument is the slot that takes ownership when the destination holds nothing
                // yet.
                Attach(in_destination.m_holder, in_record.m_columnName, in_destination.m_index, collection,
                       cass_collection_append_collection, cass_user_type_set_collection_by_name_n,
                       cass_tuple_set_collection, &in_destination.m_holder.m_collection);
            }

            // A tuple in parentheses, of at most its type's items (those
            // left out are null); a value without them is its first item,
            // as CQL reads it.
            void ReadTuple(const Destination& in_destination, const SourceColumnRecord& in_record)
            {
                const std::vector<SourceColumnRecord>& items = in_record.m_nestedRecords;
                const size_t start = m_at;
                // Called for its check alone: a record without item types throws here, before
                // items[0] is touched below.
                Child(in_record, 0);
                // Made with a slot for each item of the type, and items that the text leaves out
                // are not set afterwards.
                CassTupleHandle tuple((nullptr != in_record.m_dataType) ? cass_tuple_new_from_data_type(in_record.m_dataType)
                                                                        : cass_tuple_new(items.size()));
                size_t count = 0;
                {
                    COValueHolder inner;
                    inner.m_tuple = tuple.Get();
                    try
                    {
                        Echo("(");
                        // Without the parenthesis one value is read as item 0 and no closing one
                        // is looked for. The echo adds both, so 5 for a tuple of int is written
                        // back as "(5)".
                        if (!Consume('('))
                        {
                            ReadValue(Destination{inner, items[0].m_columnName, 0}, items[0], Place::ITEM);
                            count = 1;
                        }
                        else
                        {
                            for (;;)
                            {
                                // Moves to the item itself, so that the refusal below points at it
                                // and not at the space in front.
                                SkipSpace();
                                // Checked before the read, which keeps items[count] in bounds. For
                                // a tuple of two, "(1, 2, 3)" is refused at place 8, where the 3
                                // stands.
                                if (count >= items.size())
                                {
                                    Refuse("the tuple has " + std::to_string(items.size()) +
                                           " items, the text more");
                                }
                                Echo((0 == count) ? "" : ", ");
                                ReadValue(Destination{inner, items[count].m_columnName,
                                                      static_cast<quarn_uint16>(count)},
                                          items[count], Place::ITEM);
                                ++count;
                                if (Consume(','))
                                {
                                    continue;
                                }
                                if (Consume(')'))
                                {
                                    break;
                                }
                                RefuseExpected("',' or ')'");
                            }
                        }
                    }
                    catch (...)
                    {
                        // The handle owns the tuple, as with collections: the inner holder must
                        // let go of it before either is destroyed.
                        inner.m_tuple = nullptr;
                        throw;
                    }
                    inner.m_tuple = nullptr;
                }
                Echo(")");
                LogElements(m_log, count, m_text.substr(start, m_at - start));
                Attach(in_destination.m_holder, in_record.m_columnName, in_destination.m_index, tuple,
                       cass_collection_append_tuple, cass_user_type_set_tuple_by_name_n, cass_tuple_set_tuple,
                       &in_destination.m_holder.m_tuple);
            }

            // A field's name: an identifier, whose case CQL ignores, or a
            // quoted one, taken as it is.
            const SourceColumnRecord& ReadField(const std::vector<SourceColumnRecord>& in_fields,
                                                const quarn_string& in_typeName)
            {
                SkipSpace();
                const size_t start = m_at;
                quarn_string name;
                bool quoted = false;
                if ('"' == Current())
                {
                    quoted = true;
                    for (++m_at;; ++m_at)
                    {
                        if (AtEnd())
                        {
                            // Goes back to the opening quote, since the end of the text would tell
                            // the reader little about where the name began.
                            m_at = start;
                            Refuse("the quoted field name has no closing '\"'");
                        }
                        if ('"' == m_text[m_at])
                        {
                            // A doubled quote stands for one in the name. The second is stepped
                            // over here and the loop's own increment moves past it.
                            if ((m_at + 1 < m_text.size()) && ('"' == m_text[m_at + 1]))
                            {
                                name.push_back('"');
                                ++m_at;
                                continue;
                            }
                            ++m_at;
                            break;
                        }
                        name.push_back(m_text[m_at]);
                    }
                }
                else
                {
                    while (!AtEnd() && (std::isalnum(static_cast<unsigned char>(Current())) || ('_' == Current())))
                    {
                        name.push_back(m_text[m_at++]);
                    }
                    if (name.empty())
                    {
                        RefuseExpected("a field name");
                    }
                }
                // The folded copy is kept beside the name as written, because an exact match is
                // still preferred and the message shows the original spelling.
                quarn_string folded = name;
                for (char& character : folded)
                {
                    character = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
                }
                const SourceColumnRecord* found = nullptr;
                for (const SourceColumnRecord& field : in_fields)
                {
                    // An exact match wins at once, whatever came before it. With fields Name and
                    // name, the unquoted Name finds the first and NAME falls back to the second;
                    // "NAME" in quotes finds neither and is refused.
                    if (field.m_columnName == name)
                    {
                        return field;
                    }
                    found = (!quoted && (nullptr == found) && (field.m_columnName == folded)) ? &field : found;
                }
                if (nullptr == found)
                {
                    m_at = start;
                    Refuse("the type " + in_typeName + " has no field " + name);
                }
                // The reference points into in_fields, which the caller depends on to compute the
                // field's index.
                return *found;
            }

            void ReadUserType(const Destination& in_destination, const SourceColumnRecord& in_record)
            {
                const std::vector<SourceColumnRecord>& fields = in_record.m_nestedRecords;
                const size_t start = m_at;
                if (!Consume('{'))
                {
                    RefuseExpected("'{' opening a user-defined type value");
                }
                const quarn_string typeName = fields.empty() ? in_record.m_typeName : fields.front().m_typeName;
                // The schema is asked first, by keyspace and then by type name. With no schema at
                // hand or no such keyspace the lookup gives null and the record's own data type is
                // tried next.
                const CassKeyspaceMeta* keyspace =
                        (nullptr == m_schema) ? nullptr
                                              : cass_schema_meta_keyspace_by_name(m_schema, in_record.m_keyspace.c_str());
                const CassDataType* dataType =
                        (nullptr == keyspace) ? nullptr : cass_keyspace_meta_user_type_by_name(keyspace, typeName.c_str());
                // The fallback is accepted only if it is itself a user-defined type, since the
                // value below is created from it.
                if ((nullptr == dataType) && (nullptr != in_record.m_dataType) &&
                    (CASS_VALUE_TYPE_UDT == cass_data_type_type(in_record.m_dataType)))
                {
                    dataType = in_record.m_dataType;
                }
                if (nullptr == dataType)
                {
                    ThrowCOError("COUDTTypeNotFound", {quarn_wstring(typeName)});
                }
                // From here the handle owns the value, so the throws in the loop below do not leak
                // it.
                CassUserTypeHandle value(cass_user_type_new_from_data_type(dataType));
                size_t pairs = 0;
                Echo("{");
                {
                    COValueHolder inner;
                    inner.m_userType = value.Get();
                    try
                    {
                        if (Consume('}'))
                        {
                            // Points at the opening brace, because the cursor has already passed
                            // the closing one.
                            m_at = start;
                            Refuse("a user-defined type value names at least one of its fields");
                        }
                        for (;;)
                        {
                            const SourceColumnRecord& field = ReadField(fields, typeName);
                            if (!Consume(':'))
                            {
                                RefuseExpected("':' after a field name");
                            }
                            // The position in the type, not in the text: the distance of the
                            // reference from the start of the vector. It is valid because
                            // ReadField returns an element of this same vector.
                            const quarn_uint16 index = static_cast<quarn_uint16>(&field - fields.data());
                            // The name is echoed as the record has it and in quotes, so a field
                            // found by its folded name keeps its real case in the literal.
                            Echo(((0 == pairs) ? "" : ", ") + QuotedIn('"', field.m_columnName) + ": ");
                            ReadValue(Destination{inner, field.m_columnName, index}, field, Place::ITEM);
                            ++pairs;
                            if (Consume(','))
                            {
                                continue;
                            }
                            if (Consume('}'))
                            {
                                break;
                            }
                            RefuseExpected("',' or '}'");
                        }
                    }
                    catch (...)
                    {
                        inner.m_userType = nullptr;
                        throw;
                    }
                    inner.m_userType = nullptr;
                }
                Echo("}");
                // Names and values are both counted, in line with the count of a map.
                LogElements(m_log, 2 * pairs, m_text.substr(start, m_at - start));
                Attach(in_destination.m_holder, in_record.m_columnName, in_destination.m_index, value,
                       cass_collection_append_user_type, cass_user_type_set_user_type_by_name_n,
                       cass_tuple_set_user_type, &in_destination.m_holder.m_userType);
            }

            // A quoted string: '...' or "..." with its quote written twice
            // inside, or $$...$$.
            quarn_string ReadQuoted()
            {
                const size_t start = m_at;
                quarn_string text;
                // Between dollar signs nothing is escaped: the string runs to the next $$, and
                // quotes inside it are ordinary characters.
                if ((0 == m_text.compare(m_at, 2, "$$")))
                {
                    const size_t end = m_text.find("$$", m_at + 2);
                    if (quarn_string::npos == end)
                    {
                        Refuse("the string has no closing $$");
                    }
                    text = m_text.substr(m_at + 2, end - m_at - 2);
                    m_at = end + 2;
                    return text;
                }
                // Either quote may open the string, and the same one has to close it; the other
                // kind inside is plain text.
                const char quote = m_text[m_at];
                for (++m_at;; ++m_at)
                {
                    if (AtEnd())
                    {
                        m_at = start;
                        Refuse(quarn_string("the string has no closing ") + quote);
                    }
                    if (quote == m_text[m_at])
                    {
                        // 'it''s' gives it's: one quote is kept, the second skipped, and the loop
                        // goes on. A single quote ends the string, with the cursor just past it.
                        if ((m_at + 1 < m_text.size()) && (quote == m_text[m_at + 1]))
                        {
                            text.push_back(quote);
                            ++m_at;
                            continue;
                        }
                        ++m_at;
                        return text;
                    }
                    text.push_back(m_text[m_at]);
                }
            }

            // A value written without quotes: a number, a boolean, a blob, a
            // uuid; times, timestamps, dates and addresses as the driver
            // once wrote them. It ends where a bracket, a separator or a
            // space does; a time or an address keeps its colons, and a
            // timestamp its space, save a map key's last colon.
            quarn_string ReadBare(quarn_int32 in_type, Place in_place)
            {
                // For these types a colon is part of the value, so it cannot end the value the way
                // it does for a number.
                const bool colons = (CASS_VALUE_TYPE_INET == in_type) || (CASS_VALUE_TYPE_TIME == in_type) ||
                                    (CASS_VALUE_TYPE_TIMESTAMP == in_type);
                // A timestamp has a space between date and time and so runs on to a separator. As
                // a map's key it stops at the space instead.
                const bool spaces = (CASS_VALUE_TYPE_TIMESTAMP == in_type) && (Place::KEY != in_place);
                const size_t start = m_at;
                while (!AtEnd())
                {
                    const char character = Current();
                    // strchr also matches the terminating zero, so a zero byte in the text ends
                    // the value too.
                    const bool ends = (nullptr != std::strchr(",]}){[('\"", character)) ||
                                      ((':' == character) && !colons) || (IsSpace(character) && !spaces);
                    if (ends)
                    {
                        break;
                    }
                    ++m_at;
                }
                size_t end = m_at;
                // Takes back the spaces that a timestamp picked up in front of its separator.
                while ((end > start) && IsSpace(m_text[end - 1]))
                {
                    --end;
                }
                // In {10:20:30: 5} the key is read as "10:20:30:" up to the space. Its last colon
                // is given back, leaving 10:20:30.
                if ((Place::KEY == in_place) && colons && (end > start) && (':' == m_text[end - 1]))
                {
                    --end;
                }
                // The cursor returns to the end of the value proper, so that ReadCollection finds
                // the colon it expects after a key.
                m_at = end;
                return m_text.substr(start, end - start);
            }

            void ReadScalar(const Destination& in_destination, const SourceColumnRecord& in_record, Place in_place)
            {
                const quarn_int32 type = in_record.m_valueType;
                SkipSpace();
                // Kept for SetElement, which reports the element's first character even though the
                // cursor has moved past the element by then.
                const size_t start = m_at;
                const bool quoted = ('\'' == Current()) || ('"' == Current()) || (0 == m_text.compare(m_at, 2, "$$"));
                quarn_string text;
                if (quoted)
                {
                    // '5' for an int is refused here, not converted quietly.
                    if (!IsQuotedType(type))
                    {
                        Refuse(quarn_string("a value of type ") + ScalarTypeName(type) + " is written without quotes");
                    }
                    text = ReadQuoted();
                }
                else
                {
                    if (IsTextType(type))
                    {
                        RefuseExpected("a quoted string");
                    }
                    text = ReadBare(type, in_place);
                    // Nothing was read because a separator, a bracket or the end came first, as in
                    // "[,1]" or "[1,]".
                    if (text.empty())
                    {
                        RefuseExpected((quarn_string("a value of type ") + ScalarTypeName(type)).c_str());
                    }
                }
                quarn_string literal;
                // The literal is echoed after the library's answer has been checked, so a value it
                // refused does not get into the echo.
                const CassError result = SetElement(in_destination, type, text, start, &literal);
                CODataConverter::CheckHandedOver(result, SQL_VARCHAR, nullptr);
                Echo(literal);
            }

        public:
            // The element's text as a value of its type; a text that is not
            // one is refused at its place.
            CassError SetElement(const Destination& in_destination, quarn_int32 in_type, const quarn_string& in_text,
                                 size_t in_at, quarn_string* out_literal = nullptr)
            {
                const char* typeName = ScalarTypeName(in_type);
                // Built ahead of the try block because more than one handler below ends in this
                // same reason.
                const quarn_string notAValue = "'" + Shown(in_text) + "' is not a value of type " + typeName;
                try
                {
                    return SetScalar(in_destination, in_type, in_text, out_literal, &m_cutFraction);
                }
                catch (const NotAValue&)
                {
                    // This refusal names the column's whole type, while a range refusal names the
                    // element's own. For a list of int, "abc" is reported against list<int> and
                    // 3000000000 against int.
                    RefuseAt(m_typeText, in_at, notAValue);
                }
                catch (const Support::NumberConversionOutOfRangeException&)
                {
                    // Stands before the ErrorException handler, since handlers are tried in order
                    // and this case has its own state.
                    RefuseRangeAt(Support::DIAG_NUMERIC_VAL_OUT_OF_RANGE, in_text, typeName, in_at);
                }
                catch (const Support::ErrorException& e)
                {
                    if (IsCOError(e, "COUnsupportedType"))
                    {
                        throw;
                    }
                    const Support::DiagState state = e.GetDiagState();
                    // These two states mean a value of the right kind that is too large or too
                    // late, so they are kept and passed on with the place added.
                    if ((Support::DIAG_NUMERIC_VAL_OUT_OF_RANGE == state) ||
                        (Support::DIAG_DATETIME_FIELD_OVERFLOW == state))
                    {
                        RefuseRangeAt(state, in_text, typeName, in_at);
                    }
                    // The remaining errors from the converters lose their own message here and
                    // become the one refusal, which tells where in the text the element stands.
                    RefuseAt(m_typeText, in_at, notAValue);
                }
            }

            // For a scalar that is set without ReadWhole. It has to be called before SetElement,
            // whose refusals would otherwise name no type.
            void SetTypeText(const SourceColumnRecord& in_record) { m_typeText = TypeText(in_record); }

        private:
            // A reference, not a copy: the text must live as long as the reader.
            const quarn_string& m_text;
            // May be null; user-defined types then depend on the data type in the record.
            const CassSchemaMeta* m_schema;
            Support::ILogger* m_log;
            // Appended to and not cleared, so the caller passes an empty string.
            quarn_string* m_echo;
            quarn_string m_typeText;
            // The offset of the next character to read, from 0. It goes backwards only to correct
            // a value's end or to point a refusal at an earlier place.
            size_t m_at = 0;
            bool m_cutFraction = false;
        };

        // The shared way in for binding: a reader without an echo, whose answer tells whether a
        // timestamp lost digits past milliseconds.
        bool ReadLiteral(COValueHolder& io_holder, const SourceColumnRecord& in_record,
                         const Support::quarn_string& in_text, quarn_uint16 in_index, const CassSchemaMeta* in_schema,
                         Support::ILogger* in_log)
        {
            LiteralReader reader(in_text, in_schema, in_log);
            reader.ReadWhole(io_holder, in_record, in_index);
            return reader.CutFraction();
        }
    }

    using namespace dataparser_detail;

    COValueHolder::~COValueHolder()
    {
        // Frees what the holder has at the end of its life, so a pointer borrowed from a handle
        // must be set to null before this runs.
        if (nullptr != m_collection)
        {
            cass_collection_free(m_collection);
        }
        if (nullptr != m_userType)
        {
            cass_user_type_free(m_userType);
        }
        if (nullptr != m_tuple)
        {
            cass_tuple_free(m_tuple);
        }
    }

    bool CODataParser::ConvertStringToCassUdtObject(COValueHolder& io_holder, const SourceColumnRecord& in_record,
                                                    const Support::quarn_string* in_text, quarn_uint16 in_index,
                                                    const CassSchemaMeta* in_schema, Support::ILogger* in_log)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(in_log, PARSER_NS, PARSER_CLASS, "ConvertStringToCassUdtObject");
        // No text, or exactly the lower-case word, leaves the holder untouched and returns false.
        // Other spellings go on: a composite reads NULL as null in ReadValue, while a scalar goes
        // to its conversion.
        if ((nullptr == in_text) || ("null" == *in_text))
        {
            return false;
        }
        try
        {
            if (IsComposite(in_record.m_valueType))
            {
                return ReadLiteral(io_holder, in_record, *in_text, in_index, in_schema, in_log);
            }
            // A scalar alone is its own text, without quotes.
            LiteralReader reader(*in_text, in_schema, in_log);
            // This path does not pass through ReadWhole, which would have set the name used in
            // refusals.
            reader.SetTypeText(in_record);
            // The place is 0 because the element is the whole text, so a refusal shows place 1.
            const CassError result = reader.SetElement(Destination{io_holder, in_record.m_columnName, in_index},
                                                       in_record.m_valueType, *in_text, 0);
            CODataConverter::CheckHandedOver(result, SQL_VARCHAR, nullptr);
            return reader.CutFraction();
        }
        catch (...)
        {
            if (nullptr != in_log)
            {
                // Written here, where the complete input is at hand; the exception itself shows
                // the type and the place, and goes on to the caller unchanged.
                in_log->LogError(PARSER_NS, PARSER_CLASS, "ConvertStringToCassUdtObject", "%s", in_text->c_str());
            }
            throw;
        }
    }

    Support::quarn_string CODataParser::CqlLiteralOf(const SourceColumnRecord& in_record,
                                                     const Support::quarn_string& in_text)
    {
        quarn_string literal;
        // Null for the schema and the log: user-defined types are then found through the record's
        // data type, and nothing is logged.
        LiteralReader reader(in_text, nullptr, nullptr, &literal);
        // Serves as the destination of a read made for its echo. A composite built on the way ends
        // up here and is freed on return.
        COValueHolder holder;
        // Being the full read, it also checks the text: "[1,2]" for a list of int comes back as
        // "[1, 2]", and a bad text throws before a literal is returned.
        reader.ReadWhole(holder, in_record, 0);
        return literal;
    }

    // The three methods from here on do the same work. The record's type decides how the text is
    // read, not the name called, and the answer about a cut fraction is dropped.
    void CODataParser::ParseAndPrepareCollection(COValueHolder& io_holder, const SourceColumnRecord& in_record,
                                                 const Support::quarn_string& in_text, quarn_uint16 in_index,
                                                 const CassSchemaMeta* in_schema, Support::ILogger* in_log)
    {
        ReadLiteral(io_holder, in_record, in_text, in_index, in_schema, in_log);
    }

    void CODataParser::ParseAndPrepareTuple(COValueHolder& io_holder, const SourceColumnRecord& in_record,
                                            const Support::quarn_string& in_text, quarn_uint16 in_index,
                                            const CassSchemaMeta* in_schema, Support::ILogger* in_log)
    {
        // Unlike ConvertStringToCassUdtObject this adds no handler, so a refusal leaves without
        // the input being logged as an error.
        ReadLiteral(io_holder, in_record, in_text, in_index, in_schema, in_log);
    }

    void CODataParser::ParseAndPrepareUDT(COValueHolder& io_holder, const SourceColumnRecord& in_record,
                                          const Support::quarn_string& in_text, quarn_uint16 in_index,
                                          const CassSchemaMeta* in_schema, Support::ILogger* in_log)
    {
        // The schema matters most here, as ReadUserType looks in it for the type before it turns
        // to the record.
        ReadLiteral(io_holder, in_record, in_text, in_index, in_schema, in_log);
    }

#undef QUARN_PARSER_SET
}
}
