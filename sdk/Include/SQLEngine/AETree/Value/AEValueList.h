// AEValueList: the shared, ordered list of shared value expressions.
#pragma once

#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/AETree/AENodeListT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEValueList : public Support::UnsafeSharedObject,
                        public AENodeListT<AENode, AEValueExpr, Support::SharedPtr<AEValueExpr>>
    {
    public:
        AEValueList() = default;

        /// A deep copy: every element is cloned and parented to the new list.
        AEValueList(const AEValueList& in_other);

        ~AEValueList() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AEValueList* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_VALUELIST; }
        quarn_wstring GetLogString() const override;
        bool IsEqual(const AENode* in_another) const override;

        AE_OVERRIDE_DOWNCAST(ValueList)

        /// True when an element is, or contains, a dynamic parameter.
        bool ContainsFlaggedValue();
    };
}
}
