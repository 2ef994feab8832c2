// ETQuarnMaterializer: the arithmetic kinds, through the arithmetic
// expression materializer, which also builds the arithmetic nested below.
#include "SQLEngine/AETree/Value/AEBinaryValueExpr.h"
#include "SQLEngine/AETree/Value/AENegate.h"
#include "SQLEngine/Materializer/ETArithmeticExprMaterializer.h"
#include "SQLEngine/ETree/ETNode.h"
#include "SQLEngine/Materializer/ETQuarnMaterializer.h"

namespace Quarn
{
namespace SQLEngine
{
    // Hands each arithmetic node to an arithmetic expression materializer created for that one
    // call and working through this object. The four binary kinds differ just in the operation
    // code they pass, so the code must match the node's class: a wrong pairing would still compile
    // if the overload accepts the node.
    Support::AutoPtr<ETValueExpr> ETQuarnMaterializer::MaterializeAdd(AEAdd* in_node)
    {
        QUARN_ASSERT(in_node);
        return ETArithmeticExprMaterializer(this).Materialize(in_node, QR_ARITH_ADDITION);
    }

    Support::AutoPtr<ETValueExpr> ETQuarnMaterializer::MaterializeSubtract(AESubtract* in_node)
    {
        QUARN_ASSERT(in_node);
        return ETArithmeticExprMaterializer(this).Materialize(in_node, QR_ARITH_SUBTRACTION);
    }

    Support::AutoPtr<ETValueExpr> ETQuarnMaterializer::MaterializeMultiply(AEMultiply* in_node)
    {
        QUARN_ASSERT(in_node);
        return ETArithmeticExprMaterializer(this).Materialize(in_node, QR_ARITH_MULTIPLICATION);
    }

    Support::AutoPtr<ETValueExpr> ETQuarnMaterializer::MaterializeDivide(AEDivide* in_node)
    {
        QUARN_ASSERT(in_node);
        return ETArithmeticExprMaterializer(this).Materialize(in_node, QR_ARITH_DIVISION);
    }

    // Negation has one operand and takes the overload without an operation code; the node's type
    // alone selects it.
    Support::AutoPtr<ETValueExpr> ETQuarnMaterializer::MaterializeNegate(AENegate* in_node)
    {
        QUARN_ASSERT(in_node);
        return ETArithmeticExprMaterializer(this).Materialize(in_node);
    }
}
}
