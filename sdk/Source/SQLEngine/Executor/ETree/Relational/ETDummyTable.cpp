// ETDummyTable: one row, no columns.
#include "SQLEngine/ETree/Relational/ETDummyTable.h"

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"

namespace Quarn
{
namespace SQLEngine
{
    void ETDummyTable::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitDummyTable(this);
    }

    // A leaf of the tree, so every index is refused.
    ETNode* ETDummyTable::GetChild(quarn_size_t) const { QR_THROW_INVALID_OPERATION("GetChild"); }

    quarn_wstring ETDummyTable::GetLogString() const { return quarn_wstring(u"ETDummyTable"); }

    // There are no columns to read, so a call here is an error in the caller, not a NULL.
    bool ETDummyTable::RetrieveData(quarn_uint16, ETDataRequest&) { QR_THROW_INVALID_OPERATION("RetrieveData"); }

    bool ETDummyTable::MarkCell(quarn_uint16) { QR_THROW_INVALID_OPERATION("MarkCell"); }

    void ETDummyTable::GetBookmark(quarn_uint8*) { QR_THROW_INVALID_OPERATION("GetBookmark"); }

    void ETDummyTable::GotoBookmark(const quarn_uint8*) { QR_THROW_INVALID_OPERATION("GotoBookmark"); }

    // The direction is ignored: the first move finds the single row, and later ones return false
    // for as long as m_hasMoved stays set.
    bool ETDummyTable::DoMove(const ETMoveRequest&)
    {
        if (m_hasMoved)
        {
            return false;
        }
        m_hasMoved = true;
        return true;
    }
}
}
