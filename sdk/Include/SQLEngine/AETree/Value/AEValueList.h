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

        /// The first element other than in_except that has a type of its
        /// own, or null: neither a marker (negated or not) nor the NULL
        /// keyword, which take the type of what they meet and give a marker
        /// none. The two first such elements are kept while the list is
        /// unchanged, so that typing every marker of a long list by its
        /// neighbours costs the list's length once, not once per marker.
        AENode* FirstTypedElement(const AENode* in_except);

    private:
        static constexpr quarn_uint32 NO_ELEMENT = 0xFFFFFFFF;

        quarn_uint64 m_scannedAt = 0;
        bool m_isScanned = false;
        quarn_uint32 m_firstOther = NO_ELEMENT;
        quarn_uint32 m_secondOther = NO_ELEMENT;
    };
}
}
