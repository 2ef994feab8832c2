// ETDMLStatementWrapper and ETDMLModifiedRowsStatementWrapper: the statement
// nodes of INSERT, UPDATE, UPSERT and DELETE hold no logic of their own. Each
// holds one executor (ETDoInsert, ETDoInsertDefaults, ETDoSearchedDelete or
// ETDoSearchedUpdate) and forwards the lifecycle of its statement base (begin,
// one step per parameter set, end) and its children to it: the row-count
// family reports how many rows each set changed, the modified-rows family
// hands back the table's result of the changed rows.
//
// A node destroyed while its execution is still begun ends it first; that end
// finishes the open batch (with a coalesced batch, the flush of every set's
// rows), so its error is posted to the statement's warning listener instead of
// being lost.
#pragma once

#include <exception>
#include <utility>
#include <vector>

#include "DSI/Core/IResult.h"
#include "SQLEngine/ETree/ETPostDroppedError.h"
#include "SQLEngine/ETree/Statement/ETRowCountStatement.h"
#include "SQLEngine/ETree/Statement/ETModifiedRowsStatement.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class DSIExtExecutorContext;

    /// Ends a begun execution from a destructor; the error of that end goes
    /// to the context's warning listener.
    template <typename Statement>
    void EndDMLExecutionOnDestruction(Statement& io_statement, DSIExtExecutorContext* in_context) noexcept
    {
        try
        {
            io_statement.EndExecution();
        }
        catch (...)
        {
            PostDroppedError(in_context, std::current_exception());
        }
    }

    template <typename T>
    class ETDMLStatementWrapper : public ETRowCountStatement
    {
    public:
        ~ETDMLStatementWrapper() override { EndDMLExecutionOnDestruction(*this, m_executorContext); }

        quarn_size_t GetChildCount() const override { return m_executor.GetChildCount(); }
        ETNode* GetChild(quarn_size_t in_index) const override { return m_executor.GetChild(in_index); }

        /// The rows the last parameter set changed.
        bool GetRowCount(quarn_uint64& out_rowCount) override
        {
            out_rowCount = static_cast<quarn_uint64>(m_executor.GetRowCount());
            return true;
        }

        const T& GetExecutor() const { return m_executor; }
        const ETTable* GetWriteTarget() const override { return m_executor.GetTable(); }

    protected:
        /// in_context: where an error of the end in the destructor goes (may be null).
        ETDMLStatementWrapper(DSIExtExecutorContext* in_context, typename T::Args in_args) :
            m_executorContext(in_context), m_executor(std::move(in_args))
        {
        }

        void DoBeginExecution(quarn_uint32 in_numParamSets) override { m_executor.DoBeginExecution(in_numParamSets); }

        void DoExecuteCurrentParamSet() override
        {
            Support::AutoPtr<DSI::IResult> result;
            m_executor.DoExecuteCurrentParamSet(result);
            QUARN_ASSERT(result.IsNull() && "result.IsNull()");
        }

        void DoEndExecution() override
        {
            Support::AutoPtr<DSI::IResult> result;
            m_executor.DoEndExecution(result);
            QUARN_ASSERT(result.IsNull() && "result.IsNull()");
        }

    private:
        DSIExtExecutorContext* m_executorContext;
        T m_executor;
    };

    template <typename T>
    class ETDMLModifiedRowsStatementWrapper : public ETModifiedRowsStatement
    {
    public:
        ~ETDMLModifiedRowsStatementWrapper() override { EndDMLExecutionOnDestruction(*this, m_executorContext); }

        quarn_size_t GetChildCount() const override { return m_executor.GetChildCount(); }
        ETNode* GetChild(quarn_size_t in_index) const override { return m_executor.GetChild(in_index); }

        /// The table columns whose new values the results carry.
        const std::vector<quarn_uint16>& GetRequestedColumns() const { return m_executor.GetRequestedColumns(); }

        const T& GetExecutor() const { return m_executor; }
        const ETTable* GetWriteTarget() const override { return m_executor.GetTable(); }

    protected:
        /// The statement base coalesces exactly as the executor does.
        ETDMLModifiedRowsStatementWrapper(DSIExtExecutorContext* in_context, typename T::Args in_args) :
            ETModifiedRowsStatement(in_args.m_coalesceParameterSets),
            m_executorContext(in_context),
            m_executor(std::move(in_args))
        {
        }

        void DoBeginExecution(quarn_uint32 in_numParamSets) override { m_executor.DoBeginExecution(in_numParamSets); }

        Support::AutoPtr<DSI::IResult> DoExecuteCurrentParamSet() override
        {
            Support::AutoPtr<DSI::IResult> result;
            m_executor.DoExecuteCurrentParamSet(result);
            return result;
        }

        Support::AutoPtr<DSI::IResult> DoEndExecution() override
        {
            Support::AutoPtr<DSI::IResult> result;
            m_executor.DoEndExecution(result);
            return result;
        }

    private:
        DSIExtExecutorContext* m_executorContext;
        T m_executor;
    };
}
}
