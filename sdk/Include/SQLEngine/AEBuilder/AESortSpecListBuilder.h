// AESortSpecListBuilder: the ORDER BY list of a SELECT becomes
// one key expression and one sort key per item; a name of a
// select-list item and an integer literal both stand for a select-list column.
#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Relational/AESort.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

#include <vector>

namespace Quarn
{
namespace SQLEngine
{
    class AESortSpecListBuilder : public AEBuilderBaseT<AEValueList, Support::AutoPtr<AEValueList>>
    {
    public:
        /// in_selectList is the built select list; it is not owned.
        AESortSpecListBuilder(Support::SharedPtr<AEQueryScope> in_queryScope, AEValueList* in_selectList);

        void VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node) override;

        /// The sort keys of the last build ("InvalidOperation" without one).
        Support::AutoPtr<std::vector<AESortSpec>> TakeSortSpecs();

        bool FindColumnInSelList(PSParseNode* in_node, quarn_uint16& out_column);
        static quarn_uint16 DecodeColumnNumber(AEValueExpr* in_literal);
        static bool IsOrderSpecAscending(PSParseNode* in_node);

    private:
        Support::AutoPtr<std::vector<AESortSpec>> m_sortSpecs;
        AEValueList* m_selectList;
    };
}
}
