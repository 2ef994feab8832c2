// The parts of the arithmetic factory shared by its two sources: the node
// makers, the errors of refused operand types and the interval dispatch
// (ETIntervalArithmeticFactory.cpp).
#pragma once

#include <utility>

#include "SQLEngine/Core/QRUtils.h"
#include "SQLEngine/ETree/Value/ETArithmeticExpr.h"
#include "Support/AutoPtr.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace Support
{
    class SqlTypeMetadata;
}
namespace SQLEngine
{
    namespace ETArithmeticDispatch
    {
        using Support::AutoPtr;
        using Support::SharedPtr;
        using Support::SqlTypeMetadata;

        template <typename F>
        AutoPtr<ETValueExpr> NewBinary(QRArithmeticFnId in_exprType, const SqlTypeMetadata* in_lMetadata,
                                       SharedPtr<ETValueExpr> in_leftOperand, const SqlTypeMetadata* in_rMetadata,
                                       SharedPtr<ETValueExpr> in_rightOperand)
        {
            return AutoPtr<ETValueExpr>(new ETBinaryArithmeticExprT<F>(
                in_exprType, in_lMetadata, std::move(in_leftOperand), in_rMetadata, std::move(in_rightOperand)));
        }

        template <typename F>
        AutoPtr<ETValueExpr> NewUnary(const SqlTypeMetadata* in_metadata, SharedPtr<ETValueExpr> in_operand)
        {
            return AutoPtr<ETValueExpr>(new ETUnaryArithmeticExprT<F>(in_metadata, std::move(in_operand)));
        }

        /// "InvalidBinaryArithmeticOperandType": the two type names, the operator's word.
        [[noreturn]] void ThrowInvalidBinaryType(const SqlTypeMetadata* in_first, const SqlTypeMetadata* in_second,
                                                 QRArithmeticFnId in_exprType);

        /// "InvalidArithmeticOperandType": the SQL type's name, the operator's word.
        [[noreturn]] void ThrowInvalidUnaryType(quarn_int16 in_sqlType, QRArithmeticFnId in_exprType);

        /// The interval node: +, - and negation of one kind, an interval times
        /// a number either way round, an interval divided by a number.
        AutoPtr<ETValueExpr> MakeNewIntervalExpr(QRArithmeticFnId in_exprType, const SqlTypeMetadata* in_lMetadata,
                                                 SharedPtr<ETValueExpr> in_leftOperand,
                                                 const SqlTypeMetadata* in_rMetadata,
                                                 SharedPtr<ETValueExpr> in_rightOperand);

        /// A date (91), time (92) or timestamp (93) moved by an interval of
        /// in_intervalType; null when that kind does not apply to the value.
        /// The date-time is the node's left operand.
        AutoPtr<ETValueExpr> MakeNewDateTimeIntervalExpr(QRArithmeticFnId in_exprType, quarn_int16 in_dateTimeType,
                                                         quarn_int16 in_intervalType,
                                                         const SqlTypeMetadata* in_dtMetadata,
                                                         SharedPtr<ETValueExpr> in_dateTime,
                                                         const SqlTypeMetadata* in_ivMetadata,
                                                         SharedPtr<ETValueExpr> in_interval);
    }
}
}
