// AEBinaryRelationalExpr: the base of the relational operators that read two
// inputs (joins, cross joins, set operations): both inputs owned, with their
// attach, detach and replace rules. Which of them are binary relational
// expressions in the family sense is for each subclass to say.
#pragma once

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/AERelationalExpr.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    using AEBinaryRelationalExprBase = AEBinaryExprT<AERelationalExpr, AERelationalExpr, AERelationalExpr,
                                                     Support::AutoPtr<AERelationalExpr>, Support::AutoPtr<AERelationalExpr>>;

    class AEBinaryRelationalExpr : public AEBinaryRelationalExprBase
    {
    protected:
        AEBinaryRelationalExpr(Support::AutoPtr<AERelationalExpr> in_left, Support::AutoPtr<AERelationalExpr> in_right);

        /// Copies the relational part and adopts clones of both inputs, left first.
        AEBinaryRelationalExpr(const AEBinaryRelationalExpr& in_other);
    };
}
}
