// ETArithmeticExprMaterializer: the execution node of an algebraic arithmetic
// expression (+, -, *, / and unary minus). The operands are materialized,
// brought to the types the operation expects and handed to the arithmetic
// factory, which picks the typed node. A tree of nested arithmetic (a chain
// such as a + b + c + ...) is built bottom-up with an explicit stack, so its
// depth costs no native stack.
#pragma once

#include "SQLEngine/Core/QRUtils.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEBinaryValueExpr;
    class AENegate;
    class AEValueExpr;
    class ETMaterializer;
    class ETValueExpr;

    class ETArithmeticExprMaterializer
    {
    public:
        /// A null materializer throws the invalid-argument error.
        explicit ETArithmeticExprMaterializer(ETMaterializer* in_materializer);

        /// The binary form (in_exprType 0 +, 1 -, 2 *, 3 /). When the
        /// expression asks for converted operands, each is converted to the
        /// result's type (an exact numeric result keeps each operand's own
        /// precision and scale). A null node throws the invalid-argument error.
        Support::AutoPtr<ETValueExpr> Materialize(AEBinaryValueExpr* in_node, QRArithmeticFnId in_exprType);

        /// Unary minus, the operand converted to the result's type.
        Support::AutoPtr<ETValueExpr> Materialize(AENegate* in_node);

    private:
        Support::AutoPtr<ETValueExpr> MaterializeTree(AEValueExpr* in_root, QRArithmeticFnId in_exprType);

        ETMaterializer* m_materializer;
    };
}
}
