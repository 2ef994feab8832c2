// AEDummyTable: the one-row table of a SELECT without FROM.
#include "SQLEngine/AETree/Relational/AEDummyTable.h"

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    void AEDummyTable::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitDummyTable(this); }
    AEDummyTable* AEDummyTable::Clone() const { return new AEDummyTable(*this); }
    quarn_wstring AEDummyTable::GetLogString() const { return quarn_wstring(u"AEDummyTable"); }

    bool AEDummyTable::IsEqual(const AENode* in_another) const
    {
        QUARN_ASSERT(in_another);
        return AE_NT_RX_DUMMYTABLE == in_another->GetNodeType();
    }

    quarn_wstring& AEDummyTable::GetCatalogName(quarn_wstring& out_name) { return out_name = quarn_wstring::GetEmptyString(); }
    quarn_wstring& AEDummyTable::GetSchemaName(quarn_wstring& out_name) { return out_name = quarn_wstring::GetEmptyString(); }
    quarn_wstring& AEDummyTable::GetTableName(quarn_wstring& out_name) { return out_name = quarn_wstring::GetEmptyString(); }

    DSI::IColumn* AEDummyTable::GetBaseColumn(quarn_uint16)
    {
        QUARN_ASSERT(!"Should never be called");
        QR_THROW_INVALID_ARGUMENT();
    }
}
}
