// AEColumnBuilder: resolves column references through the query scope.
#include "SQLEngine/AEBuilder/AEColumnBuilder.h"

#include "SQLEngine/AETree/AEQueryScope.h"
#include "SQLEngine/AETree/Value/AEColumnInfo.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtDataSource.h"
#include "SQLEngine/Parser/PSIdentifierParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSParseNodeTypes.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        // Turns column references into column nodes by filling a qualified name and having the
        // query scope resolve it. A bare identifier supplies the column part alone, while a full
        // reference has four slots, catalog, schema, table and column, of which the leading ones
        // may be empty. Each part is read together with its quoting, because name matching can
        // depend on it. Both paths end in Resolve, which sets the result once.
        void ReadPart(PSParseNode* in_node, quarn_wstring& out_text, bool& out_quoted)
        {
            out_text = quarn_wstring::GetEmptyString();
            out_quoted = false;
            if (!IsNull(in_node))
            {
                out_text = in_node->ToString();
                out_quoted = in_node->IsQuoted();
            }
        }
    }

    void AEColumnBuilder::VisitIdentifierParseNode(PSIdentifierParseNode& in_node)
    {
        AEQColumnName name;
        name.m_column = in_node.ToString();
        name.m_isColumnQuoted = in_node.IsQuoted();
        Resolve(name);
    }

    void AEColumnBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node)
    {
        if (PS_NT_COLUMN_REFERENCE != in_node.GetNonTerminalType())
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        // The column slot is the only one that must be filled; an empty catalog, schema or table
        // simply leaves that part of the name as an empty string.
        if ((4 != in_node.GetChildCount()) || IsNull(in_node.GetChild(3)))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        AEQColumnName name;
        GetQualifiedColumnName(GetQueryScope()->GetDataEngine()->GetContext().Get(), &in_node, name);
        Resolve(name);
    }

    void AEColumnBuilder::GetQualifiedColumnName(DSIExtDataEngineContext* in_context, PSParseNode* in_node,
                                                 AEQColumnName& out_name)
    {
        QUARN_ASSERT(in_context && in_node);
        QUARN_ASSERT(PS_NT_COLUMN_REFERENCE == in_node->GetNonTerminalType());
        ReadPart(in_node->GetChild(0), out_name.m_catalog, out_name.m_isCatalogQuoted);
        ReadPart(in_node->GetChild(1), out_name.m_schema, out_name.m_isSchemaQuoted);
        // Has to be recorded before the adjustment, which rewrites both strings in place. For a
        // quoted schema and no catalog, a catalog that is filled afterwards gets the quoted flag
        // and the schema flag is cleared.
        const bool schemaWithoutCatalog = (0 == out_name.m_catalog.GetLength()) && (0 < out_name.m_schema.GetLength());
        AEUtils::AdjustCatalogAndSchema(in_context, out_name.m_catalog, out_name.m_schema, false);
        if (schemaWithoutCatalog && (0 < out_name.m_catalog.GetLength()))
        {
            // The schema part became the catalog: its quoting goes with it.
            out_name.m_isCatalogQuoted = out_name.m_isSchemaQuoted;
            out_name.m_isSchemaQuoted = false;
        }
        ReadPart(in_node->GetChild(2), out_name.m_table, out_name.m_isTableQuoted);
        ReadPart(in_node->GetChild(3), out_name.m_column, out_name.m_isColumnQuoted);
    }

    void AEColumnBuilder::Resolve(const AEQColumnName& in_name)
    {
        // A second result would silently replace the first, so one builder must not resolve two
        // references in a row.
        QUARN_ASSERT(m_nodePtr.IsNull());
        AEColumnInfo info = GetQueryScope()->ResolveColumn(in_name);
        m_nodePtr = Support::SharedPtr<AEColumn>(new AEColumn(info));
    }
}
}
