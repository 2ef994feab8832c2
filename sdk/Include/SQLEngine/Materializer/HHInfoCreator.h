// HHInfoCreator: the equality keys of a join condition, the pairs of values
// a hash join can partition both inputs by.
#pragma once

#include <set>
#include <vector>

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEBooleanExpr;
    class AEComparison;
    class AERelationalExpr;
    class AEValueExpr;

    class HHInfoCreator
    {
    public:
        /// A column of a table under the left operand occurs in the value.
        static const quarn_uint32 REFERENCES_LEFT = 1;
        /// A column of a table under the right operand occurs in the value.
        static const quarn_uint32 REFERENCES_RIGHT = 2;

        /// Empties the three parallel lists and fills them with the key pairs
        /// of the condition: the equalities reachable from its top through
        /// ANDs whose first values each read only one operand's tables (and
        /// can be hashed). For c1 AND c2 the pair of c2 comes first. Nothing
        /// is owned; in_owner is kept for the caller only.
        static void Create(void* in_owner,
                           AERelationalExpr* in_left,
                           AERelationalExpr* in_right,
                           AEBooleanExpr* in_condition,
                           std::vector<AEValueExpr*>& out_leftKeys,
                           std::vector<AEValueExpr*>& out_rightKeys,
                           std::vector<AEComparison*>& out_comparisons);

        /// Collects the cross joins, joins, sub-queries and tables of an
        /// operand's subtree, the operand included: the sources a column can
        /// name.
        static void LocateTableExpressions(std::set<AERelationalExpr*>& out_tables, AERelationalExpr* in_operand);

    private:
        HHInfoCreator(void* in_owner,
                      std::vector<AEValueExpr*>& io_leftKeys,
                      std::vector<AEValueExpr*>& io_rightKeys,
                      std::vector<AEComparison*>& io_comparisons);

        /// The reference flags of a value; 0 for long data or a type that has
        /// no hasher.
        quarn_uint32 GetReferences(AEValueExpr* in_value) const;

        void ProcessJoinCondition(AEBooleanExpr* in_condition);
        void ProcessComparison(AEComparison* in_comparison);

        void* m_owner;
        std::set<AERelationalExpr*> m_leftTables;
        std::set<AERelationalExpr*> m_rightTables;
        std::vector<AEValueExpr*>& m_leftKeys;
        std::vector<AEValueExpr*>& m_rightKeys;
        std::vector<AEComparison*>& m_comparisons;
    };
}
}
