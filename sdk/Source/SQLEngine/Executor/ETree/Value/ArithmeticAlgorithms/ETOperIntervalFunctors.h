// A date, time or timestamp (the left operand) moved forward or back by an
// interval (the right operand): ETOperIntervalFunctorT<IsAdd, DateTime,
// Interval, Unit>. The interval becomes one signed count in the unit its kind
// moves by (years, months, days or seconds with nanoseconds) and the value's
// own calendar or clock operation moves it; a time wraps around midnight.
#pragma once

#include "ETOperatorUtils.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWDayMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWHourMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWHourSecondInterval.h"
#include "Support/TypedDataWrapper/TDWMinuteSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"
#include "Support/quarn_pow.h"

namespace Quarn
{
namespace SQLEngine
{
    /// What one unit of a one-field interval's value is, and for the other
    /// kinds the unit their count is formed in.
    enum class ETIntervalUnit
    {
        Years,
        Months,
        Days,
        Hours,
        Minutes,
        Seconds
    };

    /// The magnitude of an interval as a count of its unit (seconds for the
    /// kinds that reach below a day), and the nanoseconds of its fraction.
    struct ETIntervalLength
    {
        quarn_int64 m_count;
        quarn_uint32 m_nanoseconds;
    };

    namespace ETIntervalDetail
    {
        inline quarn_uint32 Nanoseconds(quarn_uint32 in_fraction, quarn_uint8 in_precision)
        {
            if ((0 == in_fraction) || (in_precision >= 9))
            {
                return in_fraction;
            }
            return static_cast<quarn_uint32>(in_fraction * Support::quarn_pow10(static_cast<quarn_int32>(9 - in_precision)));
        }

        template <ETIntervalUnit U>
        ETIntervalLength LengthOf(const Support::TDWSingleFieldInterval& in_value, quarn_uint8)
        {
            const quarn_int64 value = in_value.Value;
            switch (U)
            {
                case ETIntervalUnit::Hours:
                    return {value * 3600, 0};
                case ETIntervalUnit::Minutes:
                    return {value * 60, 0};
                default:
                    return {value, 0};
            }
        }

        template <ETIntervalUnit>
        ETIntervalLength LengthOf(const Support::TDWYearMonthInterval& in_value, quarn_uint8)
        {
            return {static_cast<quarn_int64>(in_value.Year) * 12 + in_value.Month, 0};
        }

        template <ETIntervalUnit>
        ETIntervalLength LengthOf(const Support::TDWDayHourInterval& in_value, quarn_uint8)
        {
            return {(static_cast<quarn_int64>(in_value.Day) * 24 + in_value.Hour) * 3600, 0};
        }

        template <ETIntervalUnit>
        ETIntervalLength LengthOf(const Support::TDWDayMinuteInterval& in_value, quarn_uint8)
        {
            return {((static_cast<quarn_int64>(in_value.Day) * 24 + in_value.Hour) * 60 + in_value.Minute) * 60, 0};
        }

        template <ETIntervalUnit>
        ETIntervalLength LengthOf(const Support::TDWHourMinuteInterval& in_value, quarn_uint8)
        {
            return {(static_cast<quarn_int64>(in_value.Hour) * 60 + in_value.Minute) * 60, 0};
        }

        template <ETIntervalUnit>
        ETIntervalLength LengthOf(const Support::TDWSecondInterval& in_value, quarn_uint8 in_precision)
        {
            return {static_cast<quarn_int64>(in_value.Second), Nanoseconds(in_value.Fraction, in_precision)};
        }

        template <ETIntervalUnit>
        ETIntervalLength LengthOf(const Support::TDWMinuteSecondInterval& in_value, quarn_uint8 in_precision)
        {
            return {static_cast<quarn_int64>(in_value.Minute) * 60 + in_value.Second,
                    Nanoseconds(in_value.Fraction, in_precision)};
        }

        template <ETIntervalUnit>
        ETIntervalLength LengthOf(const Support::TDWHourSecondInterval& in_value, quarn_uint8 in_precision)
        {
            return {(static_cast<quarn_int64>(in_value.Hour) * 60 + in_value.Minute) * 60 + in_value.Second,
                    Nanoseconds(in_value.Fraction, in_precision)};
        }

        template <ETIntervalUnit>
        ETIntervalLength LengthOf(const Support::TDWDaySecondInterval& in_value, quarn_uint8 in_precision)
        {
            return {((static_cast<quarn_int64>(in_value.Day) * 24 + in_value.Hour) * 60 + in_value.Minute) * 60 +
                        in_value.Second,
                    Nanoseconds(in_value.Fraction, in_precision)};
        }

        /// A time or timestamp moved by a signed duration of whole seconds
        /// and nanoseconds, nanoseconds alone included.
        template <typename DT>
        DT MoveBySeconds(const DT& in_value, bool in_forward, const ETIntervalLength& in_length)
        {
            if (in_forward)
            {
                return in_value.AddSeconds(in_length.m_count, in_length.m_nanoseconds);
            }
            if ((0 == in_length.m_count) && (0 != in_length.m_nanoseconds))
            {
                // The nanoseconds follow the sign of the seconds: back one
                // second, then forward by what the second holds beyond them.
                return in_value.AddSeconds(-1, 0).AddSeconds(0, 1000000000u - in_length.m_nanoseconds);
            }
            return in_value.AddSeconds(-in_length.m_count, in_length.m_nanoseconds);
        }
    }

    /// DT is TDWDate, TDWTime or TDWTimestamp; IV the interval structure; U
    /// the unit of a one-field interval (for a timestamp a year counts as 12
    /// months).
    template <bool IsAdd, typename DT, typename IV, ETIntervalUnit U>
    class ETOperIntervalFunctorT : public ETBinaryFunctorBaseT<DT, IV>
    {
        using Base = ETBinaryFunctorBaseT<DT, IV>;

    public:
        /// The left operand must be the date-time (else the invalid-argument
        /// error); an interval precision above 9 is refused naming
        /// "ConvertIntervalFractionalSecondsToNanoSeconds".
        ETOperIntervalFunctorT(ETDataRequest& in_leftData, ETDataRequest& in_rightData) :
            Base(in_leftData, in_rightData), m_fractionalPrecision(0)
        {
            if (in_leftData.GetSqlData()->GetMetadata()->IsIntervalType())
            {
                QR_THROW_INVALID_ARGUMENT();
            }
            const quarn_int16 precision = in_rightData.GetSqlData()->GetMetadata()->GetPrecision();
            if ((precision < 0) || (precision > 9))
            {
                QR_THROW_INVALID_OPERATION("ConvertIntervalFractionalSecondsToNanoSeconds");
            }
            m_fractionalPrecision = static_cast<quarn_uint8>(precision);
        }

        bool operator()(ETDataRequest& io_dataRequest)
        {
            if (this->SetNullIfAnyNull(io_dataRequest))
            {
                return false;
            }
            const IV& interval = *this->m_rightBuffer;
            const DT& value = *this->m_leftBuffer;
            const ETIntervalLength length = ETIntervalDetail::LengthOf<U>(interval, m_fractionalPrecision);
            // The direction: the interval's sign, inverted by subtraction. A
            // zero-length interval moves nothing, whatever its flag says.
            const bool forward = (IsAdd != interval.IsNegative);
            const quarn_int64 signedCount = forward ? length.m_count : -length.m_count;
            DT* out = Base::template OutputOf<DT>(io_dataRequest);
            if constexpr (std::is_same_v<DT, Support::TDWDate>)
            {
                if constexpr (U == ETIntervalUnit::Years)
                {
                    *out = value.AddYears(signedCount);
                }
                else if constexpr (U == ETIntervalUnit::Months)
                {
                    *out = value.AddMonths(signedCount);
                }
                else
                {
                    *out = value + signedCount;
                }
            }
            else if constexpr (std::is_same_v<DT, Support::TDWTimestamp> &&
                               ((U == ETIntervalUnit::Years) || (U == ETIntervalUnit::Months)))
            {
                *out = value.AddMonths((U == ETIntervalUnit::Years) ? signedCount * 12 : signedCount);
            }
            else if constexpr (std::is_same_v<DT, Support::TDWTimestamp> && (U == ETIntervalUnit::Days) &&
                               std::is_same_v<IV, Support::TDWSingleFieldInterval>)
            {
                *out = value.AddDays(signedCount);
            }
            else
            {
                *out = ETIntervalDetail::MoveBySeconds(value, forward, length);
            }
            return false;
        }

    private:
        quarn_uint8 m_fractionalPrecision;
    };
}
}
