// The numeric functions whose result has the type of their argument:
// CEILING, FLOOR, ABS, SIGN, MOD, ROUND and TRUNCATE, one instance per value
// type. Integers are computed exactly in their own type (never through
// double), so 64-bit values keep every digit and a result outside the type
// raises "ArithmeticOverflowError" instead of wrapping.
#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "ETScalarFnMakers.h"
#include "../ArithmeticAlgorithms/ETOperatorUtils.h"
#include "SQLEngine/AETree/Value/AEScalarFnMetadataFactory.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    using Support::AutoPtr;
    using Support::TDWExactNumericType;

    template <typename T>
    constexpr bool IS_EXACT = std::is_same_v<T, TDWExactNumericType>;

    /// An integer result computed wide, checked against T.
    template <typename T>
    T NarrowInteger(__int128 in_value)
    {
        if ((in_value < static_cast<__int128>(std::numeric_limits<T>::min())) ||
            (in_value > static_cast<__int128>(std::numeric_limits<T>::max())))
        {
            QR_THROW(QRSqlErrorException(QR_ERR_ARITHMETIC_OVERFLOW_ERROR));
        }
        return static_cast<T>(in_value);
    }

    /// An exact result held to the type it is described with: rounded to
    /// its scale when it has more fraction digits (a shorter fraction is
    /// kept), 22003 past its integer digits, whatever digits the argument
    /// carried past its own description.
    void HoldExact(TDWExactNumericType& io_value, const ETDataRequest& in_request)
    {
        ETOperatorUtils::HoldExactNumericResult(io_value, *in_request.GetSqlData()->GetMetadata(),
                                                &TDWExactNumericType::Round);
    }

    template <typename T>
    class ETCeilingFloorFnBase : public ETUnaryFnT<T>
    {
    public:
        using ETUnaryFnT<T>::ETUnaryFnT;

    protected:
        T Compute(bool in_ceiling) const
        {
            const T& x = this->Arg1();
            if constexpr (std::is_integral_v<T>)
            {
                return x;
            }
            else if constexpr (std::is_floating_point_v<T>)
            {
                return static_cast<T>(in_ceiling ? std::ceil(static_cast<double>(x)) : std::floor(static_cast<double>(x)));
            }
            else
            {
                if (0 == x.GetScale())
                {
                    return x;
                }
                // The fraction goes first: a value of the engine's whole 134
                // digits (1e-134) has no room for the step to the next
                // integer while its fraction is there.
                TDWExactNumericType r = x;
                r.Truncate(0);
                if (x.HasFractionalPart())
                {
                    if (in_ceiling && x.IsPositive())
                    {
                        r = r + 1;
                    }
                    else if (!in_ceiling && !x.IsPositive())
                    {
                        r = r - TDWExactNumericType(static_cast<quarn_int32>(1));
                    }
                }
                return r;
            }
        }

        /// The value held to the result's type, as an exact result is: a
        /// value of more integer digits than it describes is refused.
        static T Held(T in_value, const ETDataRequest& in_request)
        {
            if constexpr (IS_EXACT<T>)
            {
                HoldExact(in_value, in_request);
            }
            return in_value;
        }
    };

    template <typename T, bool Ceiling>
    class ETCeilingFloorFn : public ETCeilingFloorFnBase<T>
    {
    public:
        using ETCeilingFloorFnBase<T>::ETCeilingFloorFnBase;
        quarn_wstring GetLogString() const override { return quarn_wstring(Ceiling ? u"ETCeilingFn" : u"ETFloorFn"); }
        bool RetrieveData(ETDataRequest& io_request) override
        {
            if (this->PullAll())
            {
                return ETSetNullResult(io_request);
            }
            return ETSetFixedResult<T>(io_request, this->Held(this->Compute(Ceiling), io_request));
        }
    };

    template <typename T>
    using ETCeilingFn = ETCeilingFloorFn<T, true>;
    template <typename T>
    using ETFloorFn = ETCeilingFloorFn<T, false>;

    template <typename T>
    class ETAbsFn : public ETUnaryFnT<T>
    {
    public:
        using ETUnaryFnT<T>::ETUnaryFnT;
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETAbsFn"); }
        bool RetrieveData(ETDataRequest& io_request) override
        {
            if (this->PullAll())
            {
                return ETSetNullResult(io_request);
            }
            const T& x = this->Arg1();
            if constexpr (std::is_integral_v<T> && std::is_signed_v<T>)
            {
                if (std::numeric_limits<T>::min() == x)
                {
                    // Its absolute value does not fit the type.
                    QR_THROW(QRSqlErrorException(QR_ERR_NEGATE_MIN_SIGNED_INTEGER_ERROR));
                }
                return ETSetFixedResult<T>(io_request, (x < 0) ? static_cast<T>(-x) : x);
            }
            else if constexpr (std::is_integral_v<T>)
            {
                return ETSetFixedResult<T>(io_request, x);
            }
            else if constexpr (std::is_floating_point_v<T>)
            {
                return ETSetFixedResult<T>(io_request, (0 > x) ? static_cast<T>(x * -1) : x);
            }
            else
            {
                TDWExactNumericType value = x;
                if (value < 0)
                {
                    value.Negate();
                }
                HoldExact(value, io_request);
                return ETSetFixedResult<T>(io_request, value);
            }
        }
    };

    /// SIGN of a T: of its own type, but of an exact number a SMALLINT.
    template <typename T>
    class ETSignFn : public ETUnaryFnT<T>
    {
    public:
        using ETUnaryFnT<T>::ETUnaryFnT;
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETSignFn"); }
        bool RetrieveData(ETDataRequest& io_request) override
        {
            if (this->PullAll())
            {
                return ETSetNullResult(io_request);
            }
            const T& x = this->Arg1();
            if constexpr (IS_EXACT<T>)
            {
                return ETSetFixedResult<quarn_int16>(io_request,
                                                     static_cast<quarn_int16>((x > 0) ? 1 : ((x == 0) ? 0 : -1)));
            }
            else
            {
                return ETSetFixedResult<T>(io_request, static_cast<T>((x > 0) ? 1 : ((x == 0) ? 0 : -1)));
            }
        }
    };

    /// The value at the smallest scale (not below 0) that holds it
    /// exactly: 7.0000000000 is 7.
    TDWExactNumericType WithoutTrailingZeros(const TDWExactNumericType& in_value)
    {
        TDWExactNumericType value = in_value;
        while (0 < value.GetScale())
        {
            TDWExactNumericType shorter = value;
            shorter.Truncate(static_cast<quarn_int16>(value.GetScale() - 1));
            if (shorter != value)
            {
                break;
            }
            value = shorter;
        }
        return value;
    }

    /// in_dividend % in_divisor. The two are aligned to one scale first,
    /// which the engine's digits may not hold (a 134-digit value over a
    /// divisor of scale 10): then the zeros that end their fractions are
    /// left out, which changes no remainder, and a remainder that still
    /// cannot be worked out is refused as a result past its type.
    TDWExactNumericType ExactRemainder(const TDWExactNumericType& in_dividend, const TDWExactNumericType& in_divisor,
                                       const Support::SqlTypeMetadata& in_type)
    {
        try
        {
            return in_dividend % in_divisor;
        }
        catch (const Support::ErrorException&)
        {
        }
        try
        {
            return WithoutTrailingZeros(in_dividend) % WithoutTrailingZeros(in_divisor);
        }
        catch (const Support::ErrorException&)
        {
            ETOperatorUtils::ThrowExactResultOverflow(
                in_type, ETOperatorUtils::IntegerDigits(in_dividend) + std::max(in_dividend.GetScale(), in_divisor.GetScale()));
        }
    }

    template <typename T>
    class ETModFn : public ETBinaryFnT<T, T>
    {
    public:
        using ETBinaryFnT<T, T>::ETBinaryFnT;
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETModFn"); }
        bool RetrieveData(ETDataRequest& io_request) override
        {
            if (this->PullAll())
            {
                return ETSetNullResult(io_request);
            }
            const T& x = this->Arg1();
            const T& y = this->Arg2();
            if constexpr (IS_EXACT<T>)
            {
                AEScalarFnMetadataFactory::ValidateModArgs(y);
                TDWExactNumericType remainder = ExactRemainder(x, y, *io_request.GetSqlData()->GetMetadata());
                HoldExact(remainder, io_request);
                return ETSetFixedResult<T>(io_request, remainder);
            }
            else
            {
                AEScalarFnMetadataFactory::ValidateModArgs(static_cast<double>(y));
                if constexpr (std::is_integral_v<T>)
                {
                    if constexpr (std::is_signed_v<T>)
                    {
                        if (static_cast<T>(-1) == y)
                        {
                            return ETSetFixedResult<T>(io_request, static_cast<T>(0));
                        }
                    }
                    return ETSetFixedResult<T>(io_request, static_cast<T>(x % y));
                }
                else
                {
                    // The remainder has the dividend's sign, as the integer
                    // and exact instances give it: MOD(-7.5, 2) is -1.5.
                    return ETSetFixedResult<T>(io_request, static_cast<T>(std::fmod(x, y)));
                }
            }
        }
    };

    /// 10 to the power in_exponent (0 to 38) as a wide integer.
    __int128 PowerOfTen(int in_exponent)
    {
        __int128 power = 1;
        for (int i = 0; i < in_exponent; ++i)
        {
            power *= 10;
        }
        return power;
    }

    /// x rounded (halves away from zero) or truncated (toward zero) to in_digits
    /// digits after the point, in_digits < 0 counting before it. The scaled
    /// value is divided back by the power of ten rather than multiplied by its
    /// inverse, which no double holds exactly: ROUND(2.567, 2) is the double
    /// nearest 2.57. A value of no digits that far is returned as it is.
    double RoundOrTruncateApproximate(double in_value, int in_digits, bool in_round)
    {
        if (!std::isfinite(in_value) || (0.0 == in_value))
        {
            return in_value;
        }
        // Every double of magnitude 2^52 or more is a whole number.
        constexpr double WHOLE = 4503599627370496.0;
        const auto step = [in_round](double in_scaled) {
            return in_round ? std::round(in_scaled) : std::trunc(in_scaled);
        };
        if (in_digits >= 0)
        {
            const double power = std::pow(10.0, in_digits);
            const double scaled = in_value * power;
            if (!std::isfinite(power) || !std::isfinite(scaled) || (std::fabs(scaled) >= WHOLE))
            {
                return in_value;
            }
            return step(scaled) / power;
        }
        const double power = std::pow(10.0, -in_digits);
        if (!std::isfinite(power))
        {
            return std::copysign(0.0, in_value);
        }
        return step(in_value / power) * power;
    }

    template <typename T, bool Round>
    class ETRoundTruncateFn : public ETBinaryFnT<T, int>
    {
    public:
        using ETBinaryFnT<T, int>::ETBinaryFnT;
        quarn_wstring GetLogString() const override { return quarn_wstring(Round ? u"ETRoundFn" : u"ETTruncateFn"); }
        bool RetrieveData(ETDataRequest& io_request) override
        {
            if (this->PullAll())
            {
                return ETSetNullResult(io_request);
            }
            const T& x = this->Arg1();
            const int d = this->Arg2();
            if constexpr (std::is_integral_v<T>)
            {
                if (d >= 0)
                {
                    return ETSetFixedResult<T>(io_request, x);
                }
                // Past 38 digits every integer type rounds and truncates to 0.
                if (d < -38)
                {
                    return ETSetFixedResult<T>(io_request, static_cast<T>(0));
                }
                const __int128 p = PowerOfTen(-d);
                const __int128 value = static_cast<__int128>(x);
                // Division truncates toward zero, which is TRUNCATE; ROUND
                // takes halves away from zero, as for every other type.
                __int128 quotient = value / p;
                const __int128 remainder = value % p;
                if (Round && (((remainder < 0) ? -remainder : remainder) * 2 >= p))
                {
                    quotient += (value < 0) ? -1 : 1;
                }
                return ETSetFixedResult<T>(io_request, NarrowInteger<T>(quotient * p));
            }
            else if constexpr (std::is_floating_point_v<T>)
            {
                const T result = static_cast<T>(RoundOrTruncateApproximate(static_cast<double>(x), d, Round));
                if (!std::isfinite(result) && std::isfinite(x))
                {
                    QR_THROW(QRSqlErrorException(QR_ERR_ARITHMETIC_OVERFLOW_ERROR));
                }
                return ETSetFixedResult<T>(io_request, result);
            }
            else
            {
                // Rounded (or cut) at d digits after the point, then held to
                // the result type as any exact result: at its scale, 22003
                // past its precision, whatever digits the argument carried.
                const Support::SqlTypeMetadata* type = io_request.GetSqlData()->GetMetadata();
                const quarn_int16 digits = static_cast<quarn_int16>(std::clamp(d, -32768, 32767));
                TDWExactNumericType value = x;
                if (digits < value.GetScale())
                {
                    if (Round)
                    {
                        value.Round(digits);
                    }
                    else
                    {
                        value.Truncate(digits);
                    }
                }
                // ROUND gives the type's scale (2.570), TRUNCATE keeps a
                // shorter one (2.5), as the functions table shows.
                if (Round)
                {
                    ETOperatorUtils::CoerceExactNumericResult(value, *type, &TDWExactNumericType::Round);
                }
                else
                {
                    ETOperatorUtils::HoldExactNumericResult(value, *type, &TDWExactNumericType::Truncate);
                }
                return ETSetFixedResult<T>(io_request, value);
            }
        }
    };

    template <typename T>
    using ETRoundFn = ETRoundTruncateFn<T, true>;
    template <typename T>
    using ETTruncateFn = ETRoundTruncateFn<T, false>;

    template <typename Node>
    AutoPtr<ETValueExpr> BuildNumeric(ETScalarFnChoice& io_choice)
    {
        return AutoPtr<ETValueExpr>(new Node(io_choice.m_argTypes, std::move(io_choice.m_arguments)));
    }

    /// The instance for the engine type of the result.
    template <template <typename> class Node>
    AutoPtr<ETValueExpr> ByResultType(ETScalarFnChoice& io_choice)
    {
        const Support::SqlTypeMetadata* result = io_choice.m_resultType;
        switch (result->GetTDWType())
        {
            case Support::TDW_SQL_NUMERIC:
            case Support::TDW_SQL_DECIMAL:
                return BuildNumeric<Node<TDWExactNumericType>>(io_choice);
            case Support::TDW_SQL_STINYINT:
                return BuildNumeric<Node<quarn_int8>>(io_choice);
            case Support::TDW_SQL_UTINYINT:
                return BuildNumeric<Node<quarn_uint8>>(io_choice);
            case Support::TDW_SQL_SSMALLINT:
                return BuildNumeric<Node<quarn_int16>>(io_choice);
            case Support::TDW_SQL_USMALLINT:
                return BuildNumeric<Node<quarn_uint16>>(io_choice);
            case Support::TDW_SQL_SINTEGER:
                return BuildNumeric<Node<quarn_int32>>(io_choice);
            case Support::TDW_SQL_UINTEGER:
                return BuildNumeric<Node<quarn_uint32>>(io_choice);
            case Support::TDW_SQL_SBIGINT:
                return BuildNumeric<Node<quarn_int64>>(io_choice);
            case Support::TDW_SQL_UBIGINT:
                return BuildNumeric<Node<quarn_uint64>>(io_choice);
            case Support::TDW_SQL_REAL:
                return BuildNumeric<Node<float>>(io_choice);
            case Support::TDW_SQL_FLOAT:
            case Support::TDW_SQL_DOUBLE:
                return BuildNumeric<Node<double>>(io_choice);
            default:
                ETThrowInvalidSqlType(result);
        }
    }

    /// SIGN by the SQL type code of its argument. An unsigned integer is
    /// read as unsigned: through the signed instance of its width, a value
    /// above the signed maximum would come out as -1.
    AutoPtr<ETValueExpr> SignByArgumentCode(ETScalarFnChoice& io_choice)
    {
        QUARN_ASSERT(!io_choice.m_argTypes.empty());
        const Support::SqlTypeMetadata* result = io_choice.m_argTypes[0];
        // The node writes a SMALLINT for an exact argument, a value of the
        // argument's own type for any other: the result must be that type.
        const Support::TDWType written =
            result->IsExactNumericType() ? Support::TDW_SQL_SSMALLINT : result->GetTDWType();
        if (written != io_choice.m_resultType->GetTDWType())
        {
            ETThrowInvalidSqlType(io_choice.m_resultType);
        }
        switch (result->GetTDWType())
        {
            case Support::TDW_SQL_UTINYINT:
                return BuildNumeric<ETSignFn<quarn_uint8>>(io_choice);
            case Support::TDW_SQL_USMALLINT:
                return BuildNumeric<ETSignFn<quarn_uint16>>(io_choice);
            case Support::TDW_SQL_UINTEGER:
                return BuildNumeric<ETSignFn<quarn_uint32>>(io_choice);
            case Support::TDW_SQL_UBIGINT:
                return BuildNumeric<ETSignFn<quarn_uint64>>(io_choice);
            default:
                break;
        }
        switch (result->GetSqlType())
        {
            case -6:
                return BuildNumeric<ETSignFn<quarn_int8>>(io_choice);
            case 5:
                return BuildNumeric<ETSignFn<quarn_int16>>(io_choice);
            case 4:
                return BuildNumeric<ETSignFn<quarn_int32>>(io_choice);
            case -5:
                return BuildNumeric<ETSignFn<quarn_int64>>(io_choice);
            case 2:
            case 3:
                return BuildNumeric<ETSignFn<TDWExactNumericType>>(io_choice);
            case 7:
                return BuildNumeric<ETSignFn<float>>(io_choice);
            case 6:
            case 8:
                return BuildNumeric<ETSignFn<double>>(io_choice);
            default:
                ETThrowInvalidSqlType(result);
        }
    }
}

    AutoPtr<ETValueExpr> ETMakeNumericScalarFn(ETScalarFnChoice& io_choice)
    {
        switch (io_choice.m_id)
        {
            case QR_FN_ABS:
                return ByResultType<ETAbsFn>(io_choice);
            case QR_FN_CEILING:
                return ByResultType<ETCeilingFn>(io_choice);
            case QR_FN_FLOOR:
                return ByResultType<ETFloorFn>(io_choice);
            case QR_FN_MOD:
                return ByResultType<ETModFn>(io_choice);
            case QR_FN_ROUND:
                return ByResultType<ETRoundFn>(io_choice);
            case QR_FN_TRUNCATE:
                return ByResultType<ETTruncateFn>(io_choice);
            case QR_FN_SIGN:
                return SignByArgumentCode(io_choice);
            default:
                return AutoPtr<ETValueExpr>();
        }
    }
}
}
