// The table-name and table-reference builders.
#include "SQLEngine/AEBuilder/AETableRefBuilder.h"

#include <initializer_list>

#include "DSI/Core/DSIConnProperties.h"
#include "SQLEngine/AEBuilder/AEJoinedTableBuilder.h"
#include "SQLEngine/AEBuilder/AEPivotBuilder.h"
#include "SQLEngine/AETree/AEQueryScope.h"
#include "SQLEngine/AEBuilder/AERelationalExprBuilder.h"
#include "SQLEngine/AEBuilder/AEUnpivotBuilder.h"
#include "SQLEngine/AETree/Relational/AECommonTableExpr.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/AEUtils.h"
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
        // Compared with the scope's open type to tell whether the statement will change the table
        // it names.
        constexpr quarn_int32 TABLE_OPEN_READ_WRITE = 1;

        /// Whether the table name carries a catalog or a schema.
        bool IsQualifiedTableReference(PSParseNode* in_node)
        {
            // A table name node has two children: the qualifier (catalog and schema) and the table
            // itself. The throw on another shape lets the callers read both children without
            // testing again.
            if ((PS_NT_TABLE_NAME != in_node->GetNonTerminalType()) || (2 != in_node->GetChildCount()))
            {
                QR_THROW_INVALID_PARSE_TREE();
            }
            PSParseNode* schemaName = in_node->GetChild(0);
            if (IsNull(schemaName))
            {
                return false;
            }
            if ((PS_NT_SCHEMA_NAME != schemaName->GetNonTerminalType()) || (2 != schemaName->GetChildCount()))
            {
                QR_THROW_INVALID_PARSE_TREE();
            }
            // A qualifier whose two parts are both absent counts as no qualifier, so s.t is
            // qualified, while a node holding neither part is treated like a bare t.
            return !(IsNull(schemaName->GetChild(0)) && IsNull(schemaName->GetChild(1)));
        }

        /// The parts as written: catalog, schema (empty when absent), table.
        void ReadTableName(PSParseNode* in_node, quarn_wstring& out_catalog, quarn_wstring& out_schema, quarn_wstring& out_table)
        {
            out_catalog = quarn_wstring::GetEmptyString();
            out_schema = quarn_wstring::GetEmptyString();
            if (IsQualifiedTableReference(in_node))
            {
                PSParseNode* schemaName = in_node->GetChild(0);
                GetIdentifier(schemaName->GetChild(0), out_catalog);
                GetIdentifier(schemaName->GetChild(1), out_schema);
            }
            out_table = in_node->GetChild(1)->ToString();
        }

        // Opens the named table with the scope's open type. The catalog and schema are adjusted on
        // local copies, so a caller that wants the name as written has to read the node itself.
        // The result can be null, which VisitNonTerminalParseNode reports as a table not found.
        Support::SharedPtr<DSIExtResultSet> OpenDsiiTable(PSParseNode* in_node, AEQueryScope& in_scope,
                                                           DSIExtDataEngineContext* in_context)
        {
            quarn_wstring catalog;
            quarn_wstring schema;
            quarn_wstring table;
            ReadTableName(in_node, catalog, schema, table);
            AEUtils::AdjustCatalogAndSchema(in_context, catalog, schema, true);
            return in_scope.GetDataEngine()->OpenTable(catalog, schema, table, in_scope.GetTableOpenType());
        }
    }

    // With in_doNotAdd set, the built relation is not registered in the scope; the caller must do
    // so once it has given the relation its final name. m_context is a borrowed pointer: the data
    // engine's context has to outlive the builder.
    AETableNameBuilder::AETableNameBuilder(Support::SharedPtr<AEQueryScope> in_queryScope, bool in_doNotAdd)
        : AEBuilderBaseT(in_queryScope), m_context(nullptr), m_doNotAdd(in_doNotAdd)
    {
        if (in_queryScope.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_context = in_queryScope->GetDataEngine()->GetContext().Get();
    }

    // Resolves a name in two steps: a bare name is first looked up among the common table
    // expressions, and when none matches, or the name is qualified, the data source is asked. A
    // common table expression t therefore hides a stored table t, while s.t still reaches the
    // stored one.
    void AETableNameBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node)
    {
        if (2 != in_node.GetChildCount())
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        AEQueryScope& scope = *GetQueryScope();
        Support::AutoPtr<AENamedRelationalExpr> result;
        if (!IsQualifiedTableReference(&in_node))
        {
            PSParseNode* identifier = in_node.GetChild(1);
            // Quoted and regular identifiers can follow different case rules, so the rule is
            // picked from the way this one name was written.
            const bool caseSensitive =
                identifier->IsQuoted() ? scope.IsQuotedIdentifierCaseSensitive() : scope.IsIdentifierCaseSensitive();
            const AECteResolution found = scope.ResolveCommonTableExpression(identifier->ToString(), caseSensitive);
            if (found.m_found)
            {
                // A common table expression has no stored table behind it, so it is refused as a
                // write target here rather than falling through to a table of the same name.
                if (TABLE_OPEN_READ_WRITE == scope.GetTableOpenType())
                {
                    QR_THROW(QRSqlErrorException(QR_ERR_DML_ON_CTE_NOT_SUPP));
                }
                AEWithClause::CTERef reference;
                reference.m_withClause = found.m_withClause;
                reference.m_index = found.m_index;
                result = Support::AutoPtr<AENamedRelationalExpr>(new AECommonTableExpr(reference));
            }
        }
        if (result.IsNull())
        {
            Support::SharedPtr<DSIExtResultSet> table = OpenDsiiTable(&in_node, scope, m_context);
            if (table.IsNull())
            {
                quarn_wstring catalog;
                quarn_wstring schema;
                quarn_wstring name;
                // Read again from the node because OpenDsiiTable adjusted its own copies: the
                // message must show what the statement wrote, not the adjusted parts.
                ReadTableName(&in_node, catalog, schema, name);
                const Support::AttributeData* separator =
                    m_context->GetConnectionProperty(DSI::DSI_CONN_CATALOG_NAME_SEPARATOR);
                const quarn_wstring dot = (nullptr == separator) ? quarn_wstring(u".") : separator->GetWStringValue();
                // The name as the statement wrote it: parts it left out are
                // not shown as empty ones ("ks.t", not ".ks.t").
                quarn_wstring written;
                for (const quarn_wstring* part : {&catalog, &schema})
                {
                    if (0 != part->GetLength())
                    {
                        // With the separator ".", catalog c and schema s give "c.s.", and the
                        // table name t added below makes "c.s.t".
                        written += *part + dot;
                    }
                }
                QR_THROW(QRSqlErrorException(QR_ERR_TABLE_OR_VIEW_NOT_FOUND,
                                             Support::LocalizableStringVecBuilder(1)
                                                 .AddParameter(written + name)
                                                 .GetParameters()));
            }
            result = Support::AutoPtr<AENamedRelationalExpr>(new AETable(table));
        }
        if (!m_doNotAdd)
        {
            // The scope gets a plain pointer while ownership goes to m_nodePtr, so this has to
            // come before the move, which empties result.
            scope.AddTable(result.Get());
        }
        m_nodePtr = std::move(result);
    }

    AETableRefBuilder::AETableRefBuilder(Support::SharedPtr<AEQueryScope> in_queryScope) : AEBuilderBaseT(in_queryScope)
    {
        if (in_queryScope.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    // Hands the node to the builder for its kind. AEUnpivotBuilder registers its own result in the
    // scope and BuildTableReference sees to its own registering, so neither result is added here.
    // A node type not listed goes to AEJoinedTableBuilder without a check.
    void AETableRefBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node)
    {
        switch (in_node.GetNonTerminalType())
        {
            case PS_NT_PIVOT_CLAUSE:
            {
                AEPivotBuilder builder(GetQueryScope());
                m_nodePtr = builder.Build(&in_node);
                return;
            }
            case PS_NT_UNPIVOT_CLAUSE:
            {
                AEUnpivotBuilder builder(GetQueryScope());
                m_nodePtr = builder.Build(&in_node);
                return;
            }
            case PS_NT_TABLE_REFERENCE:
                BuildTableReference(in_node);
                return;
            default:
            {
                AEJoinedTableBuilder builder(GetQueryScope());
                m_nodePtr = builder.Build(&in_node);
                return;
            }
        }
    }

    // Builds one FROM item from three children: the table name or query, the correlation name, and
    // the column aliases. The relation must enter the scope once, under its final name. For t,
    // AETableNameBuilder adds it; for t AS x or a named query, AddCorrName does; for a query
    // without a name, the last step here does.
    void AETableRefBuilder::BuildTableReference(PSNonTerminalParseNode& in_node)
    {
        if (3 != in_node.GetChildCount())
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        AEQueryScope& scope = *GetQueryScope();
        PSParseNode* primary = in_node.GetChild(0);
        PSParseNode* correlationName = in_node.GetChild(1);
        PSParseNode* aliases = in_node.GetChild(2);
        const bool hasCorrelationName = !IsNull(correlationName);

        Support::AutoPtr<AERelationalExpr> result;
        if ((PS_DT_PARENT == primary->GetDataType()) && (PS_NT_TABLE_NAME == primary->GetNonTerminalType()))
        {
            // A correlation name postpones registration: in FROM t AS x the table must be known to
            // the scope as x, not t.
            AETableNameBuilder builder(GetQueryScope(), hasCorrelationName);
            result = builder.Build(primary);
        }
        else
        {
            AERelationalExprBuilder builder(GetQueryScope(), true);
            Support::AutoPtr<AERelationalExpr> query = builder.Build(primary);
            // A query without a correlation name still needs a name for its AESubQuery node; the
            // generated one stands unless GetIdentifier puts the written one in its place.
            quarn_wstring name = DSIExtDataEngineContext::GenerateRandomIdentifier();
            GetIdentifier(correlationName, name);
            result = Support::AutoPtr<AERelationalExpr>(
                new AESubQuery(std::move(query), name, builder.IsCorrelated(), scope.GetCurrentClause()));
        }
        m_nodePtr = std::move(result);

        if (hasCorrelationName)
        {
            if (!IsNull(aliases))
            {
                AENamedRelationalExpr* named = m_nodePtr->GetAsNamedRelationalExpr();
                // The alias count error names the relation by the name it is
                // given here, not by the empty name of a table not yet renamed.
                named->SetCorrelationName(correlationName->ToString());
                // Columns are renamed before AddCorrName registers the relation, so it enters the
                // scope with its final column names.
                named->OverrideColumnNames(GetRenamedColumnNames(aliases));
            }
            AddCorrName(correlationName);
            return;
        }
        if (!IsNull(aliases))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        if (AE_NT_RX_SUBQUERY == m_nodePtr->GetNodeType())
        {
            scope.AddTable(m_nodePtr->GetAsNamedRelationalExpr());
        }
    }

    // Gives the built relation its correlation name and registers it. A relation that cannot carry
    // a name is wrapped in an AESubQuery that can, and the scope gets the wrapper, so the add has
    // to follow the wrap.
    void AETableRefBuilder::AddCorrName(PSParseNode* in_node)
    {
        QUARN_ASSERT(in_node);
        QUARN_ASSERT(!m_nodePtr.IsNull());
        const quarn_wstring name = in_node->ToString();
        if (m_nodePtr->IsNamedRelationalExpr())
        {
            m_nodePtr->GetAsNamedRelationalExpr()->SetCorrelationName(name);
        }
        else
        {
            m_nodePtr = Support::AutoPtr<AERelationalExpr>(
                new AESubQuery(std::move(m_nodePtr), name, false, GetQueryScope()->GetCurrentClause()));
        }
        QUARN_ASSERT(m_nodePtr->IsNamedRelationalExpr());
        GetQueryScope()->AddTable(m_nodePtr->GetAsNamedRelationalExpr());
    }

    // Returns the aliases in list order, so (a, b) gives a then b; duplicates are kept. A null
    // pointer or null node is an error here, so callers test for an absent list first.
    std::vector<quarn_wstring> GetRenamedColumnNames(PSParseNode* in_node)
    {
        if ((nullptr == in_node) || IsNull(in_node))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        if ((PS_DT_PARENT != in_node->GetDataType()) || (PS_NT_COLUMN_NAME_LIST != in_node->GetNonTerminalType()))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        std::vector<quarn_wstring> names;
        for (quarn_uint32 i = 0; i < in_node->GetChildCount(); ++i)
        {
            PSParseNode* child = in_node->GetChild(i);
            if (PS_DT_IDENTIFIER != child->GetDataType())
            {
                QR_THROW_INVALID_PARSE_TREE();
            }
            names.push_back(child->ToString());
        }
        return names;
    }
}
}
