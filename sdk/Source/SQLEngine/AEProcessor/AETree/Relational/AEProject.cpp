// AEProject: the projection of a select list.
#include "SQLEngine/AETree/Relational/AEProject.h"

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
    AEProject::AEProject(Support::AutoPtr<AERelationalExpr> in_operand, Support::AutoPtr<AEValueList> in_projList)
        : AEUnaryRelationalExpr(std::move(in_operand)), m_projList(std::move(in_projList))
    {
        if (m_projList.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_projList->SetParent(this);
    }

    AEProject::AEProject(const AEProject& in_other)
        : AEUnaryRelationalExpr(in_other), m_projList(in_other.m_projList->Clone())
    {
        m_projList->SetParent(this);
    }

    AEProject::~AEProject() = default;

    void AEProject::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitProject(this); }

    AEProject* AEProject::Clone() const { return new AEProject(*this); }

    quarn_wstring AEProject::GetLogString() const { return quarn_wstring(u"AEProject"); }

    const AENode* AEProject::GetChild(quarn_uint32 in_index) const
    {
        return const_cast<AEProject*>(this)->GetChild(in_index);
    }

    AENode* AEProject::GetChild(quarn_uint32 in_index)
    {
        switch (in_index)
        {
            case 0: return GetOperand();
            case 1: return m_projList.Get();
            default: QR_THROW_INVALID_ARGUMENT();
        }
    }

    void AEProject::CollectChildPointers(std::vector<AENode*>& io_pointers) { io_pointers.push_back(m_projList.Get()); }

    quarn_uint16 AEProject::GetColumnCount() { return ToColumnCount(m_projList->GetChildCount()); }

    DSI::IColumn* AEProject::GetColumn(quarn_uint16 in_column)
    {
        if (in_column >= GetColumnCount())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return m_projList->GetChild(in_column)->GetAsValueExpr();
    }

    DSIExtIndexMetadataList* AEProject::GetIndexes() { return GetPresentOperand()->GetIndexes(); }

    void AEProject::SetDataNeeded(quarn_uint16 in_column, bool in_isNeeded)
    {
        // A projection is no copy of its operand's columns: "*, *" over a
        // join has twice the join's columns, and a select list picks its
        // columns in any order. A number past the list (a PIVOT's source
        // asks by its own numbers) stays the operand's, as under any other
        // unary node.
        if (in_column >= GetColumnCount())
        {
            AEUnaryRelationalExpr::SetDataNeeded(in_column, in_isNeeded);
            return;
        }
        AEValueExpr* item = m_projList->GetChild(in_column)->GetAsValueExpr();
        while (AE_NT_VX_RENAME == item->GetNodeType())
        {
            item = item->GetChild(0)->GetAsValueExpr();
        }
        if (AE_NT_VX_COLUMN != item->GetNodeType())
        {
            return;
        }
        AEColumn* column = item->GetAsColumn();
        AENamedRelationalExpr* relation = column->GetNamedRelationalExpr();
        // Once materialized, the column's number is its execution node's.
        if ((nullptr != relation) && (nullptr == column->GetMaterializedRelationalExpr()) &&
            (QR_INVALID_COLUMN_NUMBER != column->GetColumnNum()))
        {
            relation->SetDataNeeded(column->GetColumnNum(), in_isNeeded);
        }
    }
}
}
