// AEBinaryRelationalExpr: the base of the relational operators that read two
// inputs (joins, cross joins, set operations): both inputs owned, with their
// attach, detach and replace rules. Which of them are binary relational
// expressions in the family sense is for each subclass to say.
#pragma once

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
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

        /// A column looked up in both inputs, for the joins: found in one it is
        /// that one's, claimed by both it is ambiguous ("NonUniqueColRef"), and
        /// a "ColumnNotFound" of the left input (a qualifier both answer to)
        /// still lets the right one have it.
        static bool FindQColumnInEitherInput(AERelationalExpr* in_left,
                                             AERelationalExpr* in_right,
                                             const AEQColumnName& in_qColName,
                                             bool in_unquotedCaseSensitive,
                                             bool in_quotedCaseSensitive,
                                             AEColumnInfo& io_columnInfo);
    };
}
}
