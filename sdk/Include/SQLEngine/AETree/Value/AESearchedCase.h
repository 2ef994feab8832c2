// AESearchedCase: CASE WHEN condition THEN result ... [ELSE result] END.
#pragma once

#include "SQLEngine/AETree/Value/AECaseExprBase.h"

namespace Quarn
{
namespace SQLEngine
{
    class AESearchedCase : public AECaseExprBase
    {
    public:
        /// The list and the handler are required; in_elseClause may be null.
        AESearchedCase(Support::AutoPtr<AEValueList> in_whenClauseList, Support::SharedPtr<AEValueExpr> in_elseClause,
                       ICoercionHandler* in_coercionHandler);

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AESearchedCase* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_VX_SEARCHEDCASE; }
        quarn_wstring GetLogString() const override;

        /// 0 the WHEN list, 1 the ELSE result.
        quarn_uint32 GetChildCount() const override;
        const AENode* GetChild(quarn_uint32 in_index) const override;
        AENode* GetChild(quarn_uint32 in_index) override;
        void CollectChildPointers(std::vector<AENode*>& io_pointers) override;

        /// Derives the result type again from the current branches.
        void UpdateMetadata(DSIExtDataEngineContext* in_context) override;

        AE_OVERRIDE_DOWNCAST(SearchedCase)

    protected:
        void InitializeMetadata() override;

    private:
        AESearchedCase(const AESearchedCase& in_other);
    };
}
}
