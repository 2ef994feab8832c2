// AEPivotBuilder: the pivoted source, the aggregations, the FOR columns and
// the IN entries are built in a scope of the PIVOT's own; the result columns
// and their name checks belong to the PIVOT node.
#include "SQLEngine/AEBuilder/AEPivotBuilder.h"

#include "SQLEngine/AEBuilder/AEColumnBuilder.h"
#include "SQLEngine/AETree/AEQueryScope.h"
#include "SQLEngine/AEBuilder/AETableRefBuilder.h"
#include "SQLEngine/AEBuilder/AEValueExprBuilder.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Relational/AEPivot.h"
#include "SQLEngine/AETree/Value/AERename.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSParseNodeTypes.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        // The data type is tested before the non-terminal type is read, so a null pointer or a
        // terminal such as an identifier simply answers false.
        bool PivotIsNonTerminalOf(PSParseNode* in_node, PSNonTerminalType in_type)
        {
            return (nullptr != in_node) && (PS_DT_PARENT == in_node->GetDataType()) &&
                   (in_type == in_node->GetNonTerminalType());
        }

        /// The names of a PIVOT's column-alias list (never the null node here).
        std::vector<quarn_wstring> PivotRenamedColumnNames(PSParseNode* in_list)
        {
            // A list of another kind, or a child below that is not an identifier, means a
            // malformed tree. The names keep the order of the list, which is how
            // OverrideColumnNames receives them.
            if (!PivotIsNonTerminalOf(in_list, PS_NT_COLUMN_NAME_LIST))
            {
                QR_THROW_INVALID_PARSE_TREE();
            }
            std::vector<quarn_wstring> names;
            names.reserve(in_list->GetChildCount());
            for (quarn_uint32 i = 0; i < in_list->GetChildCount(); ++i)
            {
                PSParseNode* child = in_list->GetChild(i);
                if (PS_DT_IDENTIFIER != child->GetDataType())
                {
                    QR_THROW_INVALID_PARSE_TREE();
                }
                names.push_back(child->ToString());
            }
            return names;
        }
    }

    // The scope passed in is the enclosing one. The finished PIVOT is added to it as a table,
    // while the parts of the PIVOT are built in a child scope made during the visit. A null scope
    // is refused here because the visit uses it without another check.
    AEPivotBuilder::AEPivotBuilder(Support::SharedPtr<AEQueryScope> in_queryScope) : AEBuilderBaseT(std::move(in_queryScope))
    {
        if (GetQueryScope().IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    // The clause has six children: 0 the aggregations, 1 the FOR columns, 2 the IN entries, 3 the
    // correlation name, 4 the column aliases and 5 the source. Children 3 and 4 may be null nodes.
    // The three list methods leave their results in members, which are then moved into the AEPivot
    // node.
    void AEPivotBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node)
    {
        if ((PS_NT_PIVOT_CLAUSE != in_node.GetNonTerminalType()) || (6 != in_node.GetChildCount()))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        m_newQueryScope = AEQueryScope::MakeChildScope(GetQueryScope());
        QUARN_ASSERT(!m_newQueryScope.IsNull());
        m_newQueryScope->SetCurrentClause(AE_QS_PIVOT);

        // The source is the last child but is built first, in the same scope that the
        // aggregations, FOR columns and IN values use afterwards. Moving it below them would have
        // their names looked up before the source has been processed.
        PSParseNode* sourceNode = in_node.GetChild(5);
        QUARN_ASSERT(!IsNull(sourceNode));
        Support::AutoPtr<AERelationalExpr> source;
        {
            AETableRefBuilder builder(m_newQueryScope);
            source = builder.Build(sourceNode);
        }
        QUARN_ASSERT(!source.IsNull());

        ProcessAggregationList(in_node.GetChild(0));
        ProcessColumnReferenceList(in_node.GetChild(1));
        // Filled in step with m_pivotColumns: entries[k] is the parse node from which pivot column
        // k was built.
        std::vector<PSParseNode*> entries;
        ProcessPivotColumnList(in_node.GetChild(2), entries);

        PSParseNode* correlation = in_node.GetChild(3);
        // Without a correlation name the PIVOT gets a generated identifier, so the node has a name
        // in either case.
        const quarn_wstring correlationName =
            IsNull(correlation) ? DSIExtDataEngineContext::GenerateRandomIdentifier() : correlation->ToString();

        Support::AutoPtr<AEPivot> pivot(new AEPivot(m_newQueryScope, std::move(source), std::move(m_aggregations),
                                                    std::move(m_forColumns), std::move(m_pivotColumns), entries,
                                                    correlationName));
        PSParseNode* aliases = in_node.GetChild(4);
        // The aliases are applied before the PIVOT joins the enclosing scope, so that scope
        // receives a table that already carries its final column names.
        if (!IsNull(aliases))
        {
            pivot->OverrideColumnNames(PivotRenamedColumnNames(aliases));
        }
        // The scope is given the plain pointer while the local pointer still owns the node. The
        // move below passes on ownership but leaves the node at the same address.
        GetQueryScope()->AddTable(pivot.Get());
        m_nodePtr = std::move(pivot);
    }

    void AEPivotBuilder::ProcessAggregationList(PSParseNode* in_node)
    {
        if (!PivotIsNonTerminalOf(in_node, PS_NT_AGGR_EXPRESSION_LIST))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        // A new list is started on each call, because the visit moves the previous one into the
        // pivot node.
        m_aggregations = Support::AutoPtr<AEValueList>(new AEValueList());
        for (quarn_uint32 i = 0; i < in_node->GetChildCount(); ++i)
        {
            PSParseNode* child = in_node->GetChild(i);
            QUARN_ASSERT(PivotIsNonTerminalOf(child, PS_NT_AGGR_EXPRESSION));
            m_aggregations->AddNode(BuildAggregation(child));
        }
    }

    Support::SharedPtr<AEValueExpr> AEPivotBuilder::BuildAggregation(PSParseNode* in_node)
    {
        // An aggregation has two children, the expression and its alias, and the alias is a null
        // node when none was written.
        if (2 != in_node->GetChildCount())
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        Support::SharedPtr<AEValueExpr> aggregate;
        {
            AEValueExprBuilder builder(m_newQueryScope);
            aggregate = builder.Build(in_node->GetChild(0));
        }
        // The check has to see the bare expression. Once wrapped in an AERename, even a valid
        // aggregate would have the node type of the rename and be refused.
        ValidateAggregateFunction(*aggregate);
        PSParseNode* alias = in_node->GetChild(1);
        if (IsNull(alias))
        {
            return aggregate;
        }
        return Support::SharedPtr<AEValueExpr>(new AERename(aggregate, alias->ToString()));
    }

    void AEPivotBuilder::ValidateAggregateFunction(const AEValueExpr& in_expr)
    {
        // Only the topmost node counts. SUM(x) and COUNT(*) pass, while SUM(x) + 1 has an
        // arithmetic node on top and is refused although it contains an aggregate.
        switch (in_expr.GetNodeType())
        {
            case AE_NT_VX_AGGR_FN:
            case AE_NT_VX_COUNTSTAR:
            case AE_NT_VX_CUSTOM_AGGR_FN:
                return;
            default:
                // A plain column, a literal or arithmetic over an aggregate:
                // the statement's mistake, not the tree's.
                QR_THROW(QRSqlEngineException(Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION,
                                              quarn_wstring(u"PivotMeasureNotAggregate")));
        }
    }

    void AEPivotBuilder::ProcessColumnReferenceList(PSParseNode* in_node)
    {
        if (!PivotIsNonTerminalOf(in_node, PS_NT_COLUMN_REFERENCE_LIST))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        m_forColumns = Support::AutoPtr<AEValueList>(new AEValueList());
        for (quarn_uint32 i = 0; i < in_node->GetChildCount(); ++i)
        {
            PSParseNode* child = in_node->GetChild(i);
            QUARN_ASSERT(PivotIsNonTerminalOf(child, PS_NT_COLUMN_REFERENCE));
            // FOR columns go through the column builder, not the general value builder, so an
            // expression cannot stand in their place.
            AEColumnBuilder builder(m_newQueryScope);
            m_forColumns->AddNode(Support::SharedPtr<AEValueExpr>(builder.Build(child)));
        }
    }

    void AEPivotBuilder::ProcessPivotColumnList(PSParseNode* in_node, std::vector<PSParseNode*>& io_entries)
    {
        if (!PivotIsNonTerminalOf(in_node, PS_NT_PIVOT_COLUMN_LIST))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        m_pivotColumns = Support::AutoPtr<AEPivotColumnList>(new AEPivotColumnList());
        for (quarn_uint32 i = 0; i < in_node->GetChildCount(); ++i)
        {
            PSParseNode* child = in_node->GetChild(i);
            QUARN_ASSERT(PivotIsNonTerminalOf(child, PS_NT_PIVOT_COLUMN));
            // The column is added before its parse node is recorded, and both happen once per
            // child, which keeps the two sequences equally long and in the same order.
            m_pivotColumns->AddNode(BuildPivotColumn(child));
            io_entries.push_back(child);
        }
    }

    // One IN entry holds a value list and an optional alias. For an entry (1, 2) AS x the result
    // is a column with two values, in that order, and the name x.
    Support::SharedPtr<AEPivotColumn> AEPivotBuilder::BuildPivotColumn(PSParseNode* in_node)
    {
        if (2 != in_node->GetChildCount())
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        PSParseNode* valueList = in_node->GetChild(0);
        QUARN_ASSERT(PivotIsNonTerminalOf(valueList, PS_NT_VALUE_LIST));
        Support::SharedPtr<AEValueList> values(new AEValueList());
        for (quarn_uint32 i = 0; i < valueList->GetChildCount(); ++i)
        {
            AEValueExprBuilder builder(m_newQueryScope);
            Support::SharedPtr<AEValueExpr> value = builder.Build(valueList->GetChild(i));
            // A missing value is stopped here, so the list handed to the pivot column holds no
            // null entries.
            if (value.IsNull())
            {
                QR_THROW_INVALID_ARGUMENT();
            }
            values->AddNode(value);
        }
        Support::SharedPtr<AEPivotColumn> column(new AEPivotColumn(values));
        PSParseNode* alias = in_node->GetChild(1);
        // Without an alias no name is set here, and the column goes to the pivot node as its
        // constructor left it.
        if (!IsNull(alias))
        {
            column->SetName(alias->ToString());
        }
        return column;
    }
}
}
