// ETIndexedTable: a table read through the bookmarks of a bookmark source.
#include "SQLEngine/ETree/Relational/ETIndexedTable.h"

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/Relational/ETBookmarkSource.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    // The source is required, and it is neither opened nor given to the table here; the first move
    // does both.
    ETIndexedTable::ETIndexedTable(Support::SharedPtr<DSIExtSimpleResultSet> in_table,
                                   Support::AutoPtr<ETBookmarkSource> in_bookmarkSource, bool in_outerJoin) :
        ETTable(std::move(in_table), in_outerJoin), m_bookmarkSource(std::move(in_bookmarkSource))
    {
        if (!m_bookmarkSource)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    ETIndexedTable::~ETIndexedTable()
    {
        if (m_isAttached && !m_deiTable.IsNull())
        {
            // The table must not keep a source that is about to go.
            m_deiTable->SetBookmarkSource(nullptr);
        }
    }

    void ETIndexedTable::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitIndexedTable(this);
    }

    ETNode* ETIndexedTable::GetChild(quarn_size_t in_index) const
    {
        if (0 != in_index)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        QUARN_ASSERT(m_bookmarkSource && "!m_bookmarkSource.IsNull()");
        return m_bookmarkSource.Get();
    }

    // Opens only the table, and accepts cursor type 0 only. The bookmark source stays closed until
    // a row is asked for.
    void ETIndexedTable::Open(const Context& in_context)
    {
        if (0 != in_context.GetCursorType())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        ETTable::Open(Context());
    }

    // Detaches the source from the table before closing it, so the table never holds a closed
    // source. A source that no move has attached was not opened and is not closed.
    void ETIndexedTable::Close()
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        m_deiTable->SetBookmarkSource(nullptr);
        QUARN_ASSERT(m_bookmarkSource && "!m_bookmarkSource.IsNull()");
        if (m_isAttached)
        {
            m_bookmarkSource->Close();
        }
        m_isAttached = false;
        ETTable::Close();
    }

    // The first move after Open or Close opens the source and hands it to the table; later moves
    // go straight to the base class, which then reads with that source set. Only forward moves are
    // accepted, and the check comes first so that a refused move opens nothing.
    bool ETIndexedTable::DoMove(const ETMoveRequest& in_request)
    {
        QUARN_ASSERT(!m_deiTable.IsNull() && "!m_deiTable.IsNull()");
        if (DSI::DSI_DIR_NEXT != in_request.m_direction)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        if (!m_isAttached)
        {
            QUARN_ASSERT(m_bookmarkSource && "!m_bookmarkSource.IsNull()");
            // Attached from here on, so that Close also closes a source
            // whose Open failed half way (a cache is emptied then).
            m_isAttached = true;
            m_bookmarkSource->Open();
            // The source is handed over only once its Open has succeeded.
            m_deiTable->SetBookmarkSource(m_bookmarkSource.Get());
        }
        return ETTable::DoMove(in_request);
    }
}
}
