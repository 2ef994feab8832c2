// AEInPredicate: a value list against a list of values or a sub-query,
// compared in a common type worked out at construction.
#pragma once

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

#include <vector>

namespace Quarn
{
namespace SQLEngine
{
    class DSIExtDataEngineContext;

    using AEInPredicateBase =
        AEBinaryExprT<AEBooleanExpr, AEValueList, AENode, Support::AutoPtr<AEValueList>, Support::AutoPtr<AENode>>;

    class AEInPredicate : public AEInPredicateBase
    {
    public:
        /// The right operand is a value list or a sub-query; the common type
        /// and column description of the comparison are stored in the node.
        AEInPredicate(DSIExtDataEngineContext* in_context, Support::AutoPtr<AEValueList> in_left,
                      Support::AutoPtr<AENode> in_right);

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AEInPredicate* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_BX_IN; }
        quarn_wstring GetLogString() const override;
        bool IsPredicate() const override { return true; }
        AE_OVERRIDE_DOWNCAST(InPredicate)

        /// Works out the common type again over the operands' present types.
        void UpdateMetadata(DSIExtDataEngineContext* in_context) override;

        Support::SqlTypeMetadata* GetCoercedMetadata() { return GetMetadata(); }
        DSI::DSIColumnMetadata* GetCoercedColumnMetadata() { return GetColumnMetadata(); }

    private:
        AEInPredicate(const AEInPredicate& in_other);

        void InitializeMetadata();

        DSIExtDataEngineContext* m_context;
    };
}
}
