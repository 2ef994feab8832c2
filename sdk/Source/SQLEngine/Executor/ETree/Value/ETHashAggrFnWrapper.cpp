// The value-node face of one aggregate function.
#include "SQLEngine/ETree/Value/ETHashAggrFnWrapper.h"

#include <new>

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "Support/AutoArrayPtr.h"
#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// States are records of at most 8-byte alignment; new[] of this unit
    /// gives at least that.
    Support::AutoArrayPtr<quarn_uint8> NewState(quarn_uint32 in_size)
    {
        // Checked at compile time, so a platform with weaker default alignment fails to build
        // instead of handing out badly aligned states.
        static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= 8);
        // A size of 0 still allocates one byte, and the trailing parentheses zero the buffer
        // before InitializeState sees it.
        return Support::AutoArrayPtr<quarn_uint8>(new quarn_uint8[(0 == in_size) ? 1 : in_size]());
    }
}

    ETHashAggrFnWrapper::ETHashAggrFnWrapper(Support::AutoPtr<ETHashAggregateFn> in_function,
                                             Support::SharedPtr<ETValueExpr> in_operand) :
        m_hashAggrFn(std::move(in_function))
    {
        // This has to come first, since all the following steps call through the function.
        if (!m_hashAggrFn)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // NewState promises 8-byte alignment and no more, so a function with stricter needs cannot
        // be hosted here.
        QUARN_ASSERT(m_hashAggrFn->GetStateAlignment() <= 8);
        m_stateManager.Reset(m_hashAggrFn->CreateStateManager());
        // The operand moves into the updater. From here on the wrapper keeps no pointer of its own
        // and reaches it through GetOperand.
        m_stateUpdater.Reset(m_hashAggrFn->CreateStateUpdater(std::move(in_operand)));
        m_state = NewState(m_hashAggrFn->GetStateSize());
        // The state must be initialized before the first Update, RetrieveData or Reset, so the
        // constructor does it.
        m_stateManager->InitializeState(m_state.Get());
    }

    ETHashAggrFnWrapper::~ETHashAggrFnWrapper()
    {
        // The allocator's buffer goes with it; the state is not released.
        m_stateUpdater.Reset();
        // The helpers go before the function that created them.
        m_stateManager.Reset();
        m_hashAggrFn.Reset();
    }

    void ETHashAggrFnWrapper::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitHashAggrFnWrapper(this);
    }

    quarn_size_t ETHashAggrFnWrapper::GetChildCount() const
    {
        // COUNT(*) reports no child, although its updater holds an ETNull operand that GetChild(0)
        // would return.
        return (ET_AGGR_FN_COUNT_STAR == m_hashAggrFn->GetFunctionID()) ? 0 : 1;
    }

    ETNode* ETHashAggrFnWrapper::GetChild(quarn_size_t in_index) const
    {
        if (0 != in_index)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return m_stateUpdater->GetOperand();
    }

    void ETHashAggrFnWrapper::Open() { m_stateUpdater->GetOperand()->Open(); }

    void ETHashAggrFnWrapper::Close()
    {
        // Closing also clears the state. Open does not, so without this a reopened node would go
        // on from the old totals.
        m_stateUpdater->GetOperand()->Close();
        Reset();
    }

    bool ETHashAggrFnWrapper::IsOpen() const { return m_stateUpdater->GetOperand()->IsOpen(); }

    bool ETHashAggrFnWrapper::IsConstant() const { return m_stateUpdater->GetOperand()->IsConstant(); }

    void ETHashAggrFnWrapper::Reset() { m_stateManager->ResetState(m_allocator, m_state.Get()); }

    bool ETHashAggrFnWrapper::RetrieveData(ETDataRequest& io_request)
    {
        return m_stateManager->RetrieveDataFromState(m_allocator, io_request, m_state.Get());
    }

    // The updater fetches the argument itself, so the operand must already stand on the row to be
    // added.
    void ETHashAggrFnWrapper::Update() { m_stateUpdater->Update(m_allocator, m_state.Get()); }
}
}
