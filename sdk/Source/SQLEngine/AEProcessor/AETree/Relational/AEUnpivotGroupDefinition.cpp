// AEUnpivotGroupDefinition: one group of an UNPIVOT.
#include "SQLEngine/AETree/Relational/AEUnpivotGroupDefinition.h"

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
    AEUnpivotGroupDefinition::AEUnpivotGroupDefinition(Support::AutoPtr<AEValueList> in_columns,
                                                       Support::AutoPtr<AEValueList> in_aliasValues)
        : m_columns(std::move(in_columns)), m_aliasValues(std::move(in_aliasValues))
    {
        if (m_columns.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_columns->SetParent(this);
        if (!m_aliasValues.IsNull())
        {
            m_aliasValues->SetParent(this);
        }
        m_childCount = m_aliasValues.IsNull() ? 1 : 2;
    }

    AEUnpivotGroupDefinition::~AEUnpivotGroupDefinition() = default;

    void AEUnpivotGroupDefinition::AcceptVisitor(AENodeVisitor& in_visitor)
    {
        in_visitor.VisitUnpivotGroupDefinition(this);
    }

    AEUnpivotGroupDefinition* AEUnpivotGroupDefinition::Clone() const
    {
        return new AEUnpivotGroupDefinition(
            Support::AutoPtr<AEValueList>(m_columns->Clone()),
            Support::AutoPtr<AEValueList>(m_aliasValues.IsNull() ? nullptr : m_aliasValues->Clone()));
    }

    quarn_wstring AEUnpivotGroupDefinition::GetLogString() const
    {
        return quarn_wstring(u"AEUnpivotGroupDefinition");
    }

    const AENode* AEUnpivotGroupDefinition::GetChild(quarn_uint32 in_index) const
    {
        return const_cast<AEUnpivotGroupDefinition*>(this)->GetChild(in_index);
    }

    AENode* AEUnpivotGroupDefinition::GetChild(quarn_uint32 in_index)
    {
        if (in_index >= m_childCount)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return (0 == in_index) ? static_cast<AENode*>(m_columns.Get()) : m_aliasValues.Get();
    }

    void AEUnpivotGroupDefinition::CollectChildPointers(std::vector<AENode*>& io_pointers)
    {
        io_pointers.push_back(m_columns.Get());
        if (!m_aliasValues.IsNull())
        {
            io_pointers.push_back(m_aliasValues.Get());
        }
    }
}
}
