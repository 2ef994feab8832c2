// AENullPredicate: IS [NOT] NULL over a list of values; nothing is coerced.
#pragma once

#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

namespace Quarn
{
namespace SQLEngine
{
    using AENullPredicateBase = AEUnaryExprT<AEBooleanExpr, AEValueList, Support::AutoPtr<AEValueList>>;

    class AENullPredicate : public AENullPredicateBase
    {
    public:
        explicit AENullPredicate(Support::AutoPtr<AEValueList> in_operand);

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AENullPredicate* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_BX_NULL; }
        quarn_wstring GetLogString() const override;
        bool IsPredicate() const override { return true; }
        AE_OVERRIDE_DOWNCAST(NullPredicate)

        /// The type of the first tested value; nothing is coerced.
        Support::SqlTypeMetadata* GetMetadata() override;
        Support::SqlTypeMetadata* GetCoercedMetadata() { return GetMetadata(); }

    private:
        AENullPredicate(const AENullPredicate& in_other);
    };
}
}
