// What the arithmetic functors share: the operand frame (the node's two
// requests and the value buffers taken from them once), the NULL rule, the
// integer operations (exact or refused; the division and negation helpers
// wrap, their one overflowing case being caught before), and the fitting of
// an exact-numeric result to its declared type.
#pragma once

#include <type_traits>

#include "SQLEngine/Core/ETDataRequest.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWInterval.h"

namespace Quarn
{
namespace Support
{
    class ErrorException;
    class SqlTypeMetadata;
}
namespace SQLEngine
{
    class ETOperatorUtils
    {
    public:
        using ExactRounding = void (Support::TDWExactNumericType::*)(quarn_int16);

        /// Brings io_value to the scale of in_medadata with in_round, then
        /// refuses a result with more digits than its precision
        /// (ThrowExactResultOverflow), DECIMAL as NUMERIC: the type described
        /// is the one an application sizes its buffers by, and it is never
        /// wider than 38 digits.
        static void CoerceExactNumericResult(Support::TDWExactNumericType& io_value,
                                             const Support::SqlTypeMetadata& in_medadata, ExactRounding in_round);

        /// CoerceExactNumericResult, but a value of fewer fraction digits
        /// than the type's scale keeps its own (TRUNCATE(2.567, 1) is 2.5, a
        /// sum of prices 55.25, -1E+20 the scale -20): only its integer
        /// digits can be too many.
        static void HoldExactNumericResult(Support::TDWExactNumericType& io_value,
                                           const Support::SqlTypeMetadata& in_metadata, ExactRounding in_round);

        /// Refuses (ThrowExactResultOverflow) a value with more digits
        /// before the point than the type leaves for them.
        static void RefuseExcessIntegerDigits(const Support::TDWExactNumericType& in_value,
                                              const Support::SqlTypeMetadata& in_metadata);

        /// The digits before the point of in_value (0 for a zero and for a
        /// value below 1).
        static quarn_int32 IntegerDigits(const Support::TDWExactNumericType& in_value);

        enum class ExactOp
        {
            ADD,
            SUBTRACT,
            MULTIPLY,
            DIVIDE
        };

        /// in_left in_op in_right as the exact type in_metadata holds it:
        /// rounded to its scale, refused with ThrowExactResultOverflow past
        /// its precision. A result the engine's 134 digits cannot hold on
        /// the way is refused the same way (it cannot fit 38 digits either),
        /// and a product whose exact digits are more than the engine holds
        /// is worked out from enough of its operands' digits to round it.
        static Support::TDWExactNumericType ExactResult(ExactOp in_op, const Support::TDWExactNumericType& in_left,
                                                        const Support::TDWExactNumericType& in_right,
                                                        const Support::SqlTypeMetadata& in_metadata);

        /// Whether in_error is the exact value's own arithmetic failure (the
        /// engine's digits exceeded), which a caller turns into the overflow
        /// of the type it was computing.
        static bool IsExactArithmeticError(const Support::ErrorException& in_error);

        /// QR_EK_EXACT_RESULT_OVERFLOW (22003) for a result of in_digits digits
        /// that its exact type in_metadata cannot hold; the parameters are the
        /// type's name ("DECIMAL(38,10)"), in_digits, the type's precision and
        /// its digits before the point.
        [[noreturn]] static void ThrowExactResultOverflow(const Support::SqlTypeMetadata& in_metadata,
                                                          quarn_int32 in_digits);

        /// Refuses an interval result whose leading field has more digits
        /// than the output type's leading precision ("LeadingPrecisionExceeded"
        /// with the field's value).
        static void CheckLeadingPrecision(quarn_uint32 in_leadingField, const Support::SqlTypeMetadata& in_metadata);

        /// The leading field has more decimal digits than the leading
        /// precision of in_metadata (the test of CheckLeadingPrecision, which
        /// the interval aggregates share).
        static bool ExceedsLeadingPrecision(quarn_uint32 in_leadingField, const Support::SqlTypeMetadata& in_metadata);

        /// "DivisionByZero".
        [[noreturn]] static void ThrowDivisionByZero();

        /// "NegateMinSignedIntegerError".
        [[noreturn]] static void ThrowNegateMinimum();

        /// "ArithmeticOverflowError" (22003) without parameters: an integer
        /// result past its type's range.
        [[noreturn]] static void ThrowIntegerOverflow();
    };

    /// The width at which an integer type's operations wrap without undefined
    /// behaviour: unsigned, and at least as wide as unsigned int.
    template <typename T>
    using ETWrapWidthT =
        std::conditional_t<(sizeof(T) < sizeof(unsigned int)), unsigned int, std::make_unsigned_t<T>>;

    template <typename T>
    constexpr bool ETIsIntegerV = std::is_integral_v<T>;

    template <typename T>
    constexpr bool ETIsIntervalV = std::is_base_of_v<Support::TDWIntervalBase<T>, T>;

    /// The first (most significant) field of an interval structure.
    template <typename T>
    quarn_uint32 ETLeadingField(const T& in_value)
    {
        if constexpr (requires { in_value.Value; })
        {
            return in_value.Value;
        }
        else if constexpr (requires { in_value.Year; })
        {
            return in_value.Year;
        }
        else if constexpr (requires { in_value.Day; })
        {
            return in_value.Day;
        }
        else if constexpr (requires { in_value.Hour; })
        {
            return in_value.Hour;
        }
        else if constexpr (requires { in_value.Minute; })
        {
            return in_value.Minute;
        }
        else
        {
            return in_value.Second;
        }
    }

    enum class ETIntegerOp
    {
        ADD,
        SUBTRACT,
        MULTIPLY
    };

    /// The exact sum, difference or product of two integers of one type; a
    /// result past the type's range is refused, never wrapped or rounded.
    template <ETIntegerOp Op, typename T>
    T ETCheckedInteger(T in_left, T in_right)
    {
        T result;
        bool overflow;
        if constexpr (ETIntegerOp::ADD == Op)
        {
            overflow = __builtin_add_overflow(in_left, in_right, &result);
        }
        else if constexpr (ETIntegerOp::SUBTRACT == Op)
        {
            overflow = __builtin_sub_overflow(in_left, in_right, &result);
        }
        else
        {
            overflow = __builtin_mul_overflow(in_left, in_right, &result);
        }
        if (overflow)
        {
            ETOperatorUtils::ThrowIntegerOverflow();
        }
        return result;
    }

    template <typename T>
    T ETWrapSubtract(T in_left, T in_right)
    {
        using W = ETWrapWidthT<T>;
        return static_cast<T>(static_cast<W>(static_cast<W>(in_left) - static_cast<W>(in_right)));
    }

    /// Truncates toward zero; the smallest signed value divided by -1 wraps
    /// to itself instead of trapping. The divisor is not 0.
    template <typename T>
    T ETWrapDivide(T in_left, T in_right)
    {
        if constexpr (std::is_signed_v<T>)
        {
            if (static_cast<T>(-1) == in_right)
            {
                return ETWrapSubtract(static_cast<T>(0), in_left);
            }
        }
        return static_cast<T>(in_left / in_right);
    }

    /// The frame of a two-operand functor: references to the node's requests
    /// and the operands' value buffers, which a fixed-size value keeps for its
    /// whole life.
    template <typename L, typename R>
    class ETBinaryFunctorBaseT
    {
    public:
        ETBinaryFunctorBaseT(ETDataRequest& in_leftData, ETDataRequest& in_rightData) :
            m_leftData(in_leftData), m_rightData(in_rightData),
            m_leftBuffer(static_cast<L*>(in_leftData.GetSqlData()->GetBuffer())),
            m_rightBuffer(static_cast<R*>(in_rightData.GetSqlData()->GetBuffer()))
        {
            QUARN_ASSERT(m_leftBuffer);
            QUARN_ASSERT(m_rightBuffer);
        }

    protected:
        /// When either operand is NULL the output is made NULL and true is answered.
        bool SetNullIfAnyNull(ETDataRequest& io_dataRequest) const
        {
            if (m_leftData.GetSqlData()->IsNull() || m_rightData.GetSqlData()->IsNull())
            {
                io_dataRequest.GetSqlData()->SetNull(true);
                return true;
            }
            return false;
        }

        template <typename Out>
        static Out* OutputOf(ETDataRequest& io_dataRequest)
        {
            return static_cast<Out*>(io_dataRequest.GetSqlData()->GetBuffer());
        }

        ETDataRequest& m_leftData;
        ETDataRequest& m_rightData;
        L* m_leftBuffer;
        R* m_rightBuffer;
    };
}
}
