// AESimpleWhenClause: WHEN value THEN result of a simple CASE. Asked for a
// value type it reports its result's; the enclosing CASE hands it the type
// in which the case operand is compared with its WHEN value.
#pragma once

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

namespace Quarn
{
namespace SQLEngine
{
    /// The two-operand value node over shared value operands.
    using AEBinaryValueExprBase =
        AEBinaryExprT<AEValueExpr, AEValueExpr, AEValueExpr, Support::SharedPtr<AEValueExpr>, Support::SharedPtr<AEValueExpr>>;

    class AESimpleWhenClause : public AEBinaryValueExprBase
    {
    public:
        AESimpleWhenClause(Support::SharedPtr<AEValueExpr> in_whenValue, Support::SharedPtr<AEValueExpr> in_thenResult);

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AESimpleWhenClause* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_VX_SIMPLEWHENCLAUSE; }
        quarn_wstring GetLogString() const override;

        /// The THEN result only.
        void CollectChildPointers(std::vector<AENode*>& io_pointers) override;

        AE_OVERRIDE_DOWNCAST(SimpleWhenClause)

        /// The THEN result's; "GetMetadata" / "GetColumnMetadata" when it has been taken out.
        Support::SqlTypeMetadata* GetMetadata() override;
        DSI::DSIColumnMetadata* GetColumnMetadata() override;

        /// Owned by the enclosing simple CASE; null until it has derived it.
        Support::SqlTypeMetadata* GetComparisonMetadata() const { return m_comparisonMetadata; }
        void SetComparisonMetadata(Support::SqlTypeMetadata* in_metadata) { m_comparisonMetadata = in_metadata; }

    private:
        AESimpleWhenClause(const AESimpleWhenClause& in_other);

        Support::SqlTypeMetadata* m_comparisonMetadata = nullptr;
    };
}
}
