// AESimpleCase: CASE operand WHEN value THEN result ... [ELSE result] END.
// Besides the result type it fixes, for every WHEN clause, the type in which
// the operand is compared with that WHEN value, and hands it to the clause.
#pragma once

#include <vector>

#include "SQLEngine/AETree/Value/AECaseExprBase.h"
#include "SQLEngine/Core/AESqlTypeMetadataList.h"

namespace Quarn
{
namespace SQLEngine
{
    class AESimpleCase : public AECaseExprBase
    {
    public:
        /// The operand, the list and the handler are required; in_elseClause may be null.
        AESimpleCase(Support::SharedPtr<AEValueExpr> in_caseOperand, Support::AutoPtr<AEValueList> in_whenClauseList,
                     Support::SharedPtr<AEValueExpr> in_elseClause, ICoercionHandler* in_coercionHandler);

        ~AESimpleCase() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AESimpleCase* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_VX_SIMPLECASE; }
        quarn_wstring GetLogString() const override;

        /// 0 the case operand, 1 the WHEN list, 2 the ELSE result.
        quarn_uint32 GetChildCount() const override;
        const AENode* GetChild(quarn_uint32 in_index) const override;
        AENode* GetChild(quarn_uint32 in_index) override;
        void CollectChildPointers(std::vector<AENode*>& io_pointers) override;

        /// Derives the comparison types and the result type again.
        void UpdateMetadata(DSIExtDataEngineContext* in_context) override;

        AE_OVERRIDE_DOWNCAST(SimpleCase)

        /// "GetCaseOperand" while it is taken out.
        AEValueExpr* GetCaseOperand() const;

        /// Only while there is none; everything is derived again.
        void SetCaseOperand(Support::SharedPtr<AEValueExpr> in_caseOperand);

        /// Hands the operand out; the node's types stay until a new one is set.
        Support::SharedPtr<AEValueExpr> TakeCaseOperand();

        /// Entry i: the type the operand is compared with WHEN value i in.
        const AESqlTypeMetadataList& GetWhenComparisonMetadata() const { return m_whenComparisonMetadata; }
        const std::vector<Support::AutoPtr<DSI::DSIColumnMetadata>>& GetWhenComparisonColumnMetadata() const
        {
            return m_whenComparisonColumnMetadata;
        }

        /// The type a dynamic parameter standing as the case operand takes:
        /// the WHEN values' types combined under the comparison rules, the
        /// markers and NULL keywords among them left out (INTEGER when no
        /// other value is left). Derived on the first request and kept.
        Support::SqlTypeMetadata* GetCaseOperandMetadata();

    protected:
        void InitializeMetadata() override;

    private:
        AESimpleCase(const AESimpleCase& in_other);

        void DeriveComparison(quarn_uint32 in_index, AEValueExpr* in_whenValue);

        Support::SharedPtr<AEValueExpr> m_caseOperand;
        AESqlTypeMetadataList m_whenComparisonMetadata;
        std::vector<Support::AutoPtr<DSI::DSIColumnMetadata>> m_whenComparisonColumnMetadata;
        Support::AutoPtr<Support::SqlTypeMetadata> m_caseOperandMetadata;
    };
}
}
