// ETSubQuery: the sub-query wrapper.
#include "SQLEngine/ETree/Relational/ETSubQuery.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "DSI/Core/IResult.h"
#include "DSI/MemoryManager/MemoryManager.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"
#include "SQLEngine/ETree/TemporaryTable/ETStandaloneMemoryContext.h"
#include "SQLEngine/ETree/Relational/ETRelationalRetriever.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/Core/QROperationCanceledException.h"
#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"
#include "SQLEngine/ETree/TemporaryTable/ETTemporaryTable.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Quarn
{
namespace SQLEngine
{
    // Wraps an operand so that it can be run again for each use and can stand in as a row of
    // NULLs. A scoped sub-query may put off opening its operand until the first move, and each
    // Reset closes and reopens it; an unscoped one passes Open and Reset through. The m_hasRow
    // flag follows the last move, and RetrieveData and MarkCell consult it to choose between the
    // operand and the NULL row.
    ETSubQuery::ETSubQuery(Support::AutoPtr<ETRelationalExpr> in_operand,
                           bool in_isScoped,
                           bool in_isNullSupplying,
                           bool in_openNow,
                           MemScopeManager* in_scopeManager) :
        m_operand(std::move(in_operand)),
        m_cursorType(0),
        m_isScoped(in_isScoped),
        m_isNullSupplying(in_isNullSupplying),
        m_openNow(in_openNow),
        m_hasRow(false),
        m_scopeManager(in_scopeManager)
    {
        if (m_operand.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        if (m_isScoped)
        {
            QUARN_ASSERT(m_scopeManager);
            // Cached tables below keep their rows through the Close of each run.
            m_operand->MarkSubtree();
        }
    }

    ETSubQuery::~ETSubQuery() = default;

    void ETSubQuery::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitSubQuery(this);
    }

    ETNode* ETSubQuery::GetChild(quarn_size_t in_index) const
    {
        if (0 != in_index)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return m_operand.Get();
    }

    quarn_wstring ETSubQuery::GetLogString() const { return quarn_wstring(u"ETSubQuery"); }

    // The single way to open the operand, so the scope manager's Allocate precedes every run, the
    // deferred and repeated ones included. Without a manager the operand is simply opened.
    void ETSubQuery::OpenOperand(const Context& in_context)
    {
        if (nullptr != m_scopeManager)
        {
            m_scopeManager->Allocate();
        }
        m_operand->Open(in_context);
    }

    void ETSubQuery::Open(const Context& in_context)
    {
        m_hasRow = false;
        // Remembered for the deferred case, where DoMove opens the operand after the context is
        // gone.
        m_cursorType = in_context.GetCursorType();
        // A scoped sub-query not marked to open now stops here; its operand is opened by the first
        // Reset or DoMove, whichever comes first.
        if (m_isScoped && !m_openNow)
        {
            return;
        }
        OpenOperand(in_context);
    }

    void ETSubQuery::Close()
    {
        m_hasRow = false;
        // The operand may never have been opened if the opening was deferred and no move followed.
        if (m_operand->IsOpen())
        {
            m_operand->Close();
        }
    }

    // A scoped sub-query reports itself open even while its operand is closed, since it can open
    // the operand on demand. Code that needs the operand's real state must ask the operand, as
    // DoMove does.
    bool ETSubQuery::IsOpen() const { return m_isScoped || m_operand->IsOpen(); }

    void ETSubQuery::Reset()
    {
        m_hasRow = false;
        if (!m_isScoped)
        {
            m_operand->Reset();
            return;
        }
        // A scoped run starts afresh: the operand is closed if a run is still open, then opened
        // through OpenOperand so that Allocate is called again.
        if (m_operand->IsOpen())
        {
            m_operand->Close();
        }
        OpenOperand(Context::ForCursorType(DSI::DSI_FORWARD_ONLY));
    }

    bool ETSubQuery::DoMove(const ETMoveRequest& in_request)
    {
        if (!m_operand->IsOpen())
        {
            // A scoped sub-query that nobody reset yet runs on its first move.
            QUARN_ASSERT(m_isScoped);
            OpenOperand(Context::ForCursorType(m_cursorType));
        }
        // A failed move clears the flag, so a null-supplying sub-query with no matching row reads
        // as NULLs from here on.
        m_hasRow = m_operand->Move(in_request);
        return m_hasRow;
    }

    bool ETSubQuery::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        if (m_isNullSupplying && !m_hasRow)
        {
            // The operand is not consulted for a NULL row, so the column range has to be checked
            // here.
            if (in_column >= GetColumnCount())
            {
                QR_THROW_INVALID_ARGUMENT();
            }
            io_request.GetSqlData()->SetNull(true);
            return false;
        }
        QUARN_ASSERT(m_operand->IsOpen());
        return m_operand->RetrieveData(in_column, io_request);
    }

    bool ETSubQuery::MarkCell(quarn_uint16 in_column)
    {
        // A NULL row has no cell in the operand to mark.
        if (m_isNullSupplying && !m_hasRow)
        {
            return false;
        }
        return m_operand->MarkCell(in_column);
    }
}
}
