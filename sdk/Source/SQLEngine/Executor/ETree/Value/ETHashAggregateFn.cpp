// The bases of the aggregate functions and COUNT / COUNT(*).
#include "SQLEngine/ETree/Value/ETHashAggregateFn.h"

#include <cstring>

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/Value/ETNull.h"
#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Quarn
{
namespace SQLEngine
{
    // Null metadata means that no argument is ever fetched, as for COUNT(*). No request is then
    // created, and FetchArgument must not be called on such an updater.
    ETAggrFnStateUpdater::ETAggrFnStateUpdater(Support::SharedPtr<ETValueExpr> in_operand,
                                               Support::SqlTypeMetadata* in_metadata) :
        m_operand(std::move(in_operand)), m_metadata(in_metadata)
    {
        if (nullptr != m_metadata)
        {
            m_request = Support::MakeAutoPtr<ETDataRequest>(m_metadata, false);
            m_request->SetMaxSize(-1);
        }
    }

    ETAggrFnStateUpdater::~ETAggrFnStateUpdater() = default;

    // Evaluates the operand for the current row into the shared request and returns true if the
    // value is not NULL. The value stays in the request until the next fetch overwrites it.
    bool ETAggrFnStateUpdater::FetchArgument()
    {
        QUARN_ASSERT(m_request);
        Support::SqlData* data = m_request->GetSqlData();
        // The request is reused for each row, so the marks of the previous row must be cleared
        // first. If one row was NULL and the operand did not touch the flag for the next, that
        // next value would be taken for NULL too.
        data->SetNull(false);
        m_request->SetOffset(0);
        GetOperand()->RetrieveData(*m_request);
        return !data->IsNull();
    }

    ETHashAggregateFn::ETHashAggregateFn(Support::SqlTypeMetadata* in_metadata, quarn_int32 in_functionId,
                                         quarn_int32 in_setQuantifier, bool in_hasVariableLengthState) :
        m_metadata(in_metadata),
        m_functionId(in_functionId),
        m_setQuantifier(in_setQuantifier),
        m_hasVariableLengthState(in_hasVariableLengthState)
    {
    }

    void ETHashAggregateFn::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        // The function is reached only through its wrapper node; visitors
        // that meet it see it through their default.
        QUARN_ASSERT(in_visitor);
        in_visitor->DefaultVisit(this);
    }

    // The function node owns no operand, so it has no children to give. The wrapper answers
    // GetChild through its updater.
    ETNode* ETHashAggregateFn::GetChild(quarn_size_t) const { QR_THROW_INVALID_OPERATION("GetChild"); }

namespace
{
    // The whole COUNT state is one 64-bit counter at the start of the record, so the record must
    // be aligned for it and hold at least 8 bytes.
    quarn_uint64& CountOf(void* in_state) { return *static_cast<quarn_uint64*>(in_state); }

    // The counter refers to no memory outside the record. The allocators are therefore ignored,
    // and initializing, releasing and resetting all come down to storing 0.
    class CountAggrFnStateManager final : public ETAggrFnStateManager
    {
    public:
        using ETAggrFnStateManager::ETAggrFnStateManager;

        void InitializeState(void* io_state) override { CountOf(io_state) = 0; }
        void ReleaseState(IAggStateAllocator&, void* io_state) override { CountOf(io_state) = 0; }
        void ResetState(IAggStateAllocator&, void* io_state) override { CountOf(io_state) = 0; }

        void MergeState(IAggStateAllocator&, void* in_left, IAggStateAllocator&, void* in_right,
                        IAggStateAllocator&, void* out_state) override
        {
            // Both counts are read before the sum is stored, so the output may be the same record
            // as either input. Partial counts of 3 and 4 merge to 7.
            CountOf(out_state) = CountOf(in_left) + CountOf(in_right);
        }

        bool RetrieveDataFromState(IAggStateAllocator&, ETDataRequest& io_request, const void* in_state) override
        {
            // The result column is a BIGINT; the count fits it for any input
            // a statement can read.
            const quarn_int64 count = static_cast<quarn_int64>(*static_cast<const quarn_uint64*>(in_state));
            Support::SqlData* data = io_request.GetSqlData();
            // Exactly 8 bytes are written, so the caller's request must have a buffer for a
            // BIGINT. Copying the bytes puts no alignment demand on that buffer.
            std::memcpy(data->GetBuffer(), &count, sizeof(count));
            // COUNT is never NULL: a state that saw no rows yields 0.
            data->SetNull(false);
            return false;
        }
    };

    class CountAggrFnStateUpdater final : public ETAggrFnStateUpdater
    {
    public:
        using ETAggrFnStateUpdater::ETAggrFnStateUpdater;

        void Update(IAggStateAllocator&, void* io_state) override
        {
            // NULL arguments are skipped but duplicates are not: the values 5, 5, NULL give 2. The
            // set quantifier plays no part in this step.
            if (FetchArgument())
            {
                ++CountOf(io_state);
            }
        }
    };

    // The ETNull operand is there so that the wrapper's Open, Close, IsOpen and IsConstant have a
    // node to call. It is never evaluated by Update.
    class CountStarAggrFnStateUpdater final : public ETAggrFnStateUpdater
    {
    public:
        CountStarAggrFnStateUpdater() :
            ETAggrFnStateUpdater(Support::SharedPtr<ETValueExpr>(new ETNull()), nullptr)
        {
        }

        // Each call adds a row whatever it contains, so 5, 5, NULL give 3 here.
        void Update(IAggStateAllocator&, void* io_state) override { ++CountOf(io_state); }
    };
}

    ETCountHashAggrFn::ETCountHashAggrFn(Support::SqlTypeMetadata* in_metadata, quarn_int32 in_functionId,
                                         quarn_int32 in_setQuantifier) :
        ETHashAggregateFn(in_metadata, in_functionId, in_setQuantifier, false)
    {
    }

    // Returns a new object that the caller must own; the wrapper puts it straight into its smart
    // pointer.
    ETAggrFnStateManager* ETCountHashAggrFn::CreateStateManager() const
    {
        return new CountAggrFnStateManager(m_metadata);
    }

    ETAggrFnStateUpdater* ETCountHashAggrFn::CreateStateUpdater(Support::SharedPtr<ETValueExpr> in_operand) const
    {
        // An operand passed in for COUNT(*) is dropped here, since the updater brings its own.
        if (ET_AGGR_FN_COUNT_STAR == m_functionId)
        {
            return new CountStarAggrFnStateUpdater();
        }
        QUARN_ASSERT(!in_operand.IsNull());
        return new CountAggrFnStateUpdater(std::move(in_operand), m_metadata);
    }
}
}
