// The bodies of the BIT and integer-text converters, DOUBLE into REAL, and
// the writer of ASCII text into a character value of any encoding that every
// SQL-to-SQL text converter uses.
#include "Support/TypedDataWrapper/Conversions/BitCvt.h"

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/TypedDataWrapper/Conversions/NumToNumCvt.h"

#include <cmath>
#include <limits>

namespace Quarn
{
namespace Support
{
    // Puts single values into a SqlData target as text, a bit or a REAL, and records how many
    // bytes the value takes as the converted length. WriteAsciiText is the shared end of the text
    // path: a wide target goes through ToUnicodeString, a narrow one gets a plain byte copy.
    // WriteBitText feeds it one digit, while WriteBitByte and WriteApproxBit store the bit as a
    // byte. ToUnicodeString returns true when the copy failed, and WriteAsciiText turns that into
    // an out-of-range result. Where a ConversionResult is returned, nullptr means there is nothing
    // to report.
    bool ConversionUtilities::ToUnicodeString(const char* in_source, quarn_int32 in_length, SqlData& io_target,
                                              bool in_nullTerminate)
    {
        QUARN_ASSERT(in_source);
        const EncodingType encoding = io_target.GetMetadata()->GetEncoding();
        const quarn_int32 width = EncodingInfo::GetNumBytesInCodeUnit(encoding);
        // Both lengths are in bytes, and only the buffer length counts the terminator: five
        // characters in UTF-16 give a converted length of 10 and, when terminated, a length of 12.
        io_target.SetConvertedLength(width * in_length);
        io_target.SetLength(static_cast<quarn_uint32>(width * (in_nullTerminate ? (in_length + 1) : in_length)));
        // Read back from the target rather than reused from the request, so the copy is bounded by
        // the length the target really has.
        quarn_int32 room = static_cast<quarn_int32>(io_target.GetLength());
        return CopyAsciiToEncoding(in_source, in_length, io_target.GetBuffer(), &room, encoding, in_nullTerminate);
    }

    namespace SqlToSqlDetail
    {
        AutoPtr<ConversionResult> WriteAsciiText(const char* in_text, quarn_int32 in_length,
                                                           SqlData& io_target, bool in_wide)
        {
            if (in_wide)
            {
                if (ConversionUtilities::ToUnicodeString(in_text, in_length, io_target, false))
                {
                    return ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE_COPY(CONV_INFO_NOT_APPLICABLE);
                }
                return nullptr;
            }
            // The text's bytes are ASCII whatever the narrow encoding.
            io_target.SetLength(static_cast<quarn_uint32>(in_length));
            // The length is read back after SetLength, and a target with too little room gets
            // nothing at all: digits cut off the end would leave a different number, 1234 read as
            // 12.
            if ((nullptr == io_target.GetBuffer()) || (io_target.GetLength() < static_cast<quarn_uint32>(in_length)))
            {
                io_target.SetConvertedLength(0);
                return ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE_COPY(CONV_INFO_NOT_APPLICABLE);
            }
            std::memcpy(io_target.GetBuffer(), in_text, static_cast<quarn_size_t>(in_length));
            io_target.SetConvertedLength(in_length);
            return nullptr;
        }

        AutoPtr<ConversionResult> WriteBitText(quarn_uint8 in_bit, SqlData& io_target, bool in_wide)
        {
            const char digit = (0 != in_bit) ? '1' : '0';
            // The digit is a lone character without a terminator, so the explicit length of 1 is
            // what bounds the read.
            return WriteAsciiText(&digit, 1, io_target, in_wide);
        }

        // Stores the byte unchanged, unlike WriteBitText, which maps every nonzero value to 1; the
        // caller passes the 0 or 1 it wants to see in the target.
        void WriteBitByte(quarn_uint8 in_bit, SqlData& io_target)
        {
            io_target.SetConvertedLength(1);
            io_target.SetLength(1);
            if (io_target.GetLength() >= 1)
            {
                *static_cast<quarn_uint8*>(io_target.GetBuffer()) = in_bit;
            }
        }

        AutoPtr<ConversionResult> WriteApproxBit(quarn_double64 in_value, SqlData& io_target)
        {
            io_target.SetConvertedLength(1);
            ConversionResultHolder holder;
            const quarn_uint8 bit = ConversionUtilities::ConvertDoubleToBit(in_value, &holder);
            const ConversionResult* posted = holder.GetResult();
            // A fractional truncation still yields a usable bit, so the bit is stored and the
            // warning goes back with it. Any other posted state leaves the target's value
            // unwritten.
            if ((nullptr == posted) || (CONV_FRACTIONAL_TRUNCATION == posted->GetConversionState()))
            {
                Store<quarn_uint8>(io_target, bit);
            }
            return holder.TakeResult();
        }
    }

    AutoPtr<ConversionResult> DoubleToSingleCvt::ConvertValue(SqlData& in_source, SqlData& io_target)
    {
        // Held as a double, which represents every REAL exactly, so the range tests below compare
        // without rounding first. The largest REAL is 2^128 - 2^104 and its last place is worth
        // 2^104, hence the half unit of 2^103.
        constexpr quarn_double64 largest = std::numeric_limits<quarn_double32>::max();
        // Half a unit in the last place past the largest REAL: values below
        // it round down to the largest REAL, the others are out of range.
        const quarn_double64 roundsToInfinity = largest + std::ldexp(1.0, 103);
        const quarn_double64 value = SqlToSqlDetail::Load<quarn_double64>(in_source);
        io_target.SetConvertedLength(static_cast<quarn_int32>(sizeof(quarn_double32)));
        // NaN compares false with everything, so without this test it would fall through both
        // range checks and be reported as out of range.
        if (std::isnan(value))
        {
            SqlToSqlDetail::Store<quarn_double32>(io_target, std::numeric_limits<quarn_double32>::quiet_NaN());
            return nullptr;
        }
        const quarn_double64 magnitude = std::fabs(value);
        // An infinity is a value a REAL holds too; only a finite double past
        // the REAL's range is out of it.
        if ((magnitude <= largest) || std::isinf(value))
        {
            SqlToSqlDetail::Store<quarn_double32>(io_target, static_cast<quarn_double32>(value));
            return nullptr;
        }
        // The result is picked by hand instead of by a cast, so it does not depend on the rounding
        // mode in force.
        if (magnitude < roundsToInfinity)
        {
            // Rounded to nearest, the largest REAL: no value is lost.
            const quarn_double32 largestReal = std::numeric_limits<quarn_double32>::max();
            SqlToSqlDetail::Store<quarn_double32>(io_target, std::signbit(value) ? -largestReal : largestReal);
            return nullptr;
        }
        // The target receives a signed infinity even though an error is returned: 1e39 stores
        // +infinity with CONV_INFO_ABOVE, -1e39 stores -infinity with CONV_INFO_BELOW.
        const quarn_double32 infinity = std::numeric_limits<quarn_double32>::infinity();
        SqlToSqlDetail::Store<quarn_double32>(io_target, std::signbit(value) ? -infinity : infinity);
        return ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE_COPY(std::signbit(value) ? CONV_INFO_BELOW
                                                                                    : CONV_INFO_ABOVE);
    }
}
}
