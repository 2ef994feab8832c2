// Projection: the select list evaluated over the operand's current row.
#include "SQLEngine/ETree/Relational/ETProject.h"

#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    ETProject::ETProject(Support::AutoPtr<ETRelationalExpr> in_operand,
                         Support::AutoPtr<ETValueList> in_projectionList,
                         AEValueList* in_columnSource) :
        ETBinaryExprT(std::move(in_operand), std::move(in_projectionList)), m_columnSource(in_columnSource)
    {
        if (nullptr == m_columnSource)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    void ETProject::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitProject(this);
    }

    void ETProject::Open(const Context& in_context)
    {
        const quarn_size_t count = m_rightOperand->GetChildCount();
        for (quarn_size_t i = 0; i < count; ++i)
        {
            m_rightOperand->GetChild(i)->Open();
        }
        m_leftOperand->Open(in_context);
    }

    void ETProject::Close()
    {
        m_leftOperand->Close();
        const quarn_size_t count = m_rightOperand->GetChildCount();
        for (quarn_size_t i = 0; i < count; ++i)
        {
            m_rightOperand->GetChild(i)->Close();
        }
    }

    void ETProject::Reset()
    {
        const quarn_size_t count = m_rightOperand->GetChildCount();
        for (quarn_size_t i = 0; i < count; ++i)
        {
            m_rightOperand->GetChild(i)->Reset();
        }
        m_leftOperand->Reset();
    }

    DSI::IColumn* ETProject::GetColumn(quarn_uint16 in_column)
    {
        if (in_column >= m_columnSource->GetChildCount())
        {
            return nullptr;
        }
        return static_cast<AEValueExpr*>(m_columnSource->GetChild(in_column));
    }

    quarn_uint16 ETProject::GetColumnCount() const
    {
        QUARN_ASSERT(m_rightOperand->GetChildCount() < QUARN_UINT16_MAX);
        return static_cast<quarn_uint16>(m_rightOperand->GetChildCount());
    }

    bool ETProject::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        QUARN_ASSERT(in_column < m_rightOperand->GetChildCount());
        return m_rightOperand->GetChild(in_column)->RetrieveData(io_request);
    }

    bool ETProject::MarkCell(quarn_uint16 in_column)
    {
        QUARN_ASSERT(in_column < m_rightOperand->GetChildCount());
        return m_rightOperand->GetChild(in_column)->MarkCell();
    }
}
}
