// HHInfoCreator: the equality keys of a join condition, the pairs of values
// a hash join can partition both inputs by.
#pragma once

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

        /// The operand in_source lies under (a cross join, join, sub-query or
        /// table: the sources a column can name), as REFERENCES_LEFT or
        /// REFERENCES_RIGHT, else 0. It goes up from the source rather than
        /// collecting each operand's relations: a chain of joins would
        /// collect every relation below it again at every level.
        quarn_uint32 SideOf(AERelationalExpr* in_source) const;

        void* m_owner;
        AERelationalExpr* m_left = nullptr;
        AERelationalExpr* m_right = nullptr;
        std::vector<AEValueExpr*>& m_leftKeys;
        std::vector<AEValueExpr*>& m_rightKeys;
        std::vector<AEComparison*>& m_comparisons;
    };
}
}
