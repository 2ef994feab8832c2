// AEReorderer: permutes the relations of a FROM list (nested cross joins
// under a selection) among the leaves of the cross-join tree so that
// relations connected by comparisons stand together, the largest connected
// group first. The shape of the tree does not change.
#pragma once

#include <set>
#include <utility>
#include <vector>

#include "SQLEngine/AEOptimizer/AEOptimizer.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEBooleanExpr;
    class AECrossJoin;
    class AENamedRelationalExpr;
    class AESelect;
    class DSIExtDataEngineContext;

    class AEReorderer : public AEOptimizer
    {
    public:
        /// in_deContext is borrowed and must be given.
        explicit AEReorderer(DSIExtDataEngineContext* in_deContext);

        void Optimize(AENode* io_node) override;

        /// Two different relations a comparison connects, the smaller name first.
        struct RelationPair
        {
            AENamedRelationalExpr* m_first;
            AENamedRelationalExpr* m_second;
            Support::quarn_wstring m_firstName;
            Support::quarn_wstring m_secondName;

            bool operator<(const RelationPair& in_other) const
            {
                if (m_firstName != in_other.m_firstName)
                {
                    return m_firstName < in_other.m_firstName;
                }
                return m_secondName < in_other.m_secondName;
            }
        };

        using RelationPairs = std::set<RelationPair>;
        using RelationOrder = std::vector<AENamedRelationalExpr*>;

    private:
        void ReorderExpressions(AESelect* in_select);
        static RelationPairs ConditionsOnRelExpr(AEBooleanExpr* in_selectCondition);
        static void BuildRelExprOrder(AECrossJoin* in_rootCrossjoin, const RelationPairs& in_pairs,
                                      RelationOrder& out_existingOrder, RelationOrder& out_newOrder);
        static void Reorder(AECrossJoin* io_node, const RelationOrder& in_existingOrder,
                            const RelationOrder& in_newOrder);

        [[maybe_unused]] DSIExtDataEngineContext* m_deContext;
    };
}
}
