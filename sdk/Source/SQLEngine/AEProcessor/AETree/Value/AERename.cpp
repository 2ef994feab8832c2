// AERename: an aliased expression.
#include "SQLEngine/AETree/Value/AERename.h"

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
    AERename::AERename(Support::SharedPtr<AEValueExpr> in_operand, const quarn_wstring& in_name)
        : AEUnaryValueExpr(std::move(in_operand))
    {
        SetName(in_name);
        m_containsParameter = GetOperand()->ContainsParameter();
    }

    void AERename::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitRename(this); }

    AERename* AERename::Clone() const { return new AERename(*this); }

    quarn_wstring AERename::GetLogString() const { return quarn_wstring(u"AERename: ") + m_colMetadata->m_name; }

    void AERename::SetName(const quarn_wstring& in_name)
    {
        if (0 == in_name.GetLength())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_colMetadata->m_name = in_name;
        m_colMetadata->m_label = in_name;
        m_colMetadata->m_unnamed = false;
    }

    // The operand itself, not the column below its signs: a negated column
    // is computed and has no base column.
    quarn_wstring AERename::GetBaseColumnName() { return Operand("GetBaseColumnName")->GetBaseColumnName(); }

    quarn_wstring AERename::GetBaseTableName() { return Operand("GetBaseTableName")->GetBaseTableName(); }

    AEValueExpr* AERename::Operand(const char* in_operation) const
    {
        AEValueExpr* operand = GetOperand();
        if (nullptr == operand)
        {
            QR_THROW_INVALID_OPERATION(in_operation);
        }
        return operand;
    }

    DSI::DSIColumnMetadata* AERename::GetColumnMetadata()
    {
        DSI::DSIColumnMetadata* operand = GetPresentOperand("GetColumnMetadata")->GetColumnMetadata();
        if (!(*m_colMetadata == *operand))
        {
            // The description follows the operand; the alias stays the
            // column's name and its label, as the application wrote it.
            const quarn_wstring alias(m_colMetadata->m_name);
            m_colMetadata.Reset(operand->Clone());
            m_colMetadata->m_name = alias;
            m_colMetadata->m_label = alias;
            m_colMetadata->m_unnamed = false;
        }
        return m_colMetadata.Get();
    }
}
}
