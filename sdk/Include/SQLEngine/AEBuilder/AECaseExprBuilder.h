// AECaseExprBuilder: simple and searched CASE, and IF, NULLIF and COALESCE
// rewritten into searched CASE; AEWhenClauseListBuilder: the WHEN clauses of
// either CASE form. The CASE nodes type themselves from their branches.
#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

#include <utility>

namespace Quarn
{
namespace SQLEngine
{
    class AECaseExprBuilder : public AEBuilderBaseT<AEValueExpr, Support::SharedPtr<AEValueExpr>>
    {
    public:
        explicit AECaseExprBuilder(Support::SharedPtr<AEQueryScope> in_queryScope)
            : AEBuilderBaseT(std::move(in_queryScope))
        {
        }

        void VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node) override;

    private:
        void BuildSimpleCase(PSParseNode* in_node);
        void BuildSearchedCase(PSParseNode* in_node);
        void BuildIf(PSParseNode* in_node);
        void BuildNullIf(PSParseNode* in_node);
        void BuildCoalesce(PSParseNode* in_node);

        /// The ELSE value of an ELSE clause; null for the null node.
        Support::SharedPtr<AEValueExpr> BuildElse(PSParseNode* in_node);
    };

    class AEWhenClauseListBuilder : public AEBuilderBaseT<AEValueList, Support::AutoPtr<AEValueList>>
    {
    public:
        explicit AEWhenClauseListBuilder(Support::SharedPtr<AEQueryScope> in_queryScope)
            : AEBuilderBaseT(std::move(in_queryScope))
        {
        }

        void VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node) override;

        void BuildSearchedWhenClauseList(PSParseNode* in_node);
        void BuildSimpleWhenClauseList(PSParseNode* in_node);
        void BuildSearchedWhenClauseListItem(PSParseNode* in_node);
        void BuildSimpleWhenClauseListItem(PSParseNode* in_node);
    };
}
}
