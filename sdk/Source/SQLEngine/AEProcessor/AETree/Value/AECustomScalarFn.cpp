// AECustomScalarFn: a data engine's scalar function in the tree.
#include "SQLEngine/AETree/Value/AECustomScalarFn.h"

#include "SQLEngine/AETree/AEListChildT.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    AECustomScalarFn::AECustomScalarFn(Support::SharedPtr<DSIExtCustomScalarFn> in_scalarFn,
                                       Support::SharedPtr<AEValueList> in_arguments)
        : m_scalarFn(std::move(in_scalarFn))
    {
        if (m_scalarFn.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_containsParameter = false;
        if (!in_arguments.IsNull())
        {
            SetArguments(std::move(in_arguments));
            m_containsParameter = m_arguments->ContainsFlaggedValue();
        }
        m_scalarFn->GetName(m_scalarFnName);
        m_typeMetadata.Reset(m_scalarFn->GetOutputMetadata());
        m_colMetadata->m_collatingCoercibility = 0;
        if (!m_typeMetadata.IsNull())
        {
            m_colMetadata->m_columnLength = m_typeMetadata->GetLengthOrIntervalPrecision();
        }
    }

    AECustomScalarFn::AECustomScalarFn(const AECustomScalarFn& in_other)
        : AEValueExpr(in_other), m_scalarFnName(in_other.m_scalarFnName), m_scalarFn(in_other.m_scalarFn)
    {
        if (!in_other.m_arguments.IsNull())
        {
            m_arguments.Reset(in_other.m_arguments->Clone());
            m_arguments->SetParent(this);
        }
        // The base copy cloned the type; a copy borrows the function object's
        // own type like its source.
        m_typeMetadata.Reset();
        m_typeMetadata.Reset(m_scalarFn->GetOutputMetadata());
    }

    AECustomScalarFn::~AECustomScalarFn()
    {
        // The type belongs to the function object.
        m_typeMetadata.Detach();
    }

    void AECustomScalarFn::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitCustomScalarFn(this); }

    AECustomScalarFn* AECustomScalarFn::Clone() const { return new AECustomScalarFn(*this); }

    quarn_wstring AECustomScalarFn::GetLogString() const
    {
        return quarn_wstring(u"AECustomScalarFn: ") + m_scalarFnName;
    }

    quarn_uint32 AECustomScalarFn::GetChildCount() const { return m_arguments.IsNull() ? 0 : 1; }

    const AENode* AECustomScalarFn::GetChild(quarn_uint32 in_index) const
    {
        return const_cast<AECustomScalarFn*>(this)->GetChild(in_index);
    }

    AENode* AECustomScalarFn::GetChild(quarn_uint32 in_index) { return detail::ListChild(m_arguments.Get(), in_index); }

    void AECustomScalarFn::CollectChildPointers(std::vector<AENode*>& io_pointers)
    {
        io_pointers.push_back(m_arguments.Get());
    }

    void AECustomScalarFn::SetArguments(Support::SharedPtr<AEValueList> in_arguments)
    {
        detail::AttachList(this, m_arguments, std::move(in_arguments), false);
    }

    void AECustomScalarFn::UpdateMetadata(DSIExtDataEngineContext*)
    {
        std::vector<Support::SqlTypeMetadata*> argumentTypes;
        if (!m_arguments.IsNull())
        {
            const quarn_uint32 count = m_arguments->GetChildCount();
            argumentTypes.reserve(count);
            for (quarn_uint32 i = 0; i < count; ++i)
            {
                argumentTypes.push_back(m_arguments->GetChild(i)->GetAsValueExpr()->GetMetadata());
            }
        }
        if (m_scalarFn->UpdateMetadata(argumentTypes, false))
        {
            BorrowOutputMetadata();
            if (!m_typeMetadata.IsNull())
            {
                m_colMetadata->m_columnLength = m_typeMetadata->GetLengthOrIntervalPrecision();
            }
        }
    }

    void AECustomScalarFn::BorrowOutputMetadata()
    {
        // The function object may have replaced (and deleted) the type it
        // handed out before: forget it without touching it.
        m_typeMetadata.Detach();
        m_typeMetadata.Reset(m_scalarFn->GetOutputMetadata());
    }

    bool AECustomScalarFn::IsEqual(const AENode* in_another) const
    {
        QUARN_ASSERT(in_another);
        if (AE_NT_VX_CUSTOM_SCALAR_FN != in_another->GetNodeType())
        {
            return false;
        }
        const AECustomScalarFn* other = in_another->GetAsValueExpr()->GetAsCustomScalarFn();
        return (m_scalarFnName == other->m_scalarFnName) &&
               (m_scalarFn->GetInputMetadata().size() == other->m_scalarFn->GetInputMetadata().size());
    }
}
}
