// AEValueList: deep copies, shallow equality and the parameter scan.
#include "SQLEngine/AETree/Value/AEValueList.h"

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    // Keeps an ordered list of value expressions, copies it element by element, and answers
    // whether any element contains a parameter. It can also name an element whose type may serve
    // for the others; that search is cached and repeated only after the list's change count has
    // moved.
    AEValueList::AEValueList(const AEValueList& in_other)
        : Support::UnsafeSharedObject(), AENodeListT<AENode, AEValueExpr, Support::SharedPtr<AEValueExpr>>(in_other)
    {
        m_nodes.reserve(in_other.m_nodes.size());
        for (const Support::SharedPtr<AEValueExpr>& element : in_other.m_nodes)
        {
            // Elements are cloned and added through AddNode in their old order, so the copy shares
            // none of them with in_other.
            AddNode(Support::SharedPtr<AEValueExpr>(element->Clone()));
        }
    }

    AEValueList::~AEValueList() = default;

    void AEValueList::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitValueList(this); }

    AEValueList* AEValueList::Clone() const { return new AEValueList(*this); }

    quarn_wstring AEValueList::GetLogString() const { return quarn_wstring(u"AEValueList"); }

    bool AEValueList::IsEqual(const AENode* in_another) const
    {
        QUARN_ASSERT(in_another);
        // Only the node type and the number of elements are compared: (1, 2) equals (3, 4) here. A
        // caller after full equality has to compare the children itself.
        return (AE_NT_VALUELIST == in_another->GetNodeType()) && (in_another->GetChildCount() == GetChildCount());
    }

    bool AEValueList::ContainsFlaggedValue()
    {
        for (const Support::SharedPtr<AEValueExpr>& element : m_nodes)
        {
            if (element->ContainsParameter())
            {
                return true;
            }
        }
        return false;
    }

    AENode* AEValueList::FirstTypedElement(const AENode* in_except)
    {
        // The stored indexes hold only for the change count they were taken at; any other count
        // forces a new scan.
        if (!m_isScanned || (m_scannedAt != GetChangeCount()))
        {
            m_firstOther = NO_ELEMENT;
            m_secondOther = NO_ELEMENT;
            // Two hits are enough, because a caller can exclude just one element. For (?, NULL, 5,
            // 7) the scan stores 2 and 3, so excluding 5 still finds 7.
            for (quarn_uint32 i = 0; (i < GetChildCount()) && (NO_ELEMENT == m_secondOther); ++i)
            {
                AENode* element = GetChild(i);
                if (!AEUtils::IsParameterOrNegatedParameter(element) && (AE_NT_VX_NULL != element->GetNodeType()))
                {
                    ((NO_ELEMENT == m_firstOther) ? m_firstOther : m_secondOther) = i;
                }
            }
            m_scannedAt = GetChangeCount();
            m_isScanned = true;
        }
        for (const quarn_uint32 index : {m_firstOther, m_secondOther})
        {
            if ((NO_ELEMENT != index) && (GetChild(index) != in_except))
            {
                return GetChild(index);
            }
        }
        // Reached when no element has a type of its own, or when the only one that does is
        // in_except.
        return nullptr;
    }
}
}
