// AENativeValueExpr: a native value used as a scalar.
#include "SQLEngine/AETree/Value/AENativeValueExpr.h"

#include "SQLEngine/AETree/AEListChildT.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
    // A native value is wrapped here as a scalar whose one child is its parameter list.
    // Construction takes over the list and the parameter descriptions, copies the result type and
    // notes whether a parameter stands below. Copies share the native value but own their list,
    // and Validate checks that the node is complete before the base class does its own checks.
    AENativeValueExpr::AENativeValueExpr(Support::SharedPtr<DSIExtNativeValueExpr> in_nativeValue,
                                         const Support::SqlTypeMetadata* in_resultType,
                                         Support::SharedPtr<AEValueList> in_paramList,
                                         AESqlTypeMetadataList& io_paramMetadata,
                                         const std::vector<quarn_wstring>& in_paramNames)
        : m_paramList(std::move(in_paramList)), m_nativeValue(std::move(in_nativeValue)), m_paramNames(in_paramNames)
    {
        // A null list is refused before the caller's descriptions are swapped out, so
        // io_paramMetadata is unchanged after this throw. A null native value passes here and is
        // reported by GetNativeValue or Validate.
        if (m_paramList.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_paramList->SetParent(this);
        // The swap empties the caller's list into this node instead of cloning each entry.
        m_paramMetadata.swap(io_paramMetadata);
        m_typeMetadata = AEUtils::CloneMetadata(in_resultType);
        m_containsParameter = m_paramList->ContainsFlaggedValue();
    }

    AENativeValueExpr::AENativeValueExpr(const AENativeValueExpr& in_other)
        : AEValueExpr(in_other),
          m_nativeValue(in_other.m_nativeValue),
          m_paramMetadata(CloneMetadataList(in_other.m_paramMetadata)),
          m_paramNames(in_other.m_paramNames)
    {
        if (!in_other.m_paramList.IsNull())
        {
            // The list is cloned because a child has a single parent; the clone must then be
            // pointed at this node, not at the source.
            m_paramList.Reset(in_other.m_paramList->Clone());
            m_paramList->SetParent(this);
        }
    }

    AENativeValueExpr::~AENativeValueExpr() = default;

    void AENativeValueExpr::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitNativeValueExpr(this); }

    AENativeValueExpr* AENativeValueExpr::Clone() const { return new AENativeValueExpr(*this); }

    quarn_wstring AENativeValueExpr::GetLogString() const { return quarn_wstring(u"AENativeValueExpr"); }

    quarn_uint32 AENativeValueExpr::GetChildCount() const { return m_paramList.IsNull() ? 0 : 1; }

    const AENode* AENativeValueExpr::GetChild(quarn_uint32 in_index) const
    {
        return detail::ListChild(m_paramList.Get(), in_index);
    }

    AENode* AENativeValueExpr::GetChild(quarn_uint32 in_index) { return detail::ListChild(m_paramList.Get(), in_index); }

    void AENativeValueExpr::CollectChildPointers(std::vector<AENode*>& io_pointers) { io_pointers.push_back(m_paramList.Get()); }

    Support::SharedPtr<DSIExtNativeValueExpr> AENativeValueExpr::GetNativeValue() const
    {
        if (m_nativeValue.IsNull())
        {
            QR_THROW_INVALID_OPERATION("GetNativeValue");
        }
        return m_nativeValue;
    }

    AEValueList* AENativeValueExpr::GetParamList() const
    {
        if (m_paramList.IsNull())
        {
            QR_THROW_INVALID_OPERATION("GetParamList");
        }
        return m_paramList.Get();
    }

    void AENativeValueExpr::Validate()
    {
        // These tests come first, so the later checks can count on a list and a type.
        if (m_nativeValue.IsNull() || m_paramList.IsNull() || m_typeMetadata.IsNull())
        {
            AE_THROW_INVALID_AET();
        }
        AEUtils::CheckNativeParameterForNullMetadata(ViewMetadataList(m_paramMetadata));
        AEValueExpr::Validate();
    }
}
}
