// AEPivotColumn: one IN entry of a PIVOT.
#include "SQLEngine/AETree/Value/AEPivotColumn.h"

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
    AEPivotColumn::AEPivotColumn(Support::SharedPtr<AEValueList> in_values) { SetOperand(std::move(in_values)); }

    AEPivotColumn::~AEPivotColumn() = default;

    void AEPivotColumn::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitPivotColumn(this); }

    AEPivotColumn* AEPivotColumn::Clone() const
    {
        QUARN_ASSERT(nullptr != GetOperand());
        AEPivotColumn* copy = new AEPivotColumn(Support::SharedPtr<AEValueList>(GetOperand()->Clone()));
        copy->m_name = m_name;
        return copy;
    }

    quarn_wstring AEPivotColumn::GetLogString() const
    {
        if (m_name.IsNull())
        {
            return quarn_wstring(u"AEPivotColumn");
        }
        return quarn_wstring(u"AEPivotColumn: ") + m_name;
    }

    void AEPivotColumn::SetName(const quarn_wstring& in_name)
    {
        if (0 == in_name.GetLength())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_name = in_name;
    }
}
}
