// MIN and MAX of character and binary values: the current value lives in the
// state's allocator, the state holds its handle and length.
#include <algorithm>
#include <cstring>

#include "DSI/Client/ICollation.h"
#include "SQLEngine/Core/QRUtils.h"
#include "SQLEngine/ETree/ETHashAggrFunctions.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    using State = ETExtremeCharHashAggrFn::State;

    State& StateOf(void* in_state) { return *static_cast<State*>(in_state); }

    /// Whether a candidate replaces the current value: MAX when it orders
    /// after it, MIN when before; equal values keep the current one.
    bool Replaces(quarn_int32 in_functionId, quarn_int32 in_order)
    {
        if (QR_FUNCT_MAX == in_functionId)
        {
            return 0 < in_order;
        }
        if (QR_FUNCT_MIN == in_functionId)
        {
            return 0 > in_order;
        }
        // With any other function identifier nothing is ever replaced, so the first value stored
        // would stay.
        return false;
    }

    // Handle 0 stands for no value at all, and an empty value is a block of length 0. Create
    // therefore has to give a handle other than 0 even for a length of 0, or an empty string would
    // read as NULL.
    void Store(IAggStateAllocator& in_allocator, State& io_state, const void* in_bytes, quarn_uint32 in_length)
    {
        if (0 == io_state.m_handle)
        {
            io_state.m_handle = in_allocator.Create(in_length);
        }
        else
        {
            in_allocator.Resize(io_state.m_handle, in_length);
        }
        // An empty value may come with a null pointer, which memcpy must not be given. The address
        // is asked for only after Create or Resize, since resizing may move the block.
        if (0 < in_length)
        {
            std::memcpy(in_allocator.GetAllocation(io_state.m_handle), in_bytes, in_length);
        }
        io_state.m_length = in_length;
    }

    /// The target takes the source's value; the source owns nothing after.
    void MoveState(IAggStateAllocator& in_sourceAllocator, State& io_source, IAggStateAllocator& in_targetAllocator,
                   State& io_target)
    {
        // A handle has meaning only to the allocator that issued it. With one allocator on both
        // sides the block can change hands without a copy; otherwise the bytes are copied into a
        // block of the target's.
        if (&in_sourceAllocator == &in_targetAllocator)
        {
            if (io_target.m_handle != io_source.m_handle)
            {
                if (0 != io_target.m_handle)
                {
                    // The target's former block has to go before its handle is overwritten, as
                    // nothing else would name it afterwards.
                    in_targetAllocator.Free(io_target.m_handle);
                }
                io_target.m_handle = io_source.m_handle;
            }
            io_target.m_length = io_source.m_length;
            return;
        }
        // Copies before the source block is freed below; the other way round the bytes would be
        // read from freed storage.
        Store(in_targetAllocator, io_target, in_sourceAllocator.GetAllocation(io_source.m_handle), io_source.m_length);
        in_sourceAllocator.Free(io_source.m_handle);
        io_source.m_handle = 0;
    }

    /// The losing input of a merge gives its storage back, unless out now
    /// holds that very block.
    void Drop(IAggStateAllocator& in_allocator, State& io_loser, IAggStateAllocator& in_outAllocator, const State& in_out)
    {
        if ((0 != io_loser.m_handle) && ((&in_allocator != &in_outAllocator) || (io_loser.m_handle != in_out.m_handle)))
        {
            in_allocator.Free(io_loser.m_handle);
        }
        io_loser.m_handle = 0;
    }

    class ExtremeCharAggrFnStateManager final : public ETAggrFnStateManager
    {
    public:
        ExtremeCharAggrFnStateManager(Support::SqlTypeMetadata* in_metadata, const ETExtremeCharHashAggrFn& in_fn) :
            ETAggrFnStateManager(in_metadata), m_fn(in_fn)
        {
        }

        // Overwrites the state without looking at it, so it suits fresh memory only; a state that
        // holds a block has to go through ReleaseState or ResetState.
        void InitializeState(void* io_state) override { StateOf(io_state) = State{0, 0}; }

        void ReleaseState(IAggStateAllocator& in_allocator, void* io_state) override
        {
            State& state = StateOf(io_state);
            if (0 != state.m_handle)
            {
                in_allocator.Free(state.m_handle);
                // With the handle back at 0, a second release does nothing and the next Update
                // starts afresh.
                state = State{0, 0};
            }
        }

        void ResetState(IAggStateAllocator& in_allocator, void* io_state) override { ReleaseState(in_allocator, io_state); }

        // Moves the winning value to out and uses up both inputs. An input without a value loses
        // without a comparison, so a NULL side never hides a value on the other.
        void MergeState(IAggStateAllocator& in_leftAllocator, void* in_left, IAggStateAllocator& in_rightAllocator,
                        void* in_right, IAggStateAllocator& in_outAllocator, void* out_state) override
        {
            State& left = StateOf(in_left);
            State& right = StateOf(in_right);
            State& out = StateOf(out_state);
            if (0 == left.m_handle)
            {
                if (0 != right.m_handle)
                {
                    MoveState(in_rightAllocator, right, in_outAllocator, out);
                }
                // With both sides empty out is not written, so it must have been initialised by
                // the caller to read as NULL.
                return;
            }
            if (0 == right.m_handle)
            {
                MoveState(in_leftAllocator, left, in_outAllocator, out);
                return;
            }
            // Left is the first operand, so a positive order means that it sorts after right. For
            // MAX without a collator, left "b" against right "abc" gives 1, and left is taken.
            const quarn_int32 order = m_fn.Compare(in_leftAllocator.GetAllocation(left.m_handle), left.m_length,
                                                   in_rightAllocator.GetAllocation(right.m_handle), right.m_length);
            // Ties go to the right.
            const bool takeLeft = (QR_FUNCT_MAX == m_fn.GetFunctionID()) ? (0 < order) : (0 > order);
            if (takeLeft)
            {
                MoveState(in_leftAllocator, left, in_outAllocator, out);
                Drop(in_rightAllocator, right, in_outAllocator, out);
            }
            else
            {
                MoveState(in_rightAllocator, right, in_outAllocator, out);
                Drop(in_leftAllocator, left, in_outAllocator, out);
            }
        }

        bool RetrieveDataFromState(IAggStateAllocator& in_allocator, ETDataRequest& io_request,
                                   const void* in_state) override
        {
            const State& state = *static_cast<const State*>(in_state);
            // No block means that no value was ever stored, and the result is NULL. An empty
            // string has a block and goes on to be delivered with length 0.
            if (0 == state.m_handle)
            {
                io_request.GetSqlData()->SetNull(true);
                return false;
            }
            static const quarn_uint8 s_empty = 0;
            // An empty value is served from a static byte, so SatisfyWith gets a valid pointer and
            // the allocator is not asked for a block without bytes.
            const quarn_uint8* bytes = (0 == state.m_length) ? &s_empty : in_allocator.GetAllocation(state.m_handle);
            return io_request.SatisfyWith(bytes, state.m_length);
        }

    private:
        // A reference, used for the comparison and the function identifier, so the function object
        // has to outlive the manager.
        const ETExtremeCharHashAggrFn& m_fn;
    };

    class ExtremeCharAggrFnStateUpdater final : public ETAggrFnStateUpdater
    {
    public:
        ExtremeCharAggrFnStateUpdater(Support::SharedPtr<ETValueExpr> in_operand, Support::SqlTypeMetadata* in_metadata,
                                      const ETExtremeCharHashAggrFn& in_fn) :
            ETAggrFnStateUpdater(std::move(in_operand), in_metadata), m_fn(in_fn)
        {
        }

        void Update(IAggStateAllocator& in_allocator, void* io_state) override
        {
            // A row without an argument to compare leaves the state alone; a group made up only of
            // such rows keeps handle 0 and yields NULL.
            if (!FetchArgument())
            {
                return;
            }
            const Support::SqlData* data = m_request->GetSqlData();
            const void* bytes = data->GetBuffer();
            const quarn_uint32 length = data->GetLength();
            State& state = StateOf(io_state);
            // The first value is taken without a comparison, as there is no block to compare with.
            if (0 == state.m_handle)
            {
                Store(in_allocator, state, bytes, length);
                return;
            }
            // The candidate must be the first operand, because Replaces reads a positive order as
            // "candidate after current"; swapped operands would turn MIN into MAX. Without a
            // collator, "pear" against a stored "apple" gives 1, so MAX replaces and MIN keeps.
            const quarn_int32 order = m_fn.Compare(bytes, length, in_allocator.GetAllocation(state.m_handle), state.m_length);
            if (Replaces(m_fn.GetFunctionID(), order))
            {
                // Reuses the state's handle: Store resizes the old block to the new length, so the
                // group never holds more than one block.
                Store(in_allocator, state, bytes, length);
            }
        }

    private:
        const ETExtremeCharHashAggrFn& m_fn;
    };
}

    // Takes over the collator; a null one is allowed and makes Compare order by bytes.
    ETExtremeCharHashAggrFn::ETExtremeCharHashAggrFn(Support::SqlTypeMetadata* in_metadata, quarn_int32 in_functionId,
                                                     Support::AutoPtr<DSI::ICollator> in_collator) :
        ETHashAggregateFn(in_metadata, in_functionId, 0, true), m_collator(std::move(in_collator))
    {
    }

    ETExtremeCharHashAggrFn::~ETExtremeCharHashAggrFn() = default;

    ETAggrFnStateManager* ETExtremeCharHashAggrFn::CreateStateManager() const
    {
        return new ExtremeCharAggrFnStateManager(m_metadata, *this);
    }

    ETAggrFnStateUpdater* ETExtremeCharHashAggrFn::CreateStateUpdater(Support::SharedPtr<ETValueExpr> in_operand) const
    {
        return new ExtremeCharAggrFnStateUpdater(std::move(in_operand), m_metadata, *this);
    }

    // Negative, 0 or positive as left sorts before, with or after right. Callers should test the
    // sign only, since a collator's result is passed on as it comes.
    quarn_int32 ETExtremeCharHashAggrFn::Compare(const void* in_left, quarn_uint32 in_leftLength, const void* in_right,
                                                 quarn_uint32 in_rightLength) const
    {
        static const quarn_uint8 s_empty = 0;
        // A side of length 0 may have a null pointer, so the collator is given the address of a
        // static byte instead.
        const void* left = (0 == in_leftLength) ? &s_empty : in_left;
        const void* right = (0 == in_rightLength) ? &s_empty : in_right;
        if (!m_collator.IsNull())
        {
            return m_collator->Compare(left, in_leftLength, right, in_rightLength);
        }
        const quarn_uint32 shorter = std::min(in_leftLength, in_rightLength);
        // Only the common length is compared, byte by byte and unsigned. "ab" against "abc"
        // compares 2 bytes, finds them equal and falls through to the lengths, where 2 < 3 gives
        // -1: a prefix sorts before the longer value.
        const int order = (0 == shorter) ? 0 : std::memcmp(left, right, shorter);
        if (0 != order)
        {
            return (order < 0) ? -1 : 1;
        }
        if (in_leftLength == in_rightLength)
        {
            return 0;
        }
        return (in_leftLength < in_rightLength) ? -1 : 1;
    }
}
}
