// AEFilterOptimizer: moves every condition of a query as far down the
// relational tree as the relations it references allow, never across an
// outer join in a way that changes the result, then tidies the tree: emptied
// selections go, inner joins left with TRUE become cross joins, and a
// selection over a cross join becomes an inner join.
#pragma once

#include <set>
#include <unordered_map>

#include "SQLEngine/AEOptimizer/AEOptimizer.h"
#include "SQLEngine/Passdown/IPassdownInfo.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEBooleanExpr;
    class AENamedRelationalExpr;
    class AERelationalExpr;
    class DSIExtDataEngineContext;

    class AEFilterOptimizer : public AEOptimizer
    {
    public:
        /// Both are borrowed; a null in_pdInfo stands for the default answers.
        AEFilterOptimizer(DSIExtDataEngineContext* in_context, IPassdownInfo* in_pdInfo);

        void Optimize(AENode* io_node) override;

        /// How many times the walks started again after a change (for measurements).
        quarn_uint64 GetRestartCount() const { return m_restarts; }

    private:
        struct JoinRecord
        {
            AERelationalExpr* m_joinNode;
            bool m_foundInLeft;
            bool m_foundInRight;
            bool m_pushLeft;
            bool m_outerJoinCondition;
            std::set<Support::quarn_wstring> m_relations;
        };

        void DoOptimize(AENode* in_node);
        void OptimizeSubQuery(AENode* in_subQuery);
        void PushDownFilter(AEBooleanExpr* in_node, bool in_isOuterJoinCondition);
        void PushDownAnd(AEBooleanExpr* in_node, bool in_isOuterJoinCondition);
        void PushDownOr(AEBooleanExpr* in_node, bool in_isOuterJoinCondition);
        void PushDownNot(AEBooleanExpr* in_node, bool in_isOuterJoinCondition);
        void PushDownInPredicate(AEBooleanExpr* in_node, bool in_isOuterJoinCondition);
        void PushDownSimpleFilter(AEBooleanExpr* in_node, bool in_isOuterJoinCondition);
        void DoPushDownFilter(AEBooleanExpr* in_filter, bool in_isOuterJoinCondition);
        bool ProcessJoinNode(JoinRecord& io_record);
        void CleanUp(AENode* in_root);

        static void ExtractRelExprsFromExpr(AEBooleanExpr* in_expr, std::set<Support::quarn_wstring>& io_relations);
        static Support::quarn_wstring GetQName(AENamedRelationalExpr* in_relation);
        /// GetQName, made once a relation for the whole walk: every filter of
        /// a chain of joins asks it of each relation on its way down.
        const Support::quarn_wstring& CachedQName(AENamedRelationalExpr* in_relation);
        static void SetFilterOptimized(AEBooleanExpr* in_node);

        AENode* m_subRoot = nullptr;
        [[maybe_unused]] DSIExtDataEngineContext* m_context;
        IPassdownInfo* m_pdInfo;
        IPassdownInfo m_defaultInfo;
        quarn_uint64 m_restarts = 0;
        /// Conditions handed to the tree manipulator to be moved, in this
        /// block and its sub-queries: a walk whose tree did not change goes on.
        quarn_uint64 m_moves = 0;
        /// Filled while the filters move (they move no relation in or out of
        /// the tree), emptied before the clean-up that may.
        std::unordered_map<const AENamedRelationalExpr*, Support::quarn_wstring> m_qualifiedNames;
    };
}
}
