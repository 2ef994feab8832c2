// AESearchedWhenClause: WHEN condition THEN result of a searched CASE. Asked
// for a value type it reports its result's.
#pragma once

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

namespace Quarn
{
namespace SQLEngine
{
    using AESearchedWhenClauseBase = AEBinaryExprT<AEValueExpr, AEBooleanExpr, AEValueExpr, Support::AutoPtr<AEBooleanExpr>,
                                                   Support::SharedPtr<AEValueExpr>>;

    class AESearchedWhenClause : public AESearchedWhenClauseBase
    {
    public:
        AESearchedWhenClause(Support::AutoPtr<AEBooleanExpr> in_condition, Support::SharedPtr<AEValueExpr> in_thenResult);

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AESearchedWhenClause* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_VX_SEARCHEDWHENCLAUSE; }
        quarn_wstring GetLogString() const override;

        /// The THEN result only.
        void CollectChildPointers(std::vector<AENode*>& io_pointers) override;

        AE_OVERRIDE_DOWNCAST(SearchedWhenClause)

        /// The THEN result's; "GetMetadata" / "GetColumnMetadata" when it has been taken out.
        Support::SqlTypeMetadata* GetMetadata() override;
        DSI::DSIColumnMetadata* GetColumnMetadata() override;

    private:
        AESearchedWhenClause(const AESearchedWhenClause& in_other);
    };
}
}
