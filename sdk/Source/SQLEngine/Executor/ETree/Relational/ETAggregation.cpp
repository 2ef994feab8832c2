// The sort-based and the hash-based grouping operators.
#include "SQLEngine/ETree/Relational/ETAggregation.h"

#include "DSI/Core/IColumns.h"
#include "DSI/Core/IResult.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/TemporaryTable/ETHashAggWrapper.h"
#include "SQLEngine/ETree/Value/ETHashAggrFnWrapper.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/Core/QROperationCanceledException.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    // Groups the rows of a relational left operand, with a value list as the right operand.
    // ETAggregation computes its results in that list: for grouped input the operand feeds the
    // rows of a group through the row listener while it moves, and without groups DoMove reads the
    // whole operand itself. ETHashAggregation leaves the grouping to m_engine, which is created
    // over the operand and also answers the reads. Both look at the cancel flag before they move.
    ETDuplicatedRowListener::ETDuplicatedRowListener(ETValueList* in_aggrProjList) : m_aggrProjList(in_aggrProjList)
    {
        QUARN_ASSERT(in_aggrProjList);
    }

    // The row listener takes the list from m_rightOperand, which the base constructor has filled
    // by then; the parameter itself has been moved from.
    ETAggregation::ETAggregation(Support::AutoPtr<ETRelationalExpr> in_operand,
                                 Support::AutoPtr<ETValueList> in_aggrProjList, AEValueList* in_columnSource,
                                 const std::atomic<bool>* in_cancelFlag, bool in_isGrouped) :
        ETBinaryExprT(std::move(in_operand), std::move(in_aggrProjList)),
        m_columnSource(in_columnSource),
        m_cancelFlag(in_cancelFlag),
        m_rowListener(m_rightOperand.Get()),
        m_isGrouped(in_isGrouped),
        m_isDone(false)
    {
        if (nullptr == m_columnSource)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    void ETAggregation::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitAggregation(this);
    }

    void ETAggregation::CheckCanceled() const
    {
        // Without a flag the operator cannot be canceled from here.
        if (nullptr != m_cancelFlag)
        {
            CheckAndThrowIfCanceled(*m_cancelFlag);
        }
    }

    void ETAggregation::Open(const Context&)
    {
        m_isDone = false;
        // The parent's context is not passed on: a row limit in it would count result rows, while
        // the aggregates need the operand's rows in full.
        m_leftOperand->Open(Context::ForCursorType(0));
        m_rightOperand->Open();
    }

    void ETAggregation::Close()
    {
        m_leftOperand->Close();
        m_rightOperand->Close();
    }

    void ETAggregation::Reset()
    {
        m_rightOperand->Reset();
        m_leftOperand->Reset();
        // Lets an ungrouped aggregation deliver its single row again.
        m_isDone = false;
    }

    DSI::IColumn* ETAggregation::GetColumn(quarn_uint16 in_column)
    {
        if (in_column >= GetColumnCount())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // The columns are described by the AETree list, while the values come from m_rightOperand,
        // so both lists must have the same order.
        AENode* child = m_columnSource->GetChild(in_column);
        return (nullptr == child) ? nullptr : static_cast<AEValueExpr*>(child);
    }

    quarn_uint16 ETAggregation::GetColumnCount() const
    {
        // The materializer refuses lists past the column-number range.
        QUARN_ASSERT(m_rightOperand->GetChildCount() < QUARN_UINT16_MAX);
        return static_cast<quarn_uint16>(m_rightOperand->GetChildCount());
    }

    bool ETAggregation::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        return m_rightOperand->RetrieveData(in_column, io_request);
    }

    bool ETAggregation::MarkCell(quarn_uint16 in_column) { return m_rightOperand->MarkCell(in_column); }

    bool ETAggregation::DoMove(const ETMoveRequest& in_request)
    {
        CheckCanceled();
        // Clears the aggregates of the previous group. It has to come before the operand moves,
        // because that move already feeds them the rows of the next group.
        m_rightOperand->Reset();
        if (m_isGrouped)
        {
            // The operand tells the row listener about each row of the group.
            return m_leftOperand->Move(in_request);
        }
        // The single row has been delivered; the operand is not moved again until Open or Reset.
        if (m_isDone)
        {
            return false;
        }
        // Over three operand rows Update runs three times and the call returns true; the next call
        // returns false. The flag is checked after each row, since this one move covers the whole
        // operand.
        while (m_leftOperand->Move(in_request))
        {
            m_rightOperand->Update();
            CheckCanceled();
        }
        // One row, also over an empty operand: each aggregate delivers its
        // empty-set value.
        m_isDone = true;
        return true;
    }

    // The list must hold the key columns first and hash aggregate wrappers after them: with five
    // entries and two keys, entries 2 to 4 become m_aggregateFunctions. The base is told that the
    // input is grouped.
    ETHashAggregation::ETHashAggregation(Support::AutoPtr<ETRelationalExpr> in_operand,
                                         Support::AutoPtr<ETValueList> in_aggrProjList, AEValueList* in_columnSource,
                                         Support::AutoPtr<DSI::IColumns> in_columns,
                                         const std::atomic<bool>* in_cancelFlag, DSIExtDataEngineContext* in_context,
                                         quarn_uint16 in_keyColumnCount) :
        ETAggregation(std::move(in_operand), std::move(in_aggrProjList), in_columnSource, in_cancelFlag, true),
        m_keyColumnCount(in_keyColumnCount),
        m_columns(std::move(in_columns))
    {
        const quarn_size_t count = m_rightOperand->GetChildCount();
        // The upper bound keeps the column numbers, and the cast of the function count below,
        // within 16 bits. A list made up of keys alone is accepted.
        if (m_columns.IsNull() || (count < m_keyColumnCount) || (count >= QUARN_UINT16_MAX))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        for (quarn_size_t i = m_keyColumnCount; i < count; ++i)
        {
            ETValueExpr* expr = m_rightOperand->GetChild(i);
            if (ET_NT_HASH_AGGR_FN_WRAPPER != expr->GetNodeType())
            {
                QR_THROW_INVALID_ARGUMENT();
            }
            m_aggregateFunctions.push_back(expr->GetAsHashAggrFnWrapper());
        }
        // The variable-length form when any function keeps variable-length states.
        m_engine = ETHashAggWrapper::Create(m_keyColumnCount, static_cast<quarn_uint16>(m_aggregateFunctions.size()),
                                            m_columns.Get(), in_context, m_leftOperand.Get(), &m_aggregateFunctions);
        // The engine works from the same flag that CheckCanceled reads here before each move.
        m_engine->SetCancelFlag(in_cancelFlag);
    }

    // Members of the derived class are destroyed before the base class, so m_engine goes while the
    // operands it was created over still exist.
    ETHashAggregation::~ETHashAggregation() = default;

    void ETHashAggregation::Open(const Context&)
    {
        m_leftOperand->Open(Context::ForCursorType(0));
        m_rightOperand->Open();
    }

    void ETHashAggregation::Close()
    {
        m_rightOperand->Close();
        m_leftOperand->Close();
        // Drops the engine's state as well, so that groups of this run do not survive into the
        // next Open.
        m_engine->Reset();
    }

    // The groups are held by the engine, so it is reset along with the operand; otherwise a later
    // move could go on with groups from the earlier rows.
    void ETHashAggregation::Reset()
    {
        m_leftOperand->Reset();
        m_engine->Reset();
    }

    // Unlike in the base class, keys and aggregates are both read from the engine's current row,
    // by the same column number.
    bool ETHashAggregation::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        return m_engine->RetrieveData(in_column, io_request);
    }

    bool ETHashAggregation::DoMove(const ETMoveRequest& in_request)
    {
        CheckCanceled();
        if (DSI::DSI_DIR_NEXT != in_request.m_direction)
        {
            // The groups come out once, forwards only.
            QR_THROW_INVALID_ARGUMENT();
        }
        // The engine reads the operand itself, so this method does not move m_leftOperand.
        return m_engine->MoveToNextRow();
    }
}
}
