// AEQueryBuilder: the statement's outermost scope, the query's relational
// expression and the sort of a top-level ORDER BY above it.
#include "SQLEngine/AEBuilder/AEQueryBuilder.h"

#include "SQLEngine/AEBuilder/AEBuilderUtilities.h"
#include "SQLEngine/AEBuilder/AERelationalExprBuilder.h"
#include "SQLEngine/AETree/AEQuery.h"
#include "SQLEngine/AETree/AESort.h"
#include "SQLEngine/AETree/AETopNSort.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

namespace Quarn
{
namespace SQLEngine
{
    void AEQueryBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node)
    {
        Support::SharedPtr<AEQueryScope> scope = AEQueryScope::MakeTopLevelScope(GetDataEngine());
        Support::AutoPtr<AERelationalExpr> query;
        if (PS_NT_TOP_LEVEL_SELECT_STATEMENT == in_node.GetNonTerminalType())
        {
            query = BuildTopLevelSelectStatement(&in_node, scope);
        }
        else
        {
            AERelationalExprBuilder builder(scope, true);
            query = builder.Build(&in_node);
        }
        m_nodePtr = Support::AutoPtr<AEStatement>(new AEQuery(Support::AutoPtr<AEQueryOperation>(query.Detach())));
        QUARN_ASSERT(!m_nodePtr.IsNull());
    }

    Support::AutoPtr<AERelationalExpr> AEQueryBuilder::BuildTopLevelSelectStatement(PSParseNode* in_node,
                                                                                   Support::SharedPtr<AEQueryScope>& io_queryScope)
    {
        QUARN_ASSERT(in_node && (PS_NT_TOP_LEVEL_SELECT_STATEMENT == in_node->GetNonTerminalType()));
        if (2 != in_node->GetChildCount())
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        PSParseNode* orderBy = in_node->GetChild(1);
        if ((PS_DT_PARENT != orderBy->GetDataType()) || (PS_NT_ORDER_BY != orderBy->GetNonTerminalType()) ||
            (1 != orderBy->GetChildCount()))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        PSParseNode* sortSpecs = orderBy->GetChild(0);
        if ((PS_DT_PARENT != sortSpecs->GetDataType()) || (PS_NT_SORT_SPECIFICATION_LIST != sortSpecs->GetNonTerminalType()))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        io_queryScope->SetPtSortSpecList(static_cast<PSNonTerminalParseNode*>(sortSpecs));
        io_queryScope->SetHasOrderBy(true);

        PSParseNode* queryNode = in_node->GetChild(0);
        AERelationalExprBuilder builder(io_queryScope, false);
        Support::AutoPtr<AERelationalExpr> query = builder.Build(queryNode);
        if ((PS_DT_PARENT == queryNode->GetDataType()) && (PS_NT_SELECT_STATEMENT == queryNode->GetNonTerminalType()) &&
            (1 < queryNode->GetChildCount()) && !IsNull(queryNode->GetChild(1)))
        {
            return Support::AutoPtr<AERelationalExpr>(
                BuildTopNSortNode(queryNode->GetChild(1), std::move(query), io_queryScope).Detach());
        }
        Support::AutoPtr<AESortSpecs> specs = io_queryScope->TakeSortSpec();
        return Support::AutoPtr<AERelationalExpr>(
            new AESort(std::move(query), std::move(specs), io_queryScope->GetNumSelectListColumns()));
    }
}
}
