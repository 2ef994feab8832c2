// ETValueSubQuery: the value of a one-row, one-column sub-query.
#include "SQLEngine/ETree/Value/ETValueSubQuery.h"

#include <cstring>

#include "DSI/Core/IResult.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        // Yields the single value of a sub-query, moving its operand forward one row at a time. An
        // uncorrelated sub-query runs once in Open, which stores the value for RetrieveData to
        // hand out. A correlated one does nothing in Open and runs its operand anew on each
        // RetrieveData. In both cases no row gives NULL and a second row is an error.
        ETMoveRequest NextRow()
        {
            ETMoveRequest next;
            next.m_direction = DSI::DSI_DIR_NEXT;
            next.m_offset = 1;
            return next;
        }
    }

    ETValueSubQuery::ETValueSubQuery(Support::AutoPtr<ETRelationalExpr> in_operand,
                                     Support::SqlTypeMetadata* in_metadata,
                                     bool in_isCorrelated,
                                     MemScopeManager* in_scopeManager) :
        ETRelationalUnaryValueExpr(std::move(in_operand)),
        m_value(in_metadata, false),
        m_metadata(in_metadata),
        m_isCorrelated(in_isCorrelated),
        m_scopeManager(in_scopeManager),
        m_isOpen(false)
    {
        m_value.SetMaxSize(-1);
        if (m_isCorrelated)
        {
            QUARN_ASSERT(m_scopeManager);
            m_operand->MarkSubtree();
        }
    }

    ETValueSubQuery::~ETValueSubQuery() = default;

    void ETValueSubQuery::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitValueSubQuery(this);
    }

    // Starts the operand from the beginning and returns whether it has a first row. An operand
    // left open by the previous run is closed first, and the scope manager, if there is one,
    // allocates before the operand opens.
    bool ETValueSubQuery::RunOperand()
    {
        if (m_operand->IsOpen())
        {
            m_operand->Close();
        }
        if (nullptr != m_scopeManager)
        {
            m_scopeManager->Allocate();
        }
        m_operand->Open(ETRelationalExpr::Context::ForCursorType(DSI::DSI_FORWARD_ONLY));
        return m_operand->Move(NextRow());
    }

    // Moves the operand off its current row, so it may be called only after the value has been
    // retrieved.
    void ETValueSubQuery::CheckSingleRow()
    {
        if (m_operand->Move(NextRow()))
        {
            QR_THROW(QRSqlErrorException(QR_ERR_INVALID_VALUE_SUBQUERY));
        }
    }

    void ETValueSubQuery::Open()
    {
        m_isOpen = true;
        if (m_isCorrelated)
        {
            return;
        }
        Support::SqlData* value = m_value.GetSqlData();
        if (!RunOperand())
        {
            value->SetNull(true);
            return;
        }
        // An earlier Open may have left the stored value NULL or with an old length, so both are
        // cleared before the operand fills it.
        value->SetNull(false);
        if (m_metadata->IsCharacterOrBinaryType())
        {
            value->SetLength(0);
        }
        m_value.SetOffset(0);
        m_value.SetMaxSize(-1);
        m_operand->RetrieveData(0, m_value);
        CheckSingleRow();
    }

    void ETValueSubQuery::Close()
    {
        m_isOpen = false;
        // A correlated operand may never have been run, as only RetrieveData opens it.
        if (m_operand->IsOpen())
        {
            m_operand->Close();
        }
    }

    void ETValueSubQuery::Reset()
    {
        // A correlated operand needs no reset, since RunOperand closes and reopens it before the
        // next value.
        if (!m_isCorrelated && m_operand->IsOpen())
        {
            m_operand->Reset();
        }
    }

    // A correlated sub-query gives each outer row its own value: never constant.
    bool ETValueSubQuery::IsConstant() const { return !m_isCorrelated && m_operand->IsConstant(); }

    bool ETValueSubQuery::RetrieveData(ETDataRequest& io_request)
    {
        Support::SqlData* output = io_request.GetSqlData();
        if (m_isCorrelated)
        {
            if (!RunOperand())
            {
                output->SetNull(true);
                return false;
            }
            // Goes straight into the caller's request without passing through m_value. A request
            // for a later part of a long value runs the operand again.
            const bool more = m_operand->RetrieveData(0, io_request);
            CheckSingleRow();
            return more;
        }
        const Support::SqlData* stored = m_value.GetSqlData();
        if (stored->IsNull())
        {
            output->SetNull(true);
            return false;
        }
        return io_request.SatisfyWith(stored);
    }
}
}
