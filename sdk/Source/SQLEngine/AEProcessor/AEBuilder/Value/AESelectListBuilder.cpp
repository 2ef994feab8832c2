// AESelectListBuilder: derived columns, aliases and star expansion.
#include "SQLEngine/AEBuilder/AESelectListBuilder.h"

#include "SQLEngine/AEBuilder/AEValueExprBuilder.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEColumnInfo.h"
#include "SQLEngine/AETree/AEQColumnName.h"
#include "SQLEngine/AETree/Value/AERename.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtDataSource.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        quarn_wstring TextOf(PSParseNode* in_node)
        {
            return IsNull(in_node) ? quarn_wstring::GetEmptyString() : in_node->ToString();
        }
    }

    void AESelectListBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node)
    {
        m_nodePtr.Reset(new AEValueList());
        for (quarn_uint32 i = 0; i < in_node.GetChildCount(); ++i)
        {
            PSParseNode* item = in_node.GetChild(i);
            const PSNonTerminalType kind =
                (PS_DT_PARENT == item->GetDataType()) ? item->GetNonTerminalType() : PS_NT_SELECT_LIST;
            if (PS_NT_COLUMN_REFERENCE == kind)
            {
                BuildStarColumns(item);
            }
            else if (PS_NT_DERIVED_COLUMN == kind)
            {
                BuildSelListItem(item);
            }
            else
            {
                QR_THROW_INVALID_PARSE_TREE();
            }
        }
        if (0 == m_nodePtr->GetChildCount())
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
    }

    void AESelectListBuilder::BuildSelListItem(PSParseNode* in_node)
    {
        QUARN_ASSERT(in_node && PS_NT_DERIVED_COLUMN == in_node->GetNonTerminalType());
        m_nodePtr->AddNode(BuildDerivedColumn(in_node));
    }

    Support::SharedPtr<AEValueExpr> AESelectListBuilder::BuildDerivedColumn(PSParseNode* in_node)
    {
        if (2 != in_node->GetChildCount())
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        AEValueExprBuilder builder(GetQueryScope());
        Support::SharedPtr<AEValueExpr> value = builder.Build(in_node->GetChild(0));
        PSParseNode* alias = in_node->GetChild(1);
        if (IsNull(alias))
        {
            return value;
        }
        return Support::SharedPtr<AEValueExpr>(new AERename(std::move(value), alias->ToString()));
    }

    void AESelectListBuilder::BuildStarColumns(PSParseNode* in_node)
    {
        QUARN_ASSERT(in_node && PS_NT_COLUMN_REFERENCE == in_node->GetNonTerminalType());
        if (4 != in_node->GetChildCount())
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        QUARN_ASSERT(PS_FLAG_STAR == in_node->GetChild(3)->GetFlagValue());
        const bool hasCatalog = !IsNull(in_node->GetChild(0));
        const bool hasSchema = !IsNull(in_node->GetChild(1));
        const bool hasTable = !IsNull(in_node->GetChild(2));
        if (hasTable)
        {
            AEQColumnName qualifier;
            qualifier.m_catalog = TextOf(in_node->GetChild(0));
            qualifier.m_schema = TextOf(in_node->GetChild(1));
            AEUtils::AdjustCatalogAndSchema(GetQueryScope()->GetDataEngine()->GetContext().Get(), qualifier.m_catalog,
                                            qualifier.m_schema, false);
            qualifier.m_table = TextOf(in_node->GetChild(2));
            AddColumns(GetQueryScope()->GetColumns(qualifier));
            return;
        }
        if (hasCatalog || hasSchema)
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        AddColumns(GetQueryScope()->GetColumns());
    }

    void AESelectListBuilder::AddColumns(AEColumnIterator in_columns)
    {
        while (in_columns.HasMore())
        {
            AEColumnInfo info = in_columns.Next();
            info.SetQueryScope(GetQueryScope().Get());
            m_nodePtr->AddNode(Support::SharedPtr<AEValueExpr>(new AEColumn(info)));
        }
    }
}
}
