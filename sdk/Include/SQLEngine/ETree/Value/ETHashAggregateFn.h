// The aggregate-function framework: a function node (ETHashAggregateFn) that
// says what one group's state looks like, a state manager that initialises,
// merges, resets and reads back state records owned by the driving operator,
// and a state updater that folds one input row's argument into a state.
// Variable-length parts of a state live behind handles of an
// IAggStateAllocator, so a state is a plain record that may be copied as bytes.
// COUNT and COUNT(*) (ETCountHashAggrFn) are defined here; the other
// functions are in ETHashAggrFunctions.h.
#pragma once

#include <memory>

#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/ETNode.h"
#include "Support/AutoPtr.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace Support
{
    class SqlTypeMetadata;
}
namespace SQLEngine
{
    /// The function id of COUNT(*); the other ids are those of QRAggrFnId.
    constexpr quarn_int32 ET_AGGR_FN_COUNT_STAR = 2;

    /// Storage of the variable-length parts of aggregate states, reached by
    /// handles; handle 0 is no storage.
    class IAggStateAllocator
    {
    public:
        virtual ~IAggStateAllocator() = default;

        /// A new block of the size (contents undefined).
        virtual quarn_uint64 Create(quarn_uint64 in_size) = 0;
        virtual void Free(quarn_uint64 in_handle) = 0;

        /// A block of the new size; the old contents are not kept.
        virtual void Resize(quarn_uint64 in_handle, quarn_uint64 in_size) = 0;
        virtual quarn_uint8* GetAllocation(quarn_uint64 in_handle) = 0;
        virtual quarn_uint32 GetAllocationSize(quarn_uint64 in_handle) = 0;
    };

    /// Stateless operations on the state records of one function.
    class ETAggrFnStateManager
    {
    public:
        explicit ETAggrFnStateManager(Support::SqlTypeMetadata* in_metadata) : m_metadata(in_metadata) {}
        virtual ~ETAggrFnStateManager() = default;

        /// Makes uninitialised memory an empty state that holds no storage.
        virtual void InitializeState(void* io_state) = 0;

        /// Gives back the variable-length storage the state refers to.
        virtual void ReleaseState(IAggStateAllocator& in_allocator, void* io_state) = 0;

        /// out := the state of the rows behind left and right; out is a third
        /// state, and the inputs are not used afterwards.
        virtual void MergeState(IAggStateAllocator& in_leftAllocator, void* in_left,
                                IAggStateAllocator& in_rightAllocator, void* in_right,
                                IAggStateAllocator& in_outAllocator, void* out_state) = 0;

        /// Returns an initialised state to empty.
        virtual void ResetState(IAggStateAllocator& in_allocator, void* io_state) = 0;

        /// Writes the result into the request's value (or marks it NULL); true
        /// when more of a character result remains.
        virtual bool RetrieveDataFromState(IAggStateAllocator& in_allocator, ETDataRequest& io_request,
                                           const void* in_state) = 0;

    protected:
        Support::SqlTypeMetadata* m_metadata;
    };

    /// Folds the argument of the current input row into a state.
    class ETAggrFnStateUpdater
    {
    public:
        /// Keeps a reference on the argument; with a type it makes the
        /// argument's request (whole values).
        ETAggrFnStateUpdater(Support::SharedPtr<ETValueExpr> in_operand, Support::SqlTypeMetadata* in_metadata);
        virtual ~ETAggrFnStateUpdater();

        virtual void Update(IAggStateAllocator& in_allocator, void* io_state) = 0;

        virtual ETValueExpr* GetOperand() const { return m_operand.Get(); }

        /// The argument's request; a caller may renew its buffer.
        ETDataRequest* GetRequest() const { return m_request.Get(); }

    protected:
        /// The first steps of every Update: clear the null flag, read the
        /// argument; false when it is NULL (aggregates skip NULLs).
        bool FetchArgument();

        Support::SharedPtr<ETValueExpr> m_operand;
        Support::SqlTypeMetadata* m_metadata;
        Support::AutoPtr<ETDataRequest> m_request;
    };

    /// The node of one aggregate function: the size and alignment of its
    /// state, and the makers of its state manager and updater.
    class ETHashAggregateFn : public ETNode
    {
    public:
        ETHashAggregateFn(Support::SqlTypeMetadata* in_metadata, quarn_int32 in_functionId,
                          quarn_int32 in_setQuantifier, bool in_hasVariableLengthState);

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_HASH_AGGR_FN; }
        quarn_size_t GetChildCount() const override { return 0; }

        /// Throws the invalid-operation error "GetChild".
        ETNode* GetChild(quarn_size_t in_index) const override;

        quarn_int32 GetSetQuantifier() const { return m_setQuantifier; }
        quarn_int32 GetFunctionID() const { return m_functionId; }
        bool HasVariableLengthState() const { return m_hasVariableLengthState; }
        Support::SqlTypeMetadata* GetArgumentMetadata() const { return m_metadata; }

        virtual quarn_uint32 GetStateSize() const = 0;
        virtual quarn_uint32 GetStateAlignment() const = 0;

        /// The caller owns what these make.
        virtual ETAggrFnStateManager* CreateStateManager() const = 0;
        virtual ETAggrFnStateUpdater* CreateStateUpdater(Support::SharedPtr<ETValueExpr> in_operand) const = 0;

    protected:
        Support::SqlTypeMetadata* m_metadata;
        quarn_int32 m_functionId;
        quarn_int32 m_setQuantifier;
        bool m_hasVariableLengthState;
    };

    /// COUNT(expr) (id 1: non-NULL arguments) and COUNT(*) (id 2: every row).
    /// The state is one unsigned 64-bit count; the result a BIGINT, never NULL.
    class ETCountHashAggrFn final : public ETHashAggregateFn
    {
    public:
        /// COUNT(*) takes no metadata.
        ETCountHashAggrFn(Support::SqlTypeMetadata* in_metadata, quarn_int32 in_functionId, quarn_int32 in_setQuantifier);

        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETCountHashAggrFn"); }
        quarn_uint32 GetStateSize() const override { return sizeof(quarn_uint64); }
        quarn_uint32 GetStateAlignment() const override { return alignof(quarn_uint64); }
        ETAggrFnStateManager* CreateStateManager() const override;

        /// COUNT(*) ignores the operand: its updater reads an embedded NULL node.
        ETAggrFnStateUpdater* CreateStateUpdater(Support::SharedPtr<ETValueExpr> in_operand) const override;
    };
}
}
