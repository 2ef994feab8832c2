// The interval part of the arithmetic table. The interval structure comes
// from the interval's SQL type (the five one-field kinds share one); the
// number of a product or quotient from its TDW type:
//
//   BIT, unsigned TINYINT  quarn_uint8      REAL            quarn_double32
//   TINYINT ... BIGINT     their width      FLOAT, DOUBLE   quarn_double64
//   unsigned forms         their width      NUMERIC, DECIMAL TDWExactNumericType
//
// An interval is always the left operand of its node: a number times an
// interval is built with the operands exchanged. A date, time or timestamp
// moved by an interval is built here too, by the kind of the interval.
#include "ArithmeticAlgorithms/ETAddFunctorT.h"
#include "ArithmeticAlgorithms/ETDivideFunctorT.h"
#include "ArithmeticAlgorithms/ETMultiplyFunctorT.h"
#include "ArithmeticAlgorithms/ETNegateFunctorT.h"
#include "ArithmeticAlgorithms/ETOperIntervalFunctors.h"
#include "ArithmeticAlgorithms/ETSubtractFunctorT.h"
#include "ETArithmeticDispatch.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWType.h"

namespace Quarn
{
namespace SQLEngine
{
namespace ETArithmeticDispatch
{
namespace
{
    // Calls the visitor with the C++ type that holds the number and returns true. For a type that
    // is no number it returns false without calling the visitor, so whatever the visitor would
    // have moved is still intact. The visitor's own result is discarded; callers pass results out
    // through captured variables.
    template <typename Visit>
    bool VisitNumberType(const SqlTypeMetadata* in_metadata, Visit&& in_visit)
    {
        switch (in_metadata->GetTDWType())
        {
            // The TDW type already tells signed from unsigned, so no separate sign test is needed.
            // BIT shares the unsigned byte instance.
            case Support::TDW_SQL_BIT:
            case Support::TDW_SQL_UTINYINT:
                in_visit.template operator()<quarn_uint8>();
                return true;
            case Support::TDW_SQL_STINYINT:
                in_visit.template operator()<quarn_int8>();
                return true;
            case Support::TDW_SQL_SSMALLINT:
                in_visit.template operator()<quarn_int16>();
                return true;
            case Support::TDW_SQL_USMALLINT:
                in_visit.template operator()<quarn_uint16>();
                return true;
            case Support::TDW_SQL_SINTEGER:
                in_visit.template operator()<quarn_int32>();
                return true;
            case Support::TDW_SQL_UINTEGER:
                in_visit.template operator()<quarn_uint32>();
                return true;
            case Support::TDW_SQL_SBIGINT:
                in_visit.template operator()<quarn_int64>();
                return true;
            case Support::TDW_SQL_UBIGINT:
                in_visit.template operator()<quarn_uint64>();
                return true;
            case Support::TDW_SQL_REAL:
                in_visit.template operator()<quarn_double32>();
                return true;
            // FLOAT is double precision here as in ODBC; REAL alone uses the 32-bit type.
            case Support::TDW_SQL_FLOAT:
            case Support::TDW_SQL_DOUBLE:
                in_visit.template operator()<quarn_double64>();
                return true;
            case Support::TDW_SQL_NUMERIC:
            case Support::TDW_SQL_DECIMAL:
                in_visit.template operator()<Support::TDWExactNumericType>();
                return true;
            // Dates, character data and intervals end here. That is how an interval times an
            // interval is refused.
            default:
                return false;
        }
    }

    /// The interval structure of an interval SQL type (101 to 113).
    template <typename Visit>
    auto VisitIntervalType(quarn_int16 in_sqlType, Visit&& in_visit)
    {
        // These are ODBC's concise interval type codes, running from 101 for YEAR to 113 for
        // MINUTE TO SECOND. Exactly one branch calls the visitor, and as the return type is
        // deduced, the visitor must return the same type for all structures.
        switch (in_sqlType)
        {
            case 101:
            case 102:
            case 103:
            case 104:
            case 105:
                return in_visit.template operator()<Support::TDWSingleFieldInterval>();
            case 106:
                return in_visit.template operator()<Support::TDWSecondInterval>();
            case 107:
                return in_visit.template operator()<Support::TDWYearMonthInterval>();
            case 108:
                return in_visit.template operator()<Support::TDWDayHourInterval>();
            case 109:
                return in_visit.template operator()<Support::TDWDayMinuteInterval>();
            case 110:
                return in_visit.template operator()<Support::TDWDaySecondInterval>();
            case 111:
                return in_visit.template operator()<Support::TDWHourMinuteInterval>();
            case 112:
                return in_visit.template operator()<Support::TDWHourSecondInterval>();
            default:
                // The last kind doubles as the default, with an assertion on the code. Callers
                // must have checked that the type is an interval, as MakeNewIntervalExpr does.
                QUARN_ASSERT(113 == in_sqlType);
                return in_visit.template operator()<Support::TDWMinuteSecondInterval>();
        }
    }

    // Builds the node for one interval structure T. Addition, subtraction and negation work on T
    // alone; multiplication and division also need the number's type, so they go through
    // VisitNumberType for a second dispatch.
    template <typename T>
    AutoPtr<ETValueExpr> MakeIntervalExprOf(QRArithmeticFnId in_exprType, const SqlTypeMetadata* in_lMetadata,
                                            SharedPtr<ETValueExpr> in_leftOperand, const SqlTypeMetadata* in_rMetadata,
                                            SharedPtr<ETValueExpr> in_rightOperand)
    {
        // Filled from inside the visitor lambdas below, because VisitNumberType returns a success
        // flag and not the node.
        AutoPtr<ETValueExpr> node;
        switch (in_exprType)
        {
            case QR_ARITH_ADDITION:
                // Both inputs and the result are read as T. This is valid just because
                // MakeNewIntervalExpr has already refused operands whose SQL types differ.
                return NewBinary<ETAddFunctorT<T, T, T>>(in_exprType, in_lMetadata, std::move(in_leftOperand),
                                                         in_rMetadata, std::move(in_rightOperand));
            case QR_ARITH_SUBTRACTION:
                return NewBinary<ETSubtractFunctorT<T, T, T>>(in_exprType, in_lMetadata, std::move(in_leftOperand),
                                                              in_rMetadata, std::move(in_rightOperand));
            case QR_ARITH_MULTIPLICATION:
            {
                // For 3 * INTERVAL '2' DAY the left operand is the number, so exchange is true and
                // the interval is taken from the right. For INTERVAL '2' DAY * 3 nothing is
                // exchanged. The product is the same either way round, so one functor form serves
                // both.
                const bool exchange = !in_lMetadata->IsIntervalType();
                const SqlTypeMetadata* ivMetadata = exchange ? in_rMetadata : in_lMetadata;
                const SqlTypeMetadata* numberMetadata = exchange ? in_lMetadata : in_rMetadata;
                // The conditional picks one of the two pointers and just that one is moved from.
                // The next line picks the other, so each operand is moved exactly once; both lines
                // must test the same flag.
                SharedPtr<ETValueExpr> interval = std::move(exchange ? in_rightOperand : in_leftOperand);
                SharedPtr<ETValueExpr> number = std::move(exchange ? in_leftOperand : in_rightOperand);
                // If both operands are intervals, the right one is taken as the number, no number
                // type matches, and the pair is reported as invalid.
                if (!VisitNumberType(numberMetadata, [&]<typename N>() {
                        node = NewBinary<ETMultiplyFunctorT<T, T, N>>(in_exprType, ivMetadata, std::move(interval),
                                                                      numberMetadata, std::move(number));
                    }))
                {
                    // The interval's type name first, either way round.
                    ThrowInvalidBinaryType(ivMetadata, numberMetadata, in_exprType);
                }
                return node;
            }
            case QR_ARITH_DIVISION:
                // Division cannot exchange its operands, so a number divided by an interval is
                // refused. The test on the left side comes first, and then the visitor is not
                // called and nothing is moved or built.
                if (!in_lMetadata->IsIntervalType() || !VisitNumberType(in_rMetadata, [&]<typename N>() {
                        node = NewBinary<ETDivideFunctorT<T, T, N>>(in_exprType, in_lMetadata,
                                                                    std::move(in_leftOperand), in_rMetadata,
                                                                    std::move(in_rightOperand));
                    }))
                {
                    // The types are reported in the order in which they were written, unlike for a
                    // product.
                    ThrowInvalidBinaryType(in_lMetadata, in_rMetadata, in_exprType);
                }
                return node;
            case QR_ARITH_NEGATION:
                // Negation has one operand, so the right metadata and operand are not touched and
                // may be null.
                return NewUnary<ETNegateFunctorT<T>>(in_lMetadata, std::move(in_leftOperand));
            // Any other operation id is refused here with an exception, so a new interval
            // operation needs its own case.
            default:
                QR_THROW_INVALID_ARGUMENT();
        }
    }

    // Joins the four compile-time choices in one functor type: direction, date or time type,
    // interval structure and unit. The date or time is always the left operand and the interval
    // the right one.
    template <bool IsAdd, typename DT, typename IV, ETIntervalUnit U>
    AutoPtr<ETValueExpr> NewDateTimeInterval(QRArithmeticFnId in_exprType, const SqlTypeMetadata* in_dtMetadata,
                                             SharedPtr<ETValueExpr> in_dateTime, const SqlTypeMetadata* in_ivMetadata,
                                             SharedPtr<ETValueExpr> in_interval)
    {
        return NewBinary<ETOperIntervalFunctorT<IsAdd, DT, IV, U>>(in_exprType, in_dtMetadata, std::move(in_dateTime),
                                                                  in_ivMetadata, std::move(in_interval));
    }

    /// The kinds that apply to DT: a date moves by years, months and days; a
    /// time by the kinds within a day; a timestamp by all of them.
    template <bool IsAdd, typename DT>
    AutoPtr<ETValueExpr> MakeDateTimeIntervalOf(QRArithmeticFnId in_exprType, quarn_int16 in_intervalType,
                                                const SqlTypeMetadata* in_dtMetadata, SharedPtr<ETValueExpr> in_dateTime,
                                                const SqlTypeMetadata* in_ivMetadata, SharedPtr<ETValueExpr> in_interval)
    {
        using namespace Support;
        // These are compile-time constants so that the tests below can be if constexpr. A pair
        // that does not apply, such as a date with hours, is then never instantiated and its
        // functor need not compile.
        constexpr bool isDate = std::is_same_v<DT, TDWDate>;
        constexpr bool isTime = std::is_same_v<DT, TDWTime>;
        using U = ETIntervalUnit;
// The macro contains the return, so a case that applies leaves the function at once. The break
// after it is reached just when the branch was discarded for this DT. It uses the function's
// parameter names and is therefore undefined again at the end.
#define QUARN_ET_MOVE(IV, Unit)                                                                                  \
    return NewDateTimeInterval<IsAdd, DT, IV, Unit>(in_exprType, in_dtMetadata, std::move(in_dateTime), in_ivMetadata, \
                                                    std::move(in_interval))
        // Example: a DATE and type 104 (HOUR) enter the hour case, the branch is discarded as
        // isDate is true, and the function ends with a null node. A TIMESTAMP with the same type
        // returns a node with the unit Hours.
        switch (in_intervalType)
        {
            case 101: // YEAR
                // YEAR, MONTH, DAY, HOUR and MINUTE share one structure that does not name its
                // field. The unit argument is all that keeps 2 years from being applied as 2
                // months.
                if constexpr (!isTime) { QUARN_ET_MOVE(TDWSingleFieldInterval, U::Years); }
                break;
            case 102: // MONTH
                if constexpr (!isTime) { QUARN_ET_MOVE(TDWSingleFieldInterval, U::Months); }
                break;
            case 103: // DAY
                if constexpr (!isTime) { QUARN_ET_MOVE(TDWSingleFieldInterval, U::Days); }
                break;
            case 107: // YEAR TO MONTH
                // The unit is the finer of the two fields, because both years and months can be
                // stated as whole months. It stays apart from the day and time kinds, since a
                // month has no fixed number of seconds.
                if constexpr (!isTime) { QUARN_ET_MOVE(TDWYearMonthInterval, U::Months); }
                break;
            case 104: // HOUR
                if constexpr (!isDate) { QUARN_ET_MOVE(TDWSingleFieldInterval, U::Hours); }
                break;
            case 105: // MINUTE
                if constexpr (!isDate) { QUARN_ET_MOVE(TDWSingleFieldInterval, U::Minutes); }
                break;
            case 106: // SECOND
                if constexpr (!isDate) { QUARN_ET_MOVE(TDWSecondInterval, U::Seconds); }
                break;
            case 111: // HOUR TO MINUTE
                // All the kinds with several day or time fields use Seconds, even those without a
                // seconds field. Each of their fields is a whole number of seconds: 1 hour 30
                // minutes is 5400.
                if constexpr (!isDate) { QUARN_ET_MOVE(TDWHourMinuteInterval, U::Seconds); }
                break;
            case 112: // HOUR TO SECOND
                if constexpr (!isDate) { QUARN_ET_MOVE(TDWHourSecondInterval, U::Seconds); }
                break;
            case 113: // MINUTE TO SECOND
                if constexpr (!isDate) { QUARN_ET_MOVE(TDWMinuteSecondInterval, U::Seconds); }
                break;
            case 108: // DAY TO HOUR
                // Kinds that mix days with time fields apply to timestamps alone: a date has no
                // time part and a time has no day. For those two the case falls through to the
                // null result.
                if constexpr (!isDate && !isTime) { QUARN_ET_MOVE(TDWDayHourInterval, U::Seconds); }
                break;
            case 109: // DAY TO MINUTE
                if constexpr (!isDate && !isTime) { QUARN_ET_MOVE(TDWDayMinuteInterval, U::Seconds); }
                break;
            case 110: // DAY TO SECOND
                if constexpr (!isDate && !isTime) { QUARN_ET_MOVE(TDWDaySecondInterval, U::Seconds); }
                break;
            default:
                break;
        }
#undef QUARN_ET_MOVE
        // A kind that does not apply to DT gives null and not an exception, and so does an unknown
        // interval code. The caller must test the result before using it.
        return AutoPtr<ETValueExpr>();
    }

    // Turns the run-time code of the date or time type into the template argument DT. The
    // direction is already fixed by IsAdd.
    template <bool IsAdd>
    AutoPtr<ETValueExpr> MakeDateTimeIntervalFor(QRArithmeticFnId in_exprType, quarn_int16 in_dateTimeType,
                                                 quarn_int16 in_intervalType, const SqlTypeMetadata* in_dtMetadata,
                                                 SharedPtr<ETValueExpr> in_dateTime,
                                                 const SqlTypeMetadata* in_ivMetadata,
                                                 SharedPtr<ETValueExpr> in_interval)
    {
        // The codes are ODBC's concise ones: 91 for DATE, 92 for TIME and 93 for TIMESTAMP. The
        // older ODBC 2 codes are not handled, so a caller must pass the newer ones.
        switch (in_dateTimeType)
        {
            case 91:
                return MakeDateTimeIntervalOf<IsAdd, Support::TDWDate>(in_exprType, in_intervalType, in_dtMetadata,
                                                                       std::move(in_dateTime), in_ivMetadata,
                                                                       std::move(in_interval));
            case 92:
                return MakeDateTimeIntervalOf<IsAdd, Support::TDWTime>(in_exprType, in_intervalType, in_dtMetadata,
                                                                       std::move(in_dateTime), in_ivMetadata,
                                                                       std::move(in_interval));
            default:
                // TIMESTAMP doubles as the default, so any other code must have been ruled out
                // before the call.
                QUARN_ASSERT(93 == in_dateTimeType);
                return MakeDateTimeIntervalOf<IsAdd, Support::TDWTimestamp>(in_exprType, in_intervalType,
                                                                            in_dtMetadata, std::move(in_dateTime),
                                                                            in_ivMetadata, std::move(in_interval));
        }
    }
}

    // Builds interval arithmetic whose result is an interval: sum, difference, product, quotient
    // or negation. It checks the operand types, finds the structure and hands over to
    // MakeIntervalExprOf. The right metadata may be null just for negation, as the other
    // operations read it.
    AutoPtr<ETValueExpr> MakeNewIntervalExpr(QRArithmeticFnId in_exprType, const SqlTypeMetadata* in_lMetadata,
                                             SharedPtr<ETValueExpr> in_leftOperand, const SqlTypeMetadata* in_rMetadata,
                                             SharedPtr<ETValueExpr> in_rightOperand)
    {
        // For a number times an interval the dispatch type is the result's,
        // so the structure comes from whichever operand is the interval.
        const SqlTypeMetadata* interval =
            ((nullptr != in_rMetadata) && !in_lMetadata->IsIntervalType()) ? in_rMetadata : in_lMetadata;
        // If neither operand is an interval, there is no structure to dispatch on. Without this
        // test VisitIntervalType would be given a code outside its range.
        if (!interval->IsIntervalType())
        {
            ThrowInvalidBinaryType(in_lMetadata, in_rMetadata, in_exprType);
        }
        // Equal structures are not enough: DAY (103) and HOUR (104) both use
        // TDWSingleFieldInterval, and adding them would mix 1 day and 1 hour into 2 of one unit.
        // The comparison is therefore between SQL types. It also refuses a number added to an
        // interval.
        if (((QR_ARITH_ADDITION == in_exprType) || (QR_ARITH_SUBTRACTION == in_exprType)) &&
            (in_lMetadata->GetSqlType() != in_rMetadata->GetSqlType()))
        {
            // Both operands are read as values of the left one's structure;
            // operands of two kinds must have been brought to one before.
            ThrowInvalidBinaryType(in_lMetadata, in_rMetadata, in_exprType);
        }
        // The lambda moves the operands out of this function's parameters. That is sound because
        // VisitIntervalType calls it exactly once.
        return VisitIntervalType(interval->GetSqlType(), [&]<typename T>() {
            return MakeIntervalExprOf<T>(in_exprType, in_lMetadata, std::move(in_leftOperand), in_rMetadata,
                                         std::move(in_rightOperand));
        });
    }

    // Builds a date, time or timestamp moved forward or back by an interval. The two type codes
    // choose the functor, while the metadata is handed on to the node. The result is null if the
    // interval kind does not apply to the type, for example a TIME and an interval in years.
    AutoPtr<ETValueExpr> MakeNewDateTimeIntervalExpr(QRArithmeticFnId in_exprType, quarn_int16 in_dateTimeType,
                                                     quarn_int16 in_intervalType, const SqlTypeMetadata* in_dtMetadata,
                                                     SharedPtr<ETValueExpr> in_dateTime,
                                                     const SqlTypeMetadata* in_ivMetadata,
                                                     SharedPtr<ETValueExpr> in_interval)
    {
        // The direction becomes a template argument here, so the functor need not test it for each
        // row.
        if (QR_ARITH_ADDITION == in_exprType)
        {
            return MakeDateTimeIntervalFor<true>(in_exprType, in_dateTimeType, in_intervalType, in_dtMetadata,
                                                 std::move(in_dateTime), in_ivMetadata, std::move(in_interval));
        }
        // Whatever is not an addition is built as a subtraction, so the assertion states a duty of
        // the caller: no other operation may be passed.
        QUARN_ASSERT(QR_ARITH_SUBTRACTION == in_exprType);
        return MakeDateTimeIntervalFor<false>(in_exprType, in_dateTimeType, in_intervalType, in_dtMetadata,
                                              std::move(in_dateTime), in_ivMetadata, std::move(in_interval));
    }
}
}
}
