// ETHashAggrFnWrapper: one aggregate function with one state as a value node,
// so that the sort-based aggregation drives it group by group (Reset, Update
// per row, RetrieveData); the hash aggregation takes the function, its state
// manager and updater out of it and keeps its states itself.
#pragma once

#include "SQLEngine/ETree/TemporaryTable/ETAggStateAllocator.h"
#include "SQLEngine/ETree/Value/ETHashAggregateFn.h"
#include "SQLEngine/ETree/ETNode.h"
#include "Support/AutoArrayPtr.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETHashAggrFnWrapper final : public ETValueExpr
    {
    public:
        /// Takes the function over; the operand is null for COUNT(*).
        ETHashAggrFnWrapper(Support::AutoPtr<ETHashAggregateFn> in_function, Support::SharedPtr<ETValueExpr> in_operand);
        ~ETHashAggrFnWrapper() override;

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_HASH_AGGR_FN_WRAPPER; }
        quarn_size_t GetChildCount() const override;

        /// 0: the argument (the embedded NULL node of COUNT(*)); any other
        /// index throws the invalid-argument error.
        ETNode* GetChild(quarn_size_t in_index) const override;
        quarn_wstring GetLogString() const override { return m_hashAggrFn->GetLogString(); }

        void Open() override;
        void Close() override;
        bool IsOpen() const override;
        bool IsConstant() const override;

        /// Empties the state; the argument is not touched.
        void Reset() override;
        bool RetrieveData(ETDataRequest& io_request) override;
        void Update() override;

        const ETHashAggrFnWrapper* GetAsHashAggrFnWrapper() const override { return this; }
        ETHashAggrFnWrapper* GetAsHashAggrFnWrapper() override { return this; }

        quarn_int32 GetSetQuantifier() const { return m_hashAggrFn->GetSetQuantifier(); }
        quarn_int32 GetAggrFnId() const { return m_hashAggrFn->GetFunctionID(); }

        ETHashAggregateFn* GetHashAggrFn() const { return m_hashAggrFn.Get(); }
        ETAggrFnStateManager* GetStateManager() const { return m_stateManager.Get(); }
        ETAggrFnStateUpdater* GetStateUpdater() const { return m_stateUpdater.Get(); }

        /// The initialised state, which the hash aggregation copies into
        /// every new group.
        const quarn_uint8* GetState() const { return m_state.Get(); }

    private:
        Support::AutoPtr<ETHashAggregateFn> m_hashAggrFn;
        Support::AutoPtr<ETAggrFnStateManager> m_stateManager;
        Support::AutoPtr<ETAggrFnStateUpdater> m_stateUpdater;
        Support::AutoArrayPtr<quarn_uint8> m_state;
        ETExtremeCharAllocator m_allocator;
    };
}
}
