// AETableConstructor: a VALUES row as a relation.
#include "SQLEngine/AETree/Relational/AETableConstructor.h"

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
    AETableConstructor::AETableConstructor(Support::SharedPtr<AEValueList> in_row) : AETableConstructorBase(std::move(in_row))
    {
    }

    AETableConstructor::AETableConstructor(const AETableConstructor& in_other) : AETableConstructorBase(in_other)
    {
        if (nullptr != in_other.GetOperand())
        {
            SetOperand(Support::SharedPtr<AEValueList>(in_other.GetOperand()->Clone()));
        }
    }

    void AETableConstructor::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitTableConstructor(this); }

    AETableConstructor* AETableConstructor::Clone() const { return new AETableConstructor(*this); }

    quarn_wstring AETableConstructor::GetLogString() const { return quarn_wstring(u"AETableConstructor"); }

    quarn_uint16 AETableConstructor::GetColumnCount()
    {
        if (nullptr == GetOperand())
        {
            AE_THROW_INVALID_AET();
        }
        return static_cast<quarn_uint16>(GetOperand()->GetChildCount());
    }

    DSI::IColumn* AETableConstructor::GetColumn(quarn_uint16 in_column)
    {
        if (in_column >= GetColumnCount())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return GetOperand()->GetChild(in_column)->GetAsValueExpr();
    }
}
}
