// ETSetClause: one SET clause of an UPDATE.
#include "SQLEngine/ETree/Statement/ETSetClause.h"

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"

namespace Quarn
{
namespace SQLEngine
{
    ETSetClause::ETSetClause(quarn_uint16 in_columnIndex, Support::SharedPtr<ETValueExpr> in_value) :
        m_operand(std::move(in_value)), m_columnIndex(in_columnIndex)
    {
        if (m_operand.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    void ETSetClause::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitSetClause(this);
    }

    ETNode* ETSetClause::GetChild(quarn_size_t in_index) const
    {
        if (0 != in_index)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return m_operand.Get();
    }

    quarn_wstring ETSetClause::GetLogString() const { return quarn_wstring(u"ETSetClause"); }
}
}
