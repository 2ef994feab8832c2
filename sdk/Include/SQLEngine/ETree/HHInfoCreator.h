// HHInfoCreator: the equality keys of a join condition, the pairs of values
// a hash join can partition both inputs by.
#pragma once

#include <set>
#include <vector>

namespace Quarn
{
namespace SQLEngine
{
    class AEBooleanExpr;
    class AEComparison;
    class AEStatement;
    class AERelationalExpr;
    class AEValueExpr;

    class HHInfoCreator
    {
    public:
        /// Nothing is owned; the condition may be null (no keys).
        HHInfoCreator(AEStatement* in_statement,
                      AERelationalExpr* in_outer,
                      AERelationalExpr* in_inner,
                      AEBooleanExpr* in_condition);

        /// Clears and fills three parallel lists from the conjuncts of the
        /// condition's AND tree that are equalities of one value reading only
        /// the outer operand's relations and one reading only the inner
        /// operand's; the outer side's value goes first whichever side of the
        /// comparison it stands on. Other conjuncts are skipped.
        void Create(std::vector<AEValueExpr*>& out_outerExprs,
                    std::vector<AEValueExpr*>& out_innerExprs,
                    std::vector<AEComparison*>& out_comparisons);

    private:
        /// 1 when the value reads only outer relations, 2 only inner ones,
        /// 0 otherwise (both, neither, or a relation of neither operand).
        int SideOf(AEValueExpr* in_value) const;

        AEStatement* m_statement;
        std::set<AERelationalExpr*> m_outerRelations;
        std::set<AERelationalExpr*> m_innerRelations;
        AEBooleanExpr* m_condition;
    };
}
}
