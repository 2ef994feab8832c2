// AEInIndexablePredicate: column IN (values), the values in list order.
#pragma once

#include "SQLEngine/Indexes/AEIndexablePredicate.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEInPredicate;
    class AEValueExpr;

    class AEInIndexablePredicate : public AEIndexablePredicate
    {
    public:
        /// Takes the values from the IN predicate's right operand, which must
        /// be a value list (else the invalid-argument error).
        AEInIndexablePredicate(AEInPredicate* in_inPredicate, AERelationalExpr* in_relation, quarn_uint16 in_column);

        AEInIndexablePredicate* GetAsInPredicate() override { return this; }

        std::vector<AEValueExpr*> GetInList() const { return m_inList; }

    private:
        std::vector<AEValueExpr*> m_inList;
    };
}
}
