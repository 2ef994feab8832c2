// AEUnpivotBuilder: names, group columns (which must be columns of the
// unpivoted source) and alias values are built in a scope of the UNPIVOT's
// own; result columns and their types belong to the UNPIVOT node.
#include "SQLEngine/AEBuilder/AEUnpivotBuilder.h"

#include "SQLEngine/AEBuilder/AEColumnBuilder.h"
#include "SQLEngine/AETree/AEQueryScope.h"
#include "SQLEngine/AEBuilder/AETableRefBuilder.h"
#include "SQLEngine/AEBuilder/AEValueExprBuilder.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "SQLEngine/AETree/Relational/AEUnpivot.h"
#include "SQLEngine/Context/CustomBehaviorProvider.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtDataSource.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSParseNodeTypes.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        // Accepts a null pointer and answers false for it, so callers need no test of their own.
        // The data type is checked before the non-terminal type is read.
        bool UnpivotIsNonTerminalOf(PSParseNode* in_node, PSNonTerminalType in_type)
        {
            return (nullptr != in_node) && (PS_DT_PARENT == in_node->GetDataType()) &&
                   (in_type == in_node->GetNonTerminalType());
        }

        // Appends the identifiers of the list in order to what io_names already holds; nothing is
        // cleared. A list of the wrong kind or a child that is not an identifier is a malformed
        // tree.
        void AppendUnpivotNames(PSParseNode* in_node, PSNonTerminalType in_type, std::vector<quarn_wstring>& io_names)
        {
            if (!UnpivotIsNonTerminalOf(in_node, in_type))
            {
                QR_THROW_INVALID_PARSE_TREE();
            }
            for (quarn_uint32 i = 0; i < in_node->GetChildCount(); ++i)
            {
                PSParseNode* child = in_node->GetChild(i);
                if (PS_DT_IDENTIFIER != child->GetDataType())
                {
                    QR_THROW_INVALID_PARSE_TREE();
                }
                io_names.push_back(child->ToString());
            }
        }
    }

    AEUnpivotBuilder::AEUnpivotBuilder(Support::SharedPtr<AEQueryScope> in_queryScope)
        : AEBuilderBaseT(std::move(in_queryScope))
    {
        // The parameter was moved into the base, so the null check has to ask GetQueryScope().
        if (GetQueryScope().IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    // Expects six children: null option, measure columns, unpivot columns, groups, correlation
    // name and source. The source comes last in the tree but is built first, because the group
    // columns are resolved in the scope it registers itself in. The finished node is added to the
    // outer scope.
    void AEUnpivotBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node)
    {
        if ((PS_NT_UNPIVOT_CLAUSE != in_node.GetNonTerminalType()) || (6 != in_node.GetChildCount()))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        // The source's tables are registered in this child scope, so the enclosing scope gets the
        // UNPIVOT result and not the tables beneath it. The clause is set before building, since
        // nodes such as AESubQuery are given the scope's current clause.
        m_newQueryScope = AEQueryScope::MakeChildScope(GetQueryScope());
        QUARN_ASSERT(!m_newQueryScope.IsNull());
        m_newQueryScope->SetCurrentClause(AE_QS_UNPIVOT);

        PSParseNode* sourceNode = in_node.GetChild(5);
        QUARN_ASSERT(!IsNull(sourceNode));
        Support::AutoPtr<AERelationalExpr> source;
        {
            AETableRefBuilder builder(m_newQueryScope);
            source = builder.Build(sourceNode);
        }
        QUARN_ASSERT(!source.IsNull());

        ProcessNullsOpt(in_node.GetChild(0));
        ProcessMeasureColumnList(in_node.GetChild(1));
        ProcessUnpivotColumnList(in_node.GetChild(2));
        // The group builder borrows the source to compare column owners; ownership stays here
        // until the AEUnpivot node takes it.
        ProcessUnpivotGroupDefinitionList(in_node.GetChild(3), source.Get());

        PSParseNode* correlation = in_node.GetChild(4);
        // The result needs a name in the outer scope even when none is written.
        const quarn_wstring correlationName =
            IsNull(correlation) ? DSIExtDataEngineContext::GenerateRandomIdentifier() : correlation->ToString();

        Support::SharedPtr<DSIExtDataEngineContext> context = GetQueryScope()->GetDataEngine()->GetContext();
        QUARN_ASSERT(!context.IsNull());
        ICoercionHandler* coercion = context->GetCustomBehaviorProvider()->GetCoercionHandler();

        // source and m_groups are given up here; from now on the node owns them and this builder
        // has no group list left.
        Support::AutoPtr<AEUnpivot> unpivot(new AEUnpivot(std::move(source), m_measureNames, m_unpivotNames,
                                                          std::move(m_groups), coercion, m_includeNulls, correlationName));
        // Registered while unpivot still holds the node; the next line moves it away.
        GetQueryScope()->AddTable(unpivot.Get());
        m_nodePtr = std::move(unpivot);
    }

    // Without the option m_includeNulls keeps the value it had. A flag other than INCLUDE sets it
    // to false.
    void AEUnpivotBuilder::ProcessNullsOpt(PSParseNode* in_node)
    {
        if (IsNull(in_node))
        {
            return;
        }
        if (PS_DT_FLAG != in_node->GetDataType())
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        m_includeNulls = (PS_FLAG_INCLUDE == in_node->GetFlagValue());
    }

    void AEUnpivotBuilder::ProcessMeasureColumnList(PSParseNode* in_node)
    {
        AppendUnpivotNames(in_node, PS_NT_MEASURE_COLUMN_LIST, m_measureNames);
    }

    void AEUnpivotBuilder::ProcessUnpivotColumnList(PSParseNode* in_node)
    {
        AppendUnpivotNames(in_node, PS_NT_UNPIVOT_COLUMN_LIST, m_unpivotNames);
    }

    // Turns each group into one definition, in list order. The source must already be built in
    // m_newQueryScope, because the group columns are resolved there.
    void AEUnpivotBuilder::ProcessUnpivotGroupDefinitionList(PSParseNode* in_node, AERelationalExpr* in_source)
    {
        if (!UnpivotIsNonTerminalOf(in_node, PS_NT_GROUP_DEF_LIST))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        m_groups = Support::AutoPtr<AEUnpivotGroupDefinitionList>(new AEUnpivotGroupDefinitionList());
        for (quarn_uint32 i = 0; i < in_node->GetChildCount(); ++i)
        {
            PSParseNode* child = in_node->GetChild(i);
            QUARN_ASSERT(UnpivotIsNonTerminalOf(child, PS_NT_GROUP_DEF));
            m_groups->AddNode(BuildUnpivotGroupDefinition(child, in_source));
        }
    }

    // A group has a column list and optionally an alias list: (a, b) with an alias has two
    // children, (a, b) alone has one. The columns must belong to the source itself; the aliases
    // are built as value expressions.
    Support::SharedPtr<AEUnpivotGroupDefinition> AEUnpivotBuilder::BuildUnpivotGroupDefinition(PSParseNode* in_node,
                                                                                              AERelationalExpr* in_source)
    {
        const quarn_uint32 count = in_node->GetChildCount();
        if ((1 != count) && (2 != count))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        PSParseNode* columnList = in_node->GetChild(0);
        QUARN_ASSERT(UnpivotIsNonTerminalOf(columnList, PS_NT_COLUMN_REFERENCE_LIST));
        // A source that is not a named relation (a join) owns no column directly.
        AENamedRelationalExpr* sourceView =
            in_source->IsNamedRelationalExpr() ? in_source->GetAsNamedRelationalExpr() : nullptr;

        Support::AutoPtr<AEValueList> columns(new AEValueList());
        for (quarn_uint32 i = 0; i < columnList->GetChildCount(); ++i)
        {
            PSParseNode* reference = columnList->GetChild(i);
            QUARN_ASSERT(UnpivotIsNonTerminalOf(reference, PS_NT_COLUMN_REFERENCE));
            AEColumnBuilder builder(m_newQueryScope);
            Support::SharedPtr<AEColumn> column = builder.Build(reference);
            // Ownership is checked by comparing relation pointers, not names, so a column that
            // resolves to another relation is refused even if the source has one of the same name.
            // With a join as source, sourceView is null and the first group column is refused.
            if ((nullptr == sourceView) || (column->GetNamedRelationalExpr() != sourceView))
            {
                quarn_wstring name;
                column->GetName(name);
                QR_THROW(QRSqlErrorException(QR_ERR_COLUMN_NOT_REFER_TO_UNPIVOT_OPERAND,
                                             Support::LocalizableStringVecBuilder(1).AddParameter(name).GetParameters()));
            }
            columns->AddNode(Support::SharedPtr<AEValueExpr>(column));
        }
        // Without aliases the definition gets a null list, which differs from an empty one.
        if (1 == count)
        {
            return Support::SharedPtr<AEUnpivotGroupDefinition>(
                new AEUnpivotGroupDefinition(std::move(columns), Support::AutoPtr<AEValueList>()));
        }
        PSParseNode* aliasList = in_node->GetChild(1);
        QUARN_ASSERT(UnpivotIsNonTerminalOf(aliasList, PS_NT_COLUMN_ALIAS_LIST));
        Support::AutoPtr<AEValueList> aliases(new AEValueList());
        for (quarn_uint32 i = 0; i < aliasList->GetChildCount(); ++i)
        {
            AEValueExprBuilder builder(m_newQueryScope);
            Support::SharedPtr<AEValueExpr> value = builder.Build(aliasList->GetChild(i));
            if (value.IsNull())
            {
                QR_THROW_INVALID_ARGUMENT();
            }
            aliases->AddNode(value);
        }
        return Support::SharedPtr<AEUnpivotGroupDefinition>(new AEUnpivotGroupDefinition(std::move(columns), std::move(aliases)));
    }
}
}
