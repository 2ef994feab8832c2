// AENativeRelationExprBuilder: builds a native query (text in the data
// source's own language, with passing parameters and declared columns) into
// a native relational expression over the data engine's native result set.
#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/Core/AESqlTypeMetadataList.h"

#include <utility>
#include <vector>

namespace Quarn
{
namespace SQLEngine
{
    class AEValueList;

    class AENativeRelationExprBuilder : public AEBuilderBaseT<AERelationalExpr, Support::AutoPtr<AERelationalExpr>>
    {
    public:
        explicit AENativeRelationExprBuilder(Support::SharedPtr<AEQueryScope> in_queryScope)
            : AEBuilderBaseT(std::move(in_queryScope))
        {
        }

        void VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node) override;

    private:
        void BuildNativeQuery(PSNonTerminalParseNode& in_node);
    };

    /// Appends one value, one type (possibly null) and one name (empty when
    /// unnamed) per passing definition of the list.
    void BuildNativePassingClause(PSParseNode* in_list, const Support::SharedPtr<AEQueryScope>& in_queryScope,
                                  AEValueList& io_parameters, AESqlTypeMetadataList& io_metadata,
                                  std::vector<Support::quarn_wstring>& io_names);
}
}
