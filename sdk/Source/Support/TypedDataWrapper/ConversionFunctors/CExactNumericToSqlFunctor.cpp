// The numeric structure and the approximate numbers into SQL values: the
// rescaling shared by the exact targets, the text, interval and
// approximate-to-exact routines.
#include "Support/TypedDataWrapper/ConversionFunctors/CExactNumericToSqlFunctor.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/IConversionSettings.h"

#include <sqltypes.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace Quarn
{
namespace Support
{
    namespace
    {
        /// The longest texts of a numeric value, in characters.
        constexpr quarn_uint32 MAX_NARROW_TEXT = 136;
        // Counted in characters, as is the narrow limit; the constructor of TextExactBody turns it
        // into bytes.
        constexpr quarn_uint32 MAX_WIDE_TEXT = 137;

        // Reports the side on which the value left the range, going by its sign.
        const ConversionResult& OutOfRangeBySign(const TDWExactNumericType& in_value)
        {
            return ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(in_value.IsPositive() ? CONV_INFO_ABOVE
                                                                                     : CONV_INFO_BELOW);
        }

        /// The value at the scale, truncated; false when the rescale failed.
        bool Rescale(TDWExactNumericType& io_value, quarn_int16 in_scale, bool& out_dropped)
        {
            out_dropped = false;
            // A value already at the scale is left alone, so nothing can be dropped or fail.
            if (io_value.GetScale() == in_scale)
            {
                return true;
            }
            try
            {
                // The largest possible precision is passed so that no column limit applies here;
                // only the scale is meant to change.
                io_value.Adjust(std::numeric_limits<quarn_uint16>::max(), in_scale, &out_dropped);
                return true;
            }
            catch (const ErrorException&)
            {
                // Turns the exception into a plain false, so callers can post a result of their
                // own. They should not go on using io_value after that.
                return false;
            }
        }
    }

    TDWExactNumericType CToSqlDetail::ReadNumericStruct(const void* in_source, quarn_int16 in_scale)
    {
        const SQL_NUMERIC_STRUCT numeric = SqlToCDetail::Load<SQL_NUMERIC_STRUCT>(in_source);
        return TDWExactNumericType(numeric, in_scale);
    }

    bool CToSqlDetail::KeepExact(TDWExactNumericType& io_value, IConversionListener* in_listener)
    {
        // A negative scale stays (1E+20 is 1 x 10^20, as the data source may
        // hold it), within the digits the engine holds written out.
        bool dropped = false;
        // The rescale is only a test and runs on a copy; io_value keeps its negative scale. For
        // 1E+20 the copy is written out at scale 0 as a 1 with twenty zeros, and if that fails the
        // value is refused. A scale of 0 or more passes without a test.
        TDWExactNumericType whole = io_value;
        if ((io_value.GetScale() < 0) && !Rescale(whole, 0, dropped))
        {
            in_listener->Post(OutOfRangeBySign(io_value));
            return false;
        }
        return true;
    }

    template <bool Wide>
    CToSqlDetail::TextExactBody<Wide>::TextExactBody(const SqlCTypeMetadata&, const SqlTypeMetadata& in_target,
                                                     IConversionSettings* in_settings)
        : m_encoding(in_target.GetEncoding()),
          m_keepLeadingZero(SqlToCDetail::ReadConversionSwitch(in_target, in_settings,
                                                               &IConversionSettings::KeepNumStringLeadingZero)),
          m_truncateZero(SqlToCDetail::ReadConversionSwitch(in_target, in_settings,
                                                            &IConversionSettings::TruncateNumStringZero))
    {
        // A column size of 0 means no limit of its own, so the cap applies. A narrow column of 20
        // gives 20 characters, one of 4000 gives 136.
        const quarn_uint32 cap = Wide ? MAX_WIDE_TEXT : MAX_NARROW_TEXT;
        const quarn_uint32 columnSize = in_target.GetLengthOrIntervalPrecision();
        const quarn_uint32 characters = (0 == columnSize) ? cap : std::min(columnSize, cap);
        // The capacity is in bytes: 20 wide characters of two bytes each make 40.
        m_capacity = characters * (Wide ? EncodingInfo::GetNumBytesInCodeUnit(m_encoding) : 1);
    }

    template <bool Wide>
    void CToSqlDetail::TextExactBody<Wide>::operator()(const TDWExactNumericType& in_value, void* io_target,
                                                       quarn_int32* io_length, IConversionListener* in_listener) const
    {
        *io_length = static_cast<quarn_int32>(m_capacity);
        // io_length carries the capacity in, and the writer uses the same variable for its own
        // length.
        WriteExactText<Wide>(in_value, io_target, io_length, m_encoding, m_keepLeadingZero, m_truncateZero,
                             in_listener);
    }

    template class CToSqlDetail::TextExactBody<false>;
    template class CToSqlDetail::TextExactBody<true>;

    // For an interval target the first number limits the digits of the leading field, the second
    // the digits of the seconds fraction.
    template <bool Second>
    CToSqlDetail::IntervalExactBody<Second>::IntervalExactBody(const SqlCTypeMetadata&,
                                                               const SqlTypeMetadata& in_target, IConversionSettings*)
        : m_leadingPrecision(in_target.GetLengthOrIntervalPrecision()), m_secondsPrecision(in_target.GetPrecision())
    {
    }

    template <bool Second>
    void CToSqlDetail::IntervalExactBody<Second>::operator()(const TDWExactNumericType& in_value, void* io_target,
                                                             quarn_int32* io_length,
                                                             IConversionListener* in_listener) const
    {
        *io_length = static_cast<quarn_int32>(sizeof(Interval));
        // The interval classes take the sign as a flag, so it is split off here and the rest works
        // on the magnitude.
        const bool isNegative = !in_value.IsPositive();
        TDWExactNumericType magnitude = in_value;
        if (isNegative)
        {
            magnitude.Negate();
        }
        bool overflow = false;
        const quarn_int32 whole = magnitude.GetInt32(overflow);
        // The overflow flag comes first, as the whole number means nothing once it is set. The
        // digits are then counted against the leading precision: 123 has three and is refused at
        // precision 2. Since the magnitude is tested, -123 is posted as above the range too.
        if (overflow || (static_cast<quarn_uint64>(whole) > MAX_INTERVAL_FIELD) ||
            (static_cast<quarn_uint32>(NumberConverter::GetNumberOfDigits(static_cast<quarn_uint32>(whole))) >
             m_leadingPrecision))
        {
            in_listener->Post(ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(CONV_INFO_ABOVE));
            return;
        }
        bool dropped = false;
        if constexpr (Second)
        {
            quarn_uint32 fraction = 0;
            if (magnitude.GetScale() > 0)
            {
                bool fractionOverflow = false;
                // A negative precision is raised to 0 before the cast, which would otherwise turn
                // -1 into 65535.
                fraction = magnitude.GetFractionalPart(dropped, fractionOverflow,
                                                       static_cast<quarn_uint16>(std::max<quarn_int16>(m_secondsPrecision, 0)));
            }
            SqlToCDetail::Store(io_target, TDWSecondInterval(static_cast<quarn_uint32>(whole), fraction, isNegative));
        }
        else
        {
            // A single field has no place for a fraction: 5.7 is stored as 5 and the loss is
            // posted below.
            dropped = magnitude.HasFractionalPart();
            SqlToCDetail::Store(io_target, TDWSingleFieldInterval(static_cast<quarn_uint32>(whole), isNegative));
        }
        // Posted after the store, so the shortened value is already in the target.
        if (dropped)
        {
            in_listener->Post(ConversionResult::MAKE_FRACTIONAL_TRUNCATION(CONV_INFO_BELOW));
        }
    }

    template class CToSqlDetail::IntervalExactBody<false>;
    template class CToSqlDetail::IntervalExactBody<true>;

    template <typename SV>
    void CApproxToExactFunctor<SV>::operator()(const void* in_source, quarn_int32, void* io_target,
                                               quarn_int32* io_targetLength, IConversionListener* in_listener) const
    {
        *io_targetLength = static_cast<quarn_int32>(sizeof(TDWExactNumericType));
        const SV source = SqlToCDetail::Load<SV>(in_source);
        // NaN and the infinities have to be caught before the conversion to text, which would
        // write them as words and not as digits. NaN has no side of the range to report.
        if (std::isnan(source))
        {
            in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE));
            return;
        }
        if (std::isinf(source))
        {
            in_listener->Post(
                ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(std::signbit(source) ? CONV_INFO_BELOW : CONV_INFO_ABOVE));
            return;
        }
        // The shortest decimal text that reads back as the same floating
        // value: 0.1 is 0.1, not 0.10000000000000001.
        char text[64];
        // The source keeps its own type on purpose of the result: a 32-bit 0.1 gives "0.1", but
        // widened to 64 bits it would give 0.10000000149011612. The shortest form of a double
        // takes at most 24 characters, well within the buffer.
        const std::to_chars_result written = std::to_chars(text, text + sizeof(text), source);
        QUARN_ASSERT(std::errc() == written.ec);
        // The length comes from the end pointer, because to_chars writes no terminator. Large
        // values may arrive in exponent form, such as 1e+20, which is why KeepExact follows.
        TDWExactNumericType value(text, static_cast<quarn_int32>(written.ptr - text), true);
        if (CToSqlDetail::KeepExact(value, in_listener))
        {
            SqlToCDetail::Store(io_target, value);
        }
    }

    template class CApproxToExactFunctor<quarn_double32>;
    template class CApproxToExactFunctor<quarn_double64>;
}
}
