// The exact-number routines that are not templates: the text writers, the
// bit, the readers and the single-field intervals.
#include "Support/TypedDataWrapper/ConversionFunctors/SqlNumericToCFunctor.h"

#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/TypedDataWrapper/IConversionSettings.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <sql.h>
#include <sqltypes.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <span>
#include <string>

namespace Quarn
{
namespace Support
{
    namespace SqlNumericToCDetail
    {
        /// The whole text of the value into out_text; returns its length.
        quarn_int32 FormText(const TDWExactNumericType& in_value, bool in_keepLeadingZero, bool in_truncateZero,
                             AsciiBuffer& out_text)
        {
            // Zero is written by hand here. With scale 2 it becomes "0.00" with a leading zero
            // kept and ".00" without, while in_truncateZero or a scale of 0 or less gives plain
            // "0". The switch in_truncateZero has no effect on other values.
            const quarn_int32 scale = in_value.GetScale();
            if (in_value.IsZero())
            {
                // "0" alone, or the scale's zeros after the point.
                const bool onlyZero = in_truncateZero || (scale <= 0);
                // The count is the scale's zeros plus the point, plus one more for a kept leading
                // zero: scale 2 gives 4 or 3. It leaves out the terminator, which is why Prepare
                // is asked for one character more.
                const quarn_size_t length =
                    onlyZero ? 1 : (static_cast<quarn_size_t>(scale) + (in_keepLeadingZero ? 2 : 1));
                char* text = out_text.Prepare(length + 1);
                if (onlyZero)
                {
                    text[0] = '0';
                }
                else
                {
                    // The optional leading zero moves position forward, so the point and the
                    // fraction zeros land right behind it. The characters written this way add up
                    // to length, and the terminator then goes at text[length].
                    char* position = text;
                    if (in_keepLeadingZero)
                    {
                        *position++ = '0';
                    }
                    *position++ = '.';
                    std::memset(position, '0', static_cast<quarn_size_t>(scale));
                }
                text[length] = '\0';
                return static_cast<quarn_int32>(length);
            }
            // A negative precision is raised to 0 before the cast, because as an unsigned size it
            // would turn into an enormous buffer request.
            const quarn_size_t digits = static_cast<quarn_size_t>(std::max<quarn_int32>(in_value.GetPrecision(), 0));
            // The buffer takes the larger of the value's own estimate and the digit count plus
            // two. ToCharArray receives a span of that same size, so the two must stay in step if
            // either is changed.
            const quarn_size_t size = std::max<quarn_size_t>(in_value.GetCharArraySize(in_keepLeadingZero), 2 + digits);
            char* text = out_text.Prepare(size);
            return static_cast<quarn_int32>(in_value.ToCharArray(std::span<char>(text, size), in_keepLeadingZero));
        }

        /// The characters of the sign and integer digits, or 1 for a value
        /// without integer digits: what a text may never lose.
        quarn_int32 GetShortestLength(const TDWExactNumericType& in_value)
        {
            // Zero needs a single character whatever its scale, since "0.00" can be cut down to
            // "0" without losing an integer digit.
            if (in_value.IsZero())
            {
                return 1;
            }
            const quarn_int32 precision = in_value.GetPrecision();
            const quarn_int32 scale = in_value.GetScale();
            // All digits lie behind the point, as in 0.25 with precision 2 and scale 2. The sign
            // is not counted for such a value, because WriteFormedText may replace a cut "-0.25"
            // by plain "0".
            if (precision <= scale)
            {
                return 1;
            }
            const quarn_int32 integerDigits = (scale > 0) ? (precision - scale) : precision;
            // With precision 5 and scale 2, 123.45 has 3 integer digits and needs 3 characters;
            // -123.45 needs 4, as losing the sign would change the value just as losing a digit
            // would.
            return integerDigits + (in_value.IsPositive() ? 0 : 1);
        }

        /// The same of a number's text: its sign and the digits before its
        /// point, 1 where none but a zero stands there.
        quarn_int32 GetShortestLength(const char* in_text, quarn_int32 in_length)
        {
            // The length is tested before the first character is read, so an empty text counts as
            // unsigned and ends up with the result 1.
            const quarn_int32 sign = ((in_length > 0) && ('-' == in_text[0])) ? 1 : 0;
            const char* point = static_cast<const char*>(std::memchr(in_text, '.', static_cast<quarn_size_t>(in_length)));
            // Without a point the whole text counts as integer part. For "-12.5" the point is at
            // offset 3, so 3 less the sign leaves 2 digits, and the result below is 3.
            const quarn_int32 integer = ((nullptr == point) ? in_length : static_cast<quarn_int32>(point - in_text)) - sign;
            // Both ".5" and "0.5" come here, as do their negative forms, so a text means the same
            // whether or not DropLeadingZero has been at it. The sign is left out because the
            // fallback text "0" has none.
            if ((integer <= 0) || ((1 == integer) && ('0' == in_text[sign])))
            {
                return 1;
            }
            return integer + sign;
        }

        bool HasNonZeroDigit(const char* in_text, quarn_int32 in_length)
        {
            // Signs, points and zeros are passed over, so "-0.0" gives false and "-0.01" gives
            // true. WriteFormedText uses this to tell whether a cut negative text still has a
            // value other than zero.
            for (quarn_int32 i = 0; i < in_length; ++i)
            {
                if ((in_text[i] >= '1') && (in_text[i] <= '9'))
                {
                    return true;
                }
            }
            return false;
        }

        bool HasDigit(const char* in_text, quarn_int32 in_length)
        {
            // Zeros count here, unlike in HasNonZeroDigit. An empty range gives false, and so do a
            // lone "-" or ".", the leftovers a short target can produce.
            return std::any_of(in_text, in_text + in_length, [](char c) { return (c >= '0') && (c <= '9'); });
        }

        /// A formed text within in_capacity (with a terminator when asked)
        /// into the target, or nothing for a null target. False when the sign
        /// and integer digits (in_shortest) do not fit; otherwise out_whole
        /// is the length of the whole text and out_kept the characters
        /// written.
        bool WriteFormedText(const char* in_text, quarn_int32 in_whole, quarn_int32 in_shortest, char* io_target,
                             quarn_int32 in_capacity, bool in_terminate, IConversionListener* in_listener,
                             quarn_int32& out_whole, quarn_int32& out_kept)
        {
            // The terminator takes its place out of in_capacity, so every comparison below adds it
            // to the text length.
            const quarn_int32 terminator = in_terminate ? 1 : 0;
            // This test comes before the one for a null target, so a call that only asks for the
            // length must also pass a capacity that holds the integer digits. On failure neither
            // out parameter is set.
            if (in_shortest + terminator > in_capacity)
            {
                in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE));
                return false;
            }
            // out_whole keeps the uncut length even when the text is shortened below, so a caller
            // can learn how much room the full text takes. Only out_kept follows the cut.
            out_whole = in_whole;
            out_kept = in_whole;
            if (nullptr == io_target)
            {
                return true;
            }
            const char* source = in_text;
            // For "12.345" in 5 characters with a terminator, 4 remain and "12.3" is written;
            // out_whole stays 6 and out_kept is 4.
            if (out_whole + terminator > in_capacity)
            {
                // Only fraction digits and the point are ever cut here.
                quarn_int32 kept = in_capacity - terminator;
                // A cut right behind the point would leave it dangling. "12.345" in 4 characters
                // with a terminator first keeps "12." and then drops the point, giving "12".
                if ((kept > 0) && ('.' == source[kept - 1]))
                {
                    --kept;
                }
                const bool negative = (in_whole > 0) && ('-' == in_text[0]);
                // The cut may leave no number, or a negative zero. ".5" cut to one character loses
                // its point and is empty, and "-0.05" cut to four is "-0.0"; both are written as
                // "0" instead.
                if (!HasDigit(source, kept) || (negative && !HasNonZeroDigit(source, kept)))
                {
                    // One character is sure to fit: both GetShortestLength functions return at
                    // least 1 for such texts, and the test at the top has already found room for
                    // that and the terminator.
                    source = "0";
                    kept = 1;
                }
                out_kept = kept;
                // Any cut is reported, even when the characters lost are zeros, as in "1.50" cut
                // to "1.5". It is a warning next to a true result, since the integer part is
                // intact.
                in_listener->Post(ConversionResult::MAKE_STRING_RIGHT_TRUNCATION());
            }
            // out_kept is the whole length or the cut one by now, and with the terminator it stays
            // within in_capacity in both cases.
            std::memcpy(io_target, source, static_cast<quarn_size_t>(out_kept));
            if (in_terminate)
            {
                io_target[out_kept] = '\0';
            }
            return true;
        }

        /// The value's text by WriteFormedText.
        bool WriteText(const TDWExactNumericType& in_value, char* io_target, quarn_int32 in_capacity,
                       bool in_keepLeadingZero, bool in_truncateZero, bool in_terminate,
                       IConversionListener* in_listener, quarn_int32& out_whole, quarn_int32& out_kept)
        {
            // The shortest length comes from precision and scale alone, so a target that is too
            // small is turned away before any buffer is prepared or text formed.
            const quarn_int32 shortest = GetShortestLength(in_value);
            if (shortest + (in_terminate ? 1 : 0) > in_capacity)
            {
                // Not formed at all: the integer digits alone do not fit.
                in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE));
                return false;
            }
            AsciiBuffer text;
            // The text is formed in full, even for a small target, because the caller is given the
            // uncut length and the cut has to see where the point falls.
            const quarn_int32 whole = FormText(in_value, in_keepLeadingZero, in_truncateZero, text);
            return WriteFormedText(text.GetText(), whole, shortest, io_target, in_capacity, in_terminate,
                                   in_listener, out_whole, out_kept);
        }

        /// The kept characters of a narrow text of in_whole as code units of
        /// the encoding into the target of in_capacity bytes (none for a
        /// null target), the whole text's bytes into io_length. False, with
        /// 22003 posted, when they do not fit.
        bool Widen(const char* in_narrow, quarn_int32 in_whole, quarn_int32 in_kept, void* io_target,
                   quarn_int32 in_capacity, quarn_int32* io_length, EncodingType in_encoding, bool in_terminate,
                   IConversionListener* in_listener)
        {
            // The product is taken in 64 bits, as the character count times the code-unit width
            // can pass the 32-bit range. A length that does is reported as
            // SQL_TO_C_LENGTH_TOO_LARGE instead of wrapping around.
            const quarn_int64 bytes =
                static_cast<quarn_int64>(in_whole) * EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
            *io_length = (bytes > std::numeric_limits<quarn_int32>::max()) ? SQL_TO_C_LENGTH_TOO_LARGE
                                                                           : static_cast<quarn_int32>(bytes);
            if (nullptr == io_target)
            {
                return true;
            }
            // The copy gets its own room variable, since io_length already holds the length of the
            // whole text and must not be changed by the copy.
            quarn_int32 room = in_capacity;
            // A true result from CopyAsciiToEncoding is handled as failure here, the reverse of
            // the convention of the functions around it. io_length has been set by then and keeps
            // its new value.
            if (ConversionUtilities::CopyAsciiToEncoding(in_narrow, in_kept, io_target, &room, in_encoding,
                                                         in_terminate))
            {
                in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE));
                return false;
            }
            return true;
        }

        /// A narrow writer's text as code units of the encoding: in_write
        /// (target or null, room in characters, whole, kept) writes it within
        /// the characters the wide target has room for, and Widen takes it
        /// on; out_kept the characters written.
        template <typename Write>
        bool WriteWide(void* io_target, quarn_int32* io_length, EncodingType in_encoding, bool in_terminate,
                       IConversionListener* in_listener, quarn_int32& out_kept, const Write& in_write)
        {
            // io_length is the capacity in bytes on entry and the text length on return, so the
            // capacity is taken out first. A negative one counts as no room.
            const quarn_int32 capacity = (*io_length < 0) ? 0 : *io_length;
            // The division rounds down, so an odd byte at the end is not used: 11 bytes at 2 bytes
            // per code unit give 5 characters. The terminator, when asked for, comes out of these
            // 5.
            const quarn_int32 characters = capacity / EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
            AsciiBuffer narrow;
            // The extra character keeps the request above zero when the target has no room at all.
            // The writer is still told the smaller count.
            char* cut = narrow.Prepare(static_cast<quarn_size_t>(characters) + 1);
            quarn_int32 whole = 0;
            // The order matters: in_write fills whole and out_kept, and Widen reads them only
            // after it has succeeded. If in_write fails, Widen is not called and io_length still
            // holds the capacity. A null target is passed on as null, so that the text is measured
            // and not cut.
            return in_write((nullptr != io_target) ? cut : nullptr, characters, whole, out_kept) &&
                   Widen(cut, whole, out_kept, io_target, capacity, io_length, in_encoding, in_terminate, in_listener);
        }

        /// A number's text as NumberTextToChar takes it, with its leading
        /// zero dropped where the switch says so ("0.5" as ".5", as FormText
        /// writes a value).
        void DropLeadingZero(const char*& io_text, quarn_int32& io_length, std::string& out_scratch)
        {
            const bool negative = (io_length > 0) && ('-' == io_text[0]);
            const quarn_int32 at = negative ? 1 : 0;
            // The zero goes only when a point follows it directly, so "-0.5" becomes "-.5" while
            // "0" and "10.5" stay as they are.
            if ((io_length > at + 1) && ('0' == io_text[at]) && ('.' == io_text[at + 1]))
            {
                out_scratch.assign(io_text, static_cast<quarn_size_t>(io_length));
                out_scratch.erase(static_cast<quarn_size_t>(at), 1);
                // io_text now points into out_scratch, so the caller must keep that string alive
                // and unchanged for as long as it uses the text. When nothing is dropped, io_text
                // still points to the caller's own characters.
                io_text = out_scratch.data();
                io_length = static_cast<quarn_int32>(out_scratch.size());
            }
        }
    }

    using namespace SqlNumericToCDetail;

    bool NumericTypesConversion::ConvertExactNumericToChar(const TDWExactNumericType& in_value, quarn_int32,
                                                           void* io_target, quarn_int32* io_length,
                                                           IConversionListener* in_listener, bool in_keepLeadingZero,
                                                           bool in_truncateZero, bool in_terminate,
                                                           quarn_int32* out_written)
    {
        // These locals take the results first, so io_length, which is also the capacity passed in,
        // is replaced only after success. After a failure it and out_written are as the caller
        // left them.
        quarn_int32 whole = 0;
        quarn_int32 kept = 0;
        if (!WriteText(in_value, static_cast<char*>(io_target), *io_length, in_keepLeadingZero, in_truncateZero,
                       in_terminate, in_listener, whole, kept))
        {
            return false;
        }
        *io_length = whole;
        // For "123.45" cut to "123", io_length becomes 6 and out_written 3. With a null target
        // nothing is cut, and out_written equals the whole length.
        if (nullptr != out_written)
        {
            *out_written = kept;
        }
        return true;
    }

    void NumericTypesConversion::ConvertExactNumericToWChar(const TDWExactNumericType& in_value, quarn_int32,
                                                            void* io_target, quarn_int32* io_length,
                                                            EncodingType in_encoding, IConversionListener* in_listener,
                                                            bool in_keepLeadingZero, bool in_truncateZero,
                                                            bool in_terminate, quarn_int32* out_written)
    {
        quarn_int32 kept = 0;
        // WriteWide chooses the narrow buffer and its room in characters; the lambda supplies the
        // value and its switches. It captures by reference, which is fine as it is used only
        // during the call below.
        auto write = [&](char* io_narrow, quarn_int32 in_room, quarn_int32& out_whole, quarn_int32& out_kept) {
            return WriteText(in_value, io_narrow, in_room, in_keepLeadingZero, in_truncateZero, in_terminate,
                             in_listener, out_whole, out_kept);
        };
        // The byte count is stored only when something was really written, so a null target leaves
        // out_written untouched, unlike in the narrow version. With 2-byte code units and 10 bytes
        // of room including a terminator, "123.45" is kept as "123": 6 bytes written, 12 reported.
        if (WriteWide(io_target, io_length, in_encoding, in_terminate, in_listener, kept, write) &&
            (nullptr != io_target) && (nullptr != out_written))
        {
            *out_written = kept * EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
        }
    }

    bool NumericTypesConversion::ConvertNumberTextToChar(const char* in_text, quarn_int32 in_length,
                                                         void* io_target, quarn_int32* io_length,
                                                         IConversionListener* in_listener, bool in_keepLeadingZero,
                                                         bool in_terminate)
    {
        // The scratch string is declared at this level because in_text may point into it until the
        // text has been written.
        std::string scratch;
        if (!in_keepLeadingZero)
        {
            DropLeadingZero(in_text, in_length, scratch);
        }
        quarn_int32 whole = 0;
        quarn_int32 kept = 0;
        // The shortest length is taken after the leading zero was dropped, from the same
        // characters that are then written. A text already formed has no precision or scale to
        // ask, so its point is searched for.
        if (!WriteFormedText(in_text, in_length, GetShortestLength(in_text, in_length), static_cast<char*>(io_target),
                             *io_length, in_terminate, in_listener, whole, kept))
        {
            return false;
        }
        *io_length = whole;
        return true;
    }

    bool NumericTypesConversion::ConvertNumberTextToWChar(const char* in_text, quarn_int32 in_length,
                                                          void* io_target, quarn_int32* io_length,
                                                          EncodingType in_encoding, IConversionListener* in_listener,
                                                          bool in_keepLeadingZero, bool in_terminate)
    {
        // The string has to outlive the WriteWide call, as the lambda below reads in_text, which
        // may point into it.
        std::string scratch;
        if (!in_keepLeadingZero)
        {
            DropLeadingZero(in_text, in_length, scratch);
        }
        quarn_int32 kept = 0;
        // The lambda sees in_text and in_length as they stand after DropLeadingZero, so it must be
        // called after that step. kept is needed for the call but not handed to the caller.
        auto write = [&](char* io_narrow, quarn_int32 in_room, quarn_int32& out_whole, quarn_int32& out_kept) {
            return WriteFormedText(in_text, in_length, GetShortestLength(in_text, in_length), io_narrow, in_room,
                                   in_terminate, in_listener, out_whole, out_kept);
        };
        return WriteWide(io_target, io_length, in_encoding, in_terminate, in_listener, kept, write);
    }

    void ConversionUtilities::ConvertExactNumericToBit(const TDWExactNumericType& in_value, quarn_uint8* io_target,
                                                       IConversionListener* in_listener)
    {
        quarn_uint8 bit = 0;
        // The range is tested before any fraction, so -0.5 is refused as out of range and not
        // truncated to 0. Both refusals return early and leave the target as it was.
        if (in_value < 0)
        {
            in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_BELOW));
            return;
        }
        if (in_value >= 2)
        {
            in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_ABOVE));
            return;
        }
        // From here on the value lies from 0 up to but not including 2. The exact 0 and 1 pass
        // without a message; 0.5 is stored as 0 and 1.5 as 1, each with a fractional truncation
        // posted.
        if (in_value == 0)
        {
            bit = 0;
        }
        else if (in_value == 1)
        {
            bit = 1;
        }
        else if (in_value < 1)
        {
            in_listener->Post(ConversionResult::MAKE_FRACTIONAL_TRUNCATION(CONV_INFO_ABOVE));
        }
        else
        {
            bit = 1;
            in_listener->Post(ConversionResult::MAKE_FRACTIONAL_TRUNCATION(CONV_INFO_BELOW));
        }
        // The messages are posted whether or not there is a target, so a null one still lets a
        // caller check the value.
        if (nullptr != io_target)
        {
            *io_target = bit;
        }
    }

    void SqlToCDetail::ReadNumberTextSwitches(const SqlTypeMetadata& in_source, IConversionSettings* in_settings,
                                              bool& out_keepLeadingZero, bool& out_truncateZero)
    {
        // The source's own settings are read first and those passed to the call second, so the
        // latter win when both exist. If neither exists the outputs are not assigned, so the
        // caller must set its defaults beforehand.
        IConversionSettings* sourceSettings = in_source.GetConversionSettings();
        if (nullptr != sourceSettings)
        {
            out_keepLeadingZero = sourceSettings->KeepNumStringLeadingZero();
            out_truncateZero = sourceSettings->TruncateNumStringZero();
        }
        if (nullptr != in_settings)
        {
            out_keepLeadingZero = in_settings->KeepNumStringLeadingZero();
            out_truncateZero = in_settings->TruncateNumStringZero();
        }
    }

    template <typename T>
    T SqlToCDetail::ReadExactNumeric(const TDWExactNumericType& in_value, bool& out_overflow)
    {
        // The type is picked at compile time, so each instance holds a single getter call. A type
        // not named in the chain falls through to GetDouble, so a new integer type needs its own
        // branch.
        if constexpr (std::is_same_v<T, quarn_int8>)
            return in_value.GetInt8(out_overflow);
        else if constexpr (std::is_same_v<T, quarn_uint8>)
            return in_value.GetUInt8(out_overflow);
        else if constexpr (std::is_same_v<T, quarn_int16>)
            return in_value.GetInt16(out_overflow);
        else if constexpr (std::is_same_v<T, quarn_uint16>)
            return in_value.GetUInt16(out_overflow);
        else if constexpr (std::is_same_v<T, quarn_int32>)
            return in_value.GetInt32(out_overflow);
        else if constexpr (std::is_same_v<T, quarn_uint32>)
            return in_value.GetUInt32(out_overflow);
        else if constexpr (std::is_same_v<T, quarn_int64>)
            return in_value.GetInt64(out_overflow);
        else if constexpr (std::is_same_v<T, quarn_uint64>)
            return in_value.GetUInt64(out_overflow);
        else if constexpr (std::is_same_v<T, quarn_double32>)
            return in_value.GetFloat(out_overflow);
        else
            return in_value.GetDouble(out_overflow);
    }

    // The template's body is in this source file, so other source files can link only against the
    // instances listed here. A further type needs a line in this list as well as a branch above.
    template quarn_int8 SqlToCDetail::ReadExactNumeric<quarn_int8>(const TDWExactNumericType&, bool&);
    template quarn_uint8 SqlToCDetail::ReadExactNumeric<quarn_uint8>(const TDWExactNumericType&, bool&);
    template quarn_int16 SqlToCDetail::ReadExactNumeric<quarn_int16>(const TDWExactNumericType&, bool&);
    template quarn_uint16 SqlToCDetail::ReadExactNumeric<quarn_uint16>(const TDWExactNumericType&, bool&);
    template quarn_int32 SqlToCDetail::ReadExactNumeric<quarn_int32>(const TDWExactNumericType&, bool&);
    template quarn_uint32 SqlToCDetail::ReadExactNumeric<quarn_uint32>(const TDWExactNumericType&, bool&);
    template quarn_int64 SqlToCDetail::ReadExactNumeric<quarn_int64>(const TDWExactNumericType&, bool&);
    template quarn_uint64 SqlToCDetail::ReadExactNumeric<quarn_uint64>(const TDWExactNumericType&, bool&);
    template quarn_double32 SqlToCDetail::ReadExactNumeric<quarn_double32>(const TDWExactNumericType&, bool&);
    template quarn_double64 SqlToCDetail::ReadExactNumeric<quarn_double64>(const TDWExactNumericType&, bool&);

// Each reader takes the value into a local first and assigns out_value only without overflow, so a
// failed call leaves the caller's variable alone. The sign of the value decides whether the
// message says above or below the range.
#define QUARN_EXACT_NUMERIC_READER(Name, T)                                                                       \
    bool ConversionUtilities::Name(const TDWExactNumericType& in_value, IConversionListener* in_listener,           \
                                   T& out_value)                                                                  \
    {                                                                                                             \
        bool overflow = false;                                                                                    \
        const T value = SqlToCDetail::ReadExactNumeric<T>(in_value, overflow);                                    \
        if (overflow)                                                                                             \
        {                                                                                                         \
            in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(in_value.IsPositive() ? CONV_INFO_ABOVE \
                                                                                                : CONV_INFO_BELOW)); \
            return false;                                                                                         \
        }                                                                                                         \
        out_value = value;                                                                                        \
        return true;                                                                                              \
    }
    // The eight integer types get a reader this way; the two floating-point types have an instance
    // of ReadExactNumeric but no reader from this macro.
    QUARN_EXACT_NUMERIC_READER(ConvertExactNumericToInt8, quarn_int8)
    QUARN_EXACT_NUMERIC_READER(ConvertExactNumericToUInt8, quarn_uint8)
    QUARN_EXACT_NUMERIC_READER(ConvertExactNumericToInt16, quarn_int16)
    QUARN_EXACT_NUMERIC_READER(ConvertExactNumericToUInt16, quarn_uint16)
    QUARN_EXACT_NUMERIC_READER(ConvertExactNumericToInt32, quarn_int32)
    QUARN_EXACT_NUMERIC_READER(ConvertExactNumericToUInt32, quarn_uint32)
    QUARN_EXACT_NUMERIC_READER(ConvertExactNumericToInt64, quarn_int64)
    QUARN_EXACT_NUMERIC_READER(ConvertExactNumericToUInt64, quarn_uint64)
#undef QUARN_EXACT_NUMERIC_READER

    void SqlToCDetail::WriteExactNumericInterval(const TDWExactNumericType& in_value, quarn_int32 in_intervalCode,
                                                 quarn_uint32 in_leadingPrecision, quarn_int16 in_precision,
                                                 void* io_target, IConversionListener* in_listener)
    {
        // The structure is built locally and copied out at the end. Clearing it first gives the
        // fields that are not set below, and the padding, a defined value of zero.
        SQL_INTERVAL_STRUCT interval;
        std::memset(&interval, 0, sizeof(interval));
        const bool isPositive = in_value.IsPositive();
        // The sign is kept apart from the number, so field and fraction below are both magnitudes.
        // It is taken from the value and not from the integer part, which is 0 for -0.5 and would
        // lose it.
        interval.interval_sign = isPositive ? SQL_FALSE : SQL_TRUE;
        bool overflow = false;
        const quarn_int32 integer = in_value.GetInt32(overflow);
        // The magnitude is formed in unsigned arithmetic, because negating -2147483648 as a signed
        // 32-bit number would overflow; this way it gives 2147483648.
        const quarn_uint32 field = (integer < 0) ? (0u - static_cast<quarn_uint32>(integer))
                                                 : static_cast<quarn_uint32>(integer);
        // A field can fail in three ways: it does not fit 32 bits, it has more than 9 digits, or
        // it has more digits than the leading precision. With a leading precision of 2, 99 passes
        // and 100 does not.
        if (overflow || (field > 999999999u) || (NumberConverter::GetNumberOfDigits(field) > in_leadingPrecision))
        {
            in_listener->Post(ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(isPositive ? CONV_INFO_ABOVE
                                                                                        : CONV_INFO_BELOW));
        }
        else
        {
            SetSingleField(&interval, in_intervalCode, field);
            // Seconds are the one single field with a place for a fraction. For the other codes a
            // fraction cannot be stored, so it is reported as truncated in the branch below.
            if (SQL_IS_SECOND == in_intervalCode)
            {
                if (in_value.GetScale() > 0)
                {
                    // The fraction is read from a copy made positive, since interval_sign already
                    // carries the sign and the stored fraction is unsigned.
                    TDWExactNumericType magnitude = in_value;
                    magnitude.m_sign = 1;
                    bool dropped = false;
                    bool fractionOverflow = false;
                    // A negative precision is taken as 0, because the cast to 16 unsigned bits
                    // would turn -1 into 65535.
                    interval.intval.day_second.fraction = magnitude.GetFractionalPart(
                        dropped, fractionOverflow, static_cast<quarn_uint16>((in_precision < 0) ? 0 : in_precision));
                    if (dropped)
                    {
                        in_listener->Post(ConversionResult::MAKE_FRACTIONAL_TRUNCATION(CONV_INFO_BELOW));
                    }
                }
            }
            else if (in_value.HasFractionalPart())
            {
                in_listener->Post(
                    ConversionResult::MAKE_FRACTIONAL_TRUNCATION(isPositive ? CONV_INFO_BELOW : CONV_INFO_ABOVE));
            }
        }
        if (nullptr != io_target)
        {
            // This copy also runs after an overflow was posted; the target then gets the sign with
            // the number fields at zero, and the listener is what tells the two outcomes apart.
            // Copying bytes puts no alignment demand on the target.
            std::memcpy(io_target, &interval, sizeof(interval));
        }
    }
}
}
