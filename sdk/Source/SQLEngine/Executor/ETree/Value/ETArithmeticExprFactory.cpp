// ETArithmeticExprFactory: the data engine's own operators first, then the
// built-in table, keyed by the dispatch type: a timestamp, date or time
// result, else the result of a multiplication with an interval result, else the left
// operand's type.
//
//   numbers (-6 5 4 -5, 7, 6 8, 2 3)  + - * / and negation over one value type
//                                     (integers unsigned by the result's flag)
//   1 12 -1 / -8 -9 -10               + joins narrow / wide strings
//   -7 -2 -3 -4                       refused
//   9 91 (date), 11 93 (timestamp)    +/- a day count (an integer, on either
//                                     side for +), +/- an interval of a kind
//                                     that applies, - another date or
//                                     timestamp (days, a double), negation
//   10 92 (time)                      +/- an interval of a time-of-day kind
//   101 to 113                        the interval table (ETIntervalArithmeticFactory.cpp)
//   anything else                     "InvalidSqlDataType"
#include "SQLEngine/ETree/Value/ETArithmeticExprFactory.h"

#include "ArithmeticAlgorithms/ETAddFunctorT.h"
#include "ArithmeticAlgorithms/ETAddWCharFunctor.h"
#include "ArithmeticAlgorithms/ETDivideFunctorT.h"
#include "ArithmeticAlgorithms/ETMultiplyFunctorT.h"
#include "ArithmeticAlgorithms/ETNegateFunctorT.h"
#include "ArithmeticAlgorithms/ETSubtractFunctorT.h"
#include "ETArithmeticDispatch.h"
#include "SQLEngine/Core/DSIExtCustomFunctorFactory.h"
#include "SQLEngine/ETree/ETComparisonTypeDispatch.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TDWType.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace ETArithmeticDispatch
    {
        // Raises QR_ERR_INVALID_BINARY_ARITH_TYPE and does not return; callers have no return
        // statement after the call. Both metadata pointers are dereferenced, so a negation, which
        // MakeNewUnaryExpr builds with a null right metadata, must go to ThrowInvalidUnaryType
        // instead.
        void ThrowInvalidBinaryType(const SqlTypeMetadata* in_first, const SqlTypeMetadata* in_second,
                                    QRArithmeticFnId in_exprType)
        {
            // The message parameters are positional: left type name, right type name, then the
            // operator's text. Changing the order would change what the user reads.
            LocalizableStringVec parameters;
            parameters.emplace_back(in_first->GetTypeName());
            parameters.emplace_back(in_second->GetTypeName());
            parameters.emplace_back(QRGetStringForArithmeticFn(in_exprType));
            QR_THROW(QRSqlErrorException(QR_ERR_INVALID_BINARY_ARITH_TYPE, parameters));
        }

        // Takes a type code where the binary form takes metadata, so a caller can pass either the
        // operand's own type or the dispatch type it switched on.
        void ThrowInvalidUnaryType(quarn_int16 in_sqlType, QRArithmeticFnId in_exprType)
        {
            LocalizableStringVec parameters;
            parameters.emplace_back(quarn_wstring(Support::SqlDataTypeUtilities::GetSqlTypeName(in_sqlType)));
            parameters.emplace_back(QRGetStringForArithmeticFn(in_exprType));
            QR_THROW(QRSqlErrorException(QR_ERR_INVALID_ARITH_TYPE, parameters));
        }
    }

namespace
{
    using namespace ETArithmeticDispatch;

    /// The signed integer type of a day count by its SQL type; void for others.
    template <typename Visit>
    bool VisitDayCountType(quarn_int16 in_sqlType, Visit&& in_visit)
    {
        // Calls in_visit at most once, with the C++ type as its explicit template argument, and
        // returns whether it did so. Callers move their operands inside the visitor, so a false
        // result leaves those operands intact for the next attempt.
        switch (in_sqlType)
        {
            case -6: // SQL_TINYINT
                in_visit.template operator()<quarn_int8>();
                return true;
            case 5: // SQL_SMALLINT
                in_visit.template operator()<quarn_int16>();
                return true;
            case 4: // SQL_INTEGER
                in_visit.template operator()<quarn_int32>();
                return true;
            case -5: // SQL_BIGINT
                in_visit.template operator()<quarn_int64>();
                return true;
            default:
                return false;
        }
    }

    // Both ends are included: 101 and 113 are intervals, 100 and 114 are not.
    bool IsIntervalSqlType(quarn_int16 in_sqlType) { return (101 <= in_sqlType) && (in_sqlType <= 113); }

    /// The operands of one expression, moved into the node that is built.
    struct Operands
    {
        // The metadata pointers are only borrowed, while the two SharedPtr operands are moved out
        // when a node is built. After that only the metadata may still be read, which is enough
        // for the error helpers.
        QRArithmeticFnId m_exprType;
        // The result's metadata, read below for the unsigned flag. The two other metadata pointers
        // describe the operands.
        const SqlTypeMetadata* m_metadata;
        const SqlTypeMetadata* m_lMetadata;
        SharedPtr<ETValueExpr> m_left;
        // Null for a negation, so every builder has to deal with QR_ARITH_NEGATION before it
        // touches this pointer.
        const SqlTypeMetadata* m_rMetadata;
        SharedPtr<ETValueExpr> m_right;
    };

    /// The four binary operators and negation over the number type T.
    template <typename T>
    AutoPtr<ETValueExpr> MakeNumberExpr(Operands& io_operands)
    {
        // T stands for the result and for both operands, so the type chosen by the dispatch is
        // also the type the right operand is read as. An SQL_INTEGER dispatch with a signed result
        // gives ETAddFunctorT<quarn_int32, quarn_int32, quarn_int32>.
        Operands& o = io_operands;
        switch (o.m_exprType)
        {
            case QR_ARITH_ADDITION:
                return NewBinary<ETAddFunctorT<T, T, T>>(o.m_exprType, o.m_lMetadata, std::move(o.m_left),
                                                         o.m_rMetadata, std::move(o.m_right));
            case QR_ARITH_SUBTRACTION:
                return NewBinary<ETSubtractFunctorT<T, T, T>>(o.m_exprType, o.m_lMetadata, std::move(o.m_left),
                                                              o.m_rMetadata, std::move(o.m_right));
            case QR_ARITH_MULTIPLICATION:
                return NewBinary<ETMultiplyFunctorT<T, T, T>>(o.m_exprType, o.m_lMetadata, std::move(o.m_left),
                                                              o.m_rMetadata, std::move(o.m_right));
            case QR_ARITH_DIVISION:
                return NewBinary<ETDivideFunctorT<T, T, T>>(o.m_exprType, o.m_lMetadata, std::move(o.m_left),
                                                            o.m_rMetadata, std::move(o.m_right));
            case QR_ARITH_NEGATION:
                // The constexpr test keeps ETNegateFunctorT from being instantiated for unsigned
                // types at all. The unsigned branch relies on the helper throwing; if it returned,
                // control would run on into the default case.
                if constexpr (std::is_unsigned_v<T>)
                {
                    // An unsigned value has no negation: refused as the
                    // statement's error, not as an internal one.
                    ThrowInvalidUnaryType(o.m_lMetadata->GetSqlType(), o.m_exprType);
                }
                else
                {
                    return NewUnary<ETNegateFunctorT<T>>(o.m_lMetadata, std::move(o.m_left));
                }
            default:
                QR_THROW_INVALID_ARGUMENT();
        }
    }

    template <typename T>
    AutoPtr<ETValueExpr> MakeIntegerExpr(Operands& io_operands)
    {
        // The caller fixes the width and the result's flag fixes the signedness. An SQL_SMALLINT
        // dispatch with an unsigned result becomes MakeNumberExpr<quarn_uint16>, and both operands
        // are then read as unsigned too.
        if (io_operands.m_metadata->IsUnsigned())
        {
            return MakeNumberExpr<std::make_unsigned_t<T>>(io_operands);
        }
        return MakeNumberExpr<T>(io_operands);
    }

    template <bool IsWide>
    AutoPtr<ETValueExpr> MakeCharacterExpr(Operands& io_operands)
    {
        // Concatenation is the one operator strings have. IsWide comes from the dispatch type,
        // that is from the left operand, and applies to the whole functor.
        Operands& o = io_operands;
        if (QR_ARITH_ADDITION == o.m_exprType)
        {
            return NewBinary<ETConcatenateFunctorT<IsWide>>(o.m_exprType, o.m_lMetadata, std::move(o.m_left),
                                                            o.m_rMetadata, std::move(o.m_right));
        }
        // Tested before the binary refusal because that one would dereference the right metadata,
        // which is null for a negation.
        if (QR_ARITH_NEGATION == o.m_exprType)
        {
            ThrowInvalidUnaryType(o.m_lMetadata->GetSqlType(), o.m_exprType);
        }
        ThrowInvalidBinaryType(o.m_lMetadata, o.m_rMetadata, o.m_exprType);
    }

    /// T is TDWDate or TDWTimestamp; in_dateTimeType 91 or 93 names it.
    template <typename T>
    AutoPtr<ETValueExpr> MakeDateOrTimestampExpr(Operands& io_operands, Support::TDWType in_ownType,
                                                 quarn_int16 in_dateTimeType)
    {
        // Addition and subtraction try the possible partners in turn and raise the binary type
        // error when none fits. In the functors the result type comes first, then the left and the
        // right operand type.
        Operands& o = io_operands;
        AutoPtr<ETValueExpr> node;
        switch (o.m_exprType)
        {
            case QR_ARITH_ADDITION:
            {
                // The date-time becomes the left operand whichever side it came from.
                const bool exchange = (in_ownType != o.m_lMetadata->GetTDWType());
                // With 5 + DATE the left metadata is an integer, so exchange is true and the date
                // is taken from the right. Metadata and operand have to be exchanged together, or
                // the node would read a value under the wrong type.
                const SqlTypeMetadata* dtMetadata = exchange ? o.m_rMetadata : o.m_lMetadata;
                const SqlTypeMetadata* otherMetadata = exchange ? o.m_lMetadata : o.m_rMetadata;
                // Both arms of the conditional name a member, so the move empties that member of o
                // itself. The metadata pointers in o keep their written order, and the error below
                // still names the operands as the user wrote them.
                SharedPtr<ETValueExpr> dateTime = std::move(exchange ? o.m_right : o.m_left);
                SharedPtr<ETValueExpr> other = std::move(exchange ? o.m_left : o.m_right);
                const quarn_int16 otherType = otherMetadata->GetSqlType();
                // A day count leaves the type unchanged: for a date and an SQL_INTEGER the node is
                // ETAddFunctorT<TDWDate, TDWDate, quarn_int32>. The lambda fills node through its
                // reference capture, so node is valid exactly when the visit returns true.
                if (VisitDayCountType(otherType, [&]<typename N>() {
                        node = NewBinary<ETAddFunctorT<T, T, N>>(o.m_exprType, dtMetadata, std::move(dateTime),
                                                                 otherMetadata, std::move(other));
                    }))
                {
                    return node;
                }
                if (IsIntervalSqlType(otherType))
                {
                    node = MakeNewDateTimeIntervalExpr(o.m_exprType, in_dateTimeType, otherType, dtMetadata,
                                                       std::move(dateTime), otherMetadata, std::move(other));
                    // A null node means this interval kind does not apply to the date-time type.
                    // The operands have been handed over by then, so nothing more may be tried
                    // with them; only the error is left.
                    if (!node.IsNull())
                    {
                        return node;
                    }
                }
                // DATE + DATE ends here, for instance: the other type is 91, neither a day count
                // nor an interval.
                ThrowInvalidBinaryType(o.m_lMetadata, o.m_rMetadata, o.m_exprType);
            }
            case QR_ARITH_SUBTRACTION:
            {
                // Subtraction is not commutative, so there is no exchange here and the right
                // operand's type alone picks the node.
                const quarn_int16 rightType = o.m_rMetadata->GetSqlType();
                if (VisitDayCountType(rightType, [&]<typename N>() {
                        node = NewBinary<ETSubtractFunctorT<T, T, N>>(o.m_exprType, o.m_lMetadata,
                                                                      std::move(o.m_left), o.m_rMetadata,
                                                                      std::move(o.m_right));
                    }))
                {
                    return node;
                }
                // Subtracting two date-times yields a double, so the result type does not bring
                // the expression here; the left operand's type does. DATE - TIMESTAMP arrives with
                // T as TDWDate and builds ETSubtractFunctorT<quarn_double64, TDWDate,
                // TDWTimestamp>.
                switch (rightType)
                {
                    // 9 and 91 are the older and newer ODBC codes for a date, as 11 and 93 are for
                    // a timestamp, so each pair shares one node type.
                    case 9:
                    case 91:
                        return NewBinary<ETSubtractFunctorT<quarn_double64, T, Support::TDWDate>>(
                            o.m_exprType, o.m_lMetadata, std::move(o.m_left), o.m_rMetadata, std::move(o.m_right));
                    case 11:
                    case 93:
                        return NewBinary<ETSubtractFunctorT<quarn_double64, T, Support::TDWTimestamp>>(
                            o.m_exprType, o.m_lMetadata, std::move(o.m_left), o.m_rMetadata, std::move(o.m_right));
                    default:
                        break;
                }
                if (IsIntervalSqlType(rightType))
                {
                    node = MakeNewDateTimeIntervalExpr(o.m_exprType, in_dateTimeType, rightType, o.m_lMetadata,
                                                       std::move(o.m_left), o.m_rMetadata, std::move(o.m_right));
                    if (!node.IsNull())
                    {
                        return node;
                    }
                }
                ThrowInvalidBinaryType(o.m_lMetadata, o.m_rMetadata, o.m_exprType);
            }
            case QR_ARITH_NEGATION:
                return NewUnary<ETNegateFunctorT<T>>(o.m_lMetadata, std::move(o.m_left));
            // These have two operands, so the binary error can name both; DATE * 2 is refused
            // here.
            case QR_ARITH_MULTIPLICATION:
            case QR_ARITH_DIVISION:
                ThrowInvalidBinaryType(o.m_lMetadata, o.m_rMetadata, o.m_exprType);
            default:
                QR_THROW_INVALID_ARGUMENT();
        }
    }

    AutoPtr<ETValueExpr> MakeTimeExpr(Operands& io_operands)
    {
        Operands& o = io_operands;
        // Must come first: every path after it reads the right metadata or may do so in the final
        // error.
        if (QR_ARITH_NEGATION == o.m_exprType)
        {
            ThrowInvalidUnaryType(o.m_lMetadata->GetSqlType(), o.m_exprType);
        }
        if ((QR_ARITH_ADDITION == o.m_exprType) || (QR_ARITH_SUBTRACTION == o.m_exprType))
        {
            // Only an addition may exchange its operands. A subtraction keeps the left one as the
            // time, so if an interval minus a time gets here, the other type is a time, not an
            // interval, and it is refused below.
            const bool exchange = (QR_ARITH_ADDITION == o.m_exprType) &&
                                  (Support::TDW_SQL_TYPE_TIME != o.m_lMetadata->GetTDWType());
            const SqlTypeMetadata* dtMetadata = exchange ? o.m_rMetadata : o.m_lMetadata;
            const SqlTypeMetadata* otherMetadata = exchange ? o.m_lMetadata : o.m_rMetadata;
            const quarn_int16 otherType = otherMetadata->GetSqlType();
            if (IsIntervalSqlType(otherType))
            {
                SharedPtr<ETValueExpr> time = std::move(exchange ? o.m_right : o.m_left);
                SharedPtr<ETValueExpr> interval = std::move(exchange ? o.m_left : o.m_right);
                // The code is always 92, even if the metadata carries the older 10, so the callee
                // has one time code to handle.
                AutoPtr<ETValueExpr> node = MakeNewDateTimeIntervalExpr(
                    o.m_exprType, 92, otherType, dtMetadata, std::move(time), otherMetadata, std::move(interval));
                if (!node.IsNull())
                {
                    return node;
                }
            }
        }
        // Multiplication, division, a partner that is not an interval and an interval kind that
        // does not apply to a time all end here. TIME + 1 is refused, as times have no day count
        // form.
        ThrowInvalidBinaryType(o.m_lMetadata, o.m_rMetadata, o.m_exprType);
    }
}

    AutoPtr<ETValueExpr> ETArithmeticExprFactory::MakeNewBinaryExpr(
        QRArithmeticFnId in_exprType, const SqlTypeMetadata* in_metadata, const SqlTypeMetadata* in_lMetadata,
        SharedPtr<ETValueExpr> in_leftOperand, const SqlTypeMetadata* in_rMetadata,
        SharedPtr<ETValueExpr> in_rightOperand, DSIExtCustomFunctorFactory* in_functorFactory)
    {
        // Checked once for both routes, since neither the custom builder nor MakeNewExpr tests the
        // operands again.
        if (in_leftOperand.IsNull() || in_rightOperand.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // The operands go in by const reference, not moved, because the built-in route still needs
        // them when the engine has no operator of its own.
        AutoPtr<ETValueExpr> custom = MakeNewCustomBinaryExpr(in_functorFactory, in_exprType, in_metadata,
                                                              in_lMetadata, in_leftOperand, in_rMetadata,
                                                              in_rightOperand);
        if (!custom.IsNull())
        {
            return custom;
        }
        return MakeNewExpr(in_exprType, in_metadata, in_lMetadata, std::move(in_leftOperand), in_rMetadata,
                           std::move(in_rightOperand));
    }

    AutoPtr<ETValueExpr> ETArithmeticExprFactory::MakeNewUnaryExpr(const SqlTypeMetadata* in_metadata,
                                                                   SharedPtr<ETValueExpr> in_operand,
                                                                   DSIExtCustomFunctorFactory* in_functorFactory)
    {
        // Negation is the only unary operator, which is why no operator id is passed in.
        if (in_operand.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        AutoPtr<ETValueExpr> custom = MakeNewCustomUnaryExpr(in_functorFactory, in_metadata, in_operand);
        if (!custom.IsNull())
        {
            return custom;
        }
        // The operand's metadata also serves as the result's. The right side is a null metadata
        // and an empty operand, the form the builders must expect for QR_ARITH_NEGATION.
        return MakeNewExpr(QR_ARITH_NEGATION, in_metadata, in_metadata, std::move(in_operand), nullptr,
                           SharedPtr<ETValueExpr>());
    }

    AutoPtr<ETValueExpr> ETArithmeticExprFactory::MakeNewCustomBinaryExpr(
        DSIExtCustomFunctorFactory* in_functorFactory, QRArithmeticFnId in_exprType, const SqlTypeMetadata* in_metadata,
        const SqlTypeMetadata* in_lMetadata, const SharedPtr<ETValueExpr>& in_leftOperand,
        const SqlTypeMetadata* in_rMetadata, const SharedPtr<ETValueExpr>& in_rightOperand)
    {
        // The result metadata is required, as it is handed to the factory. An empty return means
        // "no custom operator" and is not an error; the caller then uses the built-in table.
        QUARN_ASSERT(in_metadata);
        if (nullptr == in_functorFactory)
        {
            return AutoPtr<ETValueExpr>();
        }
        AutoPtr<ETCustomArithmeticFunctor> functor;
        // The factory answers through the out parameter and chooses by operator and result
        // metadata alone; it is not given the operand types. Leaving functor null declines the
        // expression.
        in_functorFactory->CreateBinaryArithmeticFunctor(functor, in_exprType, in_metadata);
        if (functor.IsNull())
        {
            return AutoPtr<ETValueExpr>();
        }
        // The functor is handed to the node by move, while the caller keeps its own references to
        // the operands.
        return AutoPtr<ETValueExpr>(new ETBinaryArithmeticExpr(in_exprType, in_lMetadata, in_leftOperand, in_rMetadata,
                                                               in_rightOperand, std::move(functor)));
    }

    AutoPtr<ETValueExpr> ETArithmeticExprFactory::MakeNewCustomUnaryExpr(DSIExtCustomFunctorFactory* in_functorFactory,
                                                                         const SqlTypeMetadata* in_metadata,
                                                                         const SharedPtr<ETValueExpr>& in_operand)
    {
        QUARN_ASSERT(in_metadata);
        if (nullptr == in_functorFactory)
        {
            return AutoPtr<ETValueExpr>();
        }
        AutoPtr<ETCustomArithmeticFunctor> functor;
        // The unary request carries no operator id, only the metadata, since it can only mean a
        // negation.
        in_functorFactory->CreateUnaryArithmeticFunctor(functor, in_metadata);
        if (functor.IsNull())
        {
            return AutoPtr<ETValueExpr>();
        }
        return AutoPtr<ETValueExpr>(new ETUnaryArithmeticExpr(in_metadata, in_operand, std::move(functor)));
    }

    AutoPtr<ETValueExpr> ETArithmeticExprFactory::MakeNewExpr(QRArithmeticFnId in_exprType,
                                                              const SqlTypeMetadata* in_metadata,
                                                              const SqlTypeMetadata* in_lMetadata,
                                                              SharedPtr<ETValueExpr> in_leftOperand,
                                                              const SqlTypeMetadata* in_rMetadata,
                                                              SharedPtr<ETValueExpr> in_rightOperand)
    {
        // The unsigned cast lets one comparison refuse both ends: a negative id such as -1 turns
        // into 4294967295 and is above QR_ARITH_NEGATION as well.
        if (static_cast<quarn_uint32>(in_exprType) > static_cast<quarn_uint32>(QR_ARITH_NEGATION))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // The left operand's type is the default and stays in force for DATE - DATE, whose result
        // is a double but which needs the date builder.
        quarn_int16 sqlType = in_lMetadata->GetSqlType();
        // The result goes before the left operand because the date-time may stand on the right. 5
        // + TIMESTAMP would otherwise dispatch as SQL_INTEGER and read the timestamp as a number.
        if (Support::TDW_SQL_TYPE_TIMESTAMP == in_metadata->GetTDWType())
        {
            sqlType = 93;
        }
        else if (Support::TDW_SQL_TYPE_DATE == in_metadata->GetTDWType())
        {
            sqlType = 91;
        }
        else if (Support::TDW_SQL_TYPE_TIME == in_metadata->GetTDWType())
        {
            // An interval plus a time is a time too: by the left operand it
            // would reach the interval table and read the time as an interval.
            sqlType = 92;
        }
        else if ((QR_ARITH_MULTIPLICATION == in_exprType) && in_metadata->IsIntervalType())
        {
            // With 3 * INTERVAL the left operand is a number, so its type would pick the integer
            // builder. INTERVAL / 3 needs no such rule, as the interval is already on the left.
            sqlType = in_metadata->GetSqlType();
        }

        // From here on the operands live in this struct and the two parameters are moved from, so
        // later code must take them from operands.
        Operands operands{in_exprType,           in_metadata, in_lMetadata, std::move(in_leftOperand),
                          in_rMetadata,          std::move(in_rightOperand)};
        switch (sqlType)
        {
            case 1:  // SQL_CHAR
            case 12: // SQL_VARCHAR
            case -1: // SQL_LONGVARCHAR
                return MakeCharacterExpr<false>(operands);
            case -8:  // SQL_WCHAR
            case -9:  // SQL_WVARCHAR
            case -10: // SQL_WLONGVARCHAR
                return MakeCharacterExpr<true>(operands);
            case -7: // SQL_BIT
            case -2: // SQL_BINARY
            case -3: // SQL_VARBINARY
            case -4: // SQL_LONGVARBINARY
                // Negation is split off first because in_rMetadata is null for it. Neither helper
                // returns; otherwise control would fall into the SQL_TINYINT case.
                if (QR_ARITH_NEGATION == in_exprType)
                {
                    ThrowInvalidUnaryType(sqlType, in_exprType);
                }
                ThrowInvalidBinaryType(in_lMetadata, in_rMetadata, in_exprType);
            case -6: // SQL_TINYINT
                return MakeIntegerExpr<quarn_int8>(operands);
            case 5: // SQL_SMALLINT
                return MakeIntegerExpr<quarn_int16>(operands);
            case 4: // SQL_INTEGER
                return MakeIntegerExpr<quarn_int32>(operands);
            case -5: // SQL_BIGINT
                return MakeIntegerExpr<quarn_int64>(operands);
            case 7: // SQL_REAL
                return MakeNumberExpr<quarn_double32>(operands);
            // SQL_FLOAT is double precision in ODBC, so it goes with SQL_DOUBLE, and only SQL_REAL
            // uses the single precision type.
            case 6: // SQL_FLOAT
            case 8: // SQL_DOUBLE
                return MakeNumberExpr<quarn_double64>(operands);
            case 2: // SQL_NUMERIC
            case 3: // SQL_DECIMAL
                return MakeNumberExpr<Support::TDWExactNumericType>(operands);
            case 9:
            case 91:
                // The second and third arguments must match the template type: one finds the date
                // among the operands of an addition, the other selects the interval node.
                return MakeDateOrTimestampExpr<Support::TDWDate>(operands, Support::TDW_SQL_TYPE_DATE, 91);
            case 10:
            case 92:
                return MakeTimeExpr(operands);
            case 11:
            case 93:
                return MakeDateOrTimestampExpr<Support::TDWTimestamp>(operands, Support::TDW_SQL_TYPE_TIMESTAMP, 93);
            default:
                // Reached by an interval on the left or by a multiplication with an interval
                // result, so the interval may be either operand here.
                if (IsIntervalSqlType(sqlType))
                {
                    return MakeNewIntervalExpr(in_exprType, in_lMetadata, std::move(operands.m_left), in_rMetadata,
                                               std::move(operands.m_right));
                }
                // Takes every code without a case above, such as SQL_GUID (-11). The helper has to
                // throw, because no return value follows it.
                ETThrowInvalidComparisonType(in_lMetadata->GetSqlType(), __FILE__, __LINE__);
        }
    }
}
}
