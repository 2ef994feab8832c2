// AEDistinct: SELECT DISTINCT over its operand's columns.
#include "SQLEngine/AETree/Relational/AEDistinct.h"

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    AEDistinct::AEDistinct(Support::AutoPtr<AERelationalExpr> in_operand) : AEUnaryRelationalExpr(std::move(in_operand)) {}

    void AEDistinct::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitDistinct(this); }
    AEDistinct* AEDistinct::Clone() const { return new AEDistinct(*this); }
    quarn_wstring AEDistinct::GetLogString() const { return quarn_wstring(u"AEDistinct"); }
    quarn_uint16 AEDistinct::GetColumnCount() { return GetPresentOperand()->GetColumnCount(); }
    DSI::IColumn* AEDistinct::GetColumn(quarn_uint16 in_column) { return GetPresentOperand()->GetColumn(in_column); }
}
}
