// ETArithmeticExprFactory: builds the node of one arithmetic expression. Every
// type decision is taken here, once: the data engine's functor factory is
// asked first; otherwise the operator and the dispatch type pick one typed
// node (see ETArithmeticExprFactory.cpp for the table), and a row is then
// evaluated with no test of types or operators.
#pragma once

#include "SQLEngine/Core/QRUtils.h"
#include "SQLEngine/ETree/ETNode.h"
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
    class DSIExtCustomObjectFactory;
    using DSIExtCustomFunctorFactory = DSIExtCustomObjectFactory;

    class ETArithmeticExprFactory
    {
    public:
        /// in_exprType 0 +, 1 -, 2 *, 3 /, with the result's type and each
        /// operand's (the operands already converted where the expression asks
        /// for it). A null operand throws the invalid-argument error before the
        /// functor factory (which may be null) is asked; operand types the
        /// operator does not take raise "InvalidBinaryArithmeticOperandType",
        /// unknown type codes "InvalidSqlDataType".
        static Support::AutoPtr<ETValueExpr> MakeNewBinaryExpr(
            QRArithmeticFnId in_exprType, const Support::SqlTypeMetadata* in_metadata,
            const Support::SqlTypeMetadata* in_lMetadata, Support::SharedPtr<ETValueExpr> in_leftOperand,
            const Support::SqlTypeMetadata* in_rMetadata, Support::SharedPtr<ETValueExpr> in_rightOperand,
            DSIExtCustomFunctorFactory* in_functorFactory);

        /// Unary minus of an operand already converted to in_metadata; types
        /// without a negation raise "InvalidArithmeticOperandType".
        static Support::AutoPtr<ETValueExpr> MakeNewUnaryExpr(const Support::SqlTypeMetadata* in_metadata,
                                                              Support::SharedPtr<ETValueExpr> in_operand,
                                                              DSIExtCustomFunctorFactory* in_functorFactory);

    private:
        static Support::AutoPtr<ETValueExpr> MakeNewCustomBinaryExpr(
            DSIExtCustomFunctorFactory* in_functorFactory, QRArithmeticFnId in_exprType,
            const Support::SqlTypeMetadata* in_metadata, const Support::SqlTypeMetadata* in_lMetadata,
            const Support::SharedPtr<ETValueExpr>& in_leftOperand, const Support::SqlTypeMetadata* in_rMetadata,
            const Support::SharedPtr<ETValueExpr>& in_rightOperand);

        static Support::AutoPtr<ETValueExpr> MakeNewCustomUnaryExpr(DSIExtCustomFunctorFactory* in_functorFactory,
                                                                    const Support::SqlTypeMetadata* in_metadata,
                                                                    const Support::SharedPtr<ETValueExpr>& in_operand);

        /// The built-in dispatch; for negation (4) the right side is null.
        static Support::AutoPtr<ETValueExpr> MakeNewExpr(QRArithmeticFnId in_exprType,
                                                         const Support::SqlTypeMetadata* in_metadata,
                                                         const Support::SqlTypeMetadata* in_lMetadata,
                                                         Support::SharedPtr<ETValueExpr> in_leftOperand,
                                                         const Support::SqlTypeMetadata* in_rMetadata,
                                                         Support::SharedPtr<ETValueExpr> in_rightOperand);
    };
}
}
