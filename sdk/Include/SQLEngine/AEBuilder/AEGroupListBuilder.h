// AEGroupListBuilder: the GROUP BY list of a SELECT becomes the
// scope's grouping expressions; an integer literal names a select-list item
// by its 1-based position.
#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

#include <map>
#include <vector>

namespace Quarn
{
namespace SQLEngine
{
    class AEGroupListBuilder : public AEBuilderBaseT<AEValueList, Support::AutoPtr<AEValueList>>
    {
    public:
        /// in_selectList is the select list's parse node.
        AEGroupListBuilder(Support::SharedPtr<AEQueryScope> in_queryScope, PSParseNode* in_selectList);

        void VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node) override;

        /// Index in the built list to the 0-based select-list position it names.
        const std::map<quarn_uint32, quarn_uint32>& GetPositionMap() const { return m_positionMap; }

        bool PreProcessSelectList(PSParseNode* in_selectList);
        bool ProcessColumnNumber(AEValueExpr* in_expr, quarn_uint32& out_position);

    private:
        std::vector<PSParseNode*> m_selectListExprs;
        bool m_hasStar;
        std::map<quarn_uint32, quarn_uint32> m_positionMap;
    };
}
}
