// The bases of every execution-tree node: ETNode, ETExpr (opened and closed
// nodes), ETValueExpr (shared value nodes), ETBooleanExpr (conditions) and
// ETStatement (the root of a tree), with the child iterator ETNodeIterator.
// Relational nodes derive from ETRelationalExpr (ETRelationalExpr.h).
#pragma once

#include "SQLEngine/ETree/ETBoolean.h"
#include "SQLEngine/ETree/ETNodeType.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    using Support::quarn_wstring;

    class ETNode;
    class ETNodeVisitor;
    class ETConvertBase;
    class ETParameter;
    class ETColumnRef;
    class ETNativeValueExpr;
    class ETHashAggrFnWrapper;
    class ETModifiedRowsStatement;
    class ETProcedureCall;
    class ETQuery;
    class ETTable;
    class ETRowCountStatement;

    /// Walks the direct children of one node, in order.
    class ETNodeIterator
    {
    public:
        /// A null node throws the invalid-argument error.
        explicit ETNodeIterator(ETNode* in_node);

        /// Asks the node's child count anew each time.
        bool HasMore() const;

        /// The next child; past the last one throws "GetNext".
        ETNode* GetNext();

    private:
        quarn_uint32 m_index;
        ETNode* m_node;
    };

    class ETNode
    {
    public:
        virtual ~ETNode() = default;

        /// Calls the one Visit operation of the node's class with the node.
        virtual void AcceptVisitor(ETNodeVisitor* in_visitor) = 0;
        virtual ETNodeType GetNodeType() const = 0;
        virtual quarn_size_t GetChildCount() const = 0;
        virtual ETNode* GetChild(quarn_size_t in_index) const = 0;

        /// The class name, for some classes followed by ": " and details.
        virtual quarn_wstring GetLogString() const = 0;

        virtual bool IsRelationalExpr() const { return false; }
        virtual bool IsValueExpr() const { return false; }

        /// An iterator over this node's children, from the first.
        ETNodeIterator GetChildIterator() { return ETNodeIterator(this); }

    protected:
        ETNode() = default;
        ETNode(const ETNode&) = delete;
        ETNode& operator=(const ETNode&) = delete;
    };

    class ETExpr : public ETNode
    {
    public:
        virtual void Close() = 0;
        virtual bool IsOpen() const = 0;
        virtual void Reset() = 0;

        /// Whether the node delivers the same answer on every row of every
        /// execution (literals, and nodes over constant operands only).
        virtual bool IsConstant() const { return false; }
    };

    /// An ETExpr base with a plain (one thread at a time) reference count.
    template <typename Base>
    class UnsafeSharedObjectT : public Base
    {
    public:
        UnsafeSharedObjectT() : m_refCount(0) {}

        void Retain() const
        {
            ++m_refCount;
            QUARN_ASSERT(m_refCount);
        }

        /// Deletes the node when the last reference goes.
        void Release() const
        {
            QUARN_ASSERT(m_refCount);
            if (0 == --m_refCount)
            {
                delete this;
            }
        }

        quarn_uint32 GetRefCount() const { return m_refCount; }

    protected:
        ~UnsafeSharedObjectT() override { QUARN_ASSERT(!m_refCount); }

    private:
        mutable quarn_uint32 m_refCount;
    };

    /// A value node, shared through SharedPtr.
    class ETValueExpr : public UnsafeSharedObjectT<ETExpr>
    {
    public:
        bool IsValueExpr() const override { return true; }
        void Reset() override {}
        virtual void Open() = 0;

        /// A column reference asks its relational source to mark its column.
        virtual bool MarkCell() { return false; }

        /// Fills the request; true when more of the value remains after this piece.
        virtual bool RetrieveData(class ETDataRequest& io_request) = 0;

        /// Aggregate functions fold the current row in.
        virtual void Update() {}

        // The downcasts: each throws the invalid-operation error naming itself
        // unless the node is of that class.
        virtual ETConvertBase* GetAsETConvertBase();
        virtual const ETParameter* GetAsParameter() const;
        virtual ETParameter* GetAsParameter();
        virtual const ETColumnRef* GetAsColumnRef() const;
        virtual ETColumnRef* GetAsColumnRef();
        virtual const ETNativeValueExpr* GetAsNativeValueExpr() const;
        virtual ETNativeValueExpr* GetAsNativeValueExpr();
        virtual const ETHashAggrFnWrapper* GetAsHashAggrFnWrapper() const;
        virtual ETHashAggrFnWrapper* GetAsHashAggrFnWrapper();
    };

    /// A condition, held by an owning pointer.
    class ETBooleanExpr : public ETExpr
    {
    public:
        ETBooleanExpr() : m_selectivity(1.0f) {}

        void Reset() override {}
        virtual void Open() = 0;

        /// The three-valued answer, for every place that tells FALSE from
        /// UNKNOWN (NOT, a condition used as a value).
        virtual ETBoolean Evaluate() = 0;

        /// Whether the answer is TRUE, for the places that only ask that: a
        /// filter, a join condition, a WHEN. FALSE and UNKNOWN both answer
        /// false there, so AND stops at the first operand that is not TRUE
        /// (an UNKNOWN left side no longer runs a costly right side, such as
        /// a correlated EXISTS).
        virtual bool IsTrue() { return ET_TRUE == Evaluate(); }

    protected:
        /// Used by the predicate nodes.
        float m_selectivity;
    };

    /// The statement at the root of an execution tree.
    class ETStatement : public ETNode
    {
    public:
        ETStatement() : m_statementState(0) {}

        quarn_size_t GetChildCount() const override { return 1; }

        // Each concrete statement returns itself from the one of its family;
        // the others throw the invalid-operation error naming themselves.
        virtual ETModifiedRowsStatement* GetAsModifiedRowsStatement();
        virtual ETProcedureCall* GetAsProcedureCall();
        virtual ETQuery* GetAsQuery();
        virtual ETRowCountStatement* GetAsRowCountStatement();

        /// The table the statement writes to, or null.
        virtual const ETTable* GetWriteTarget() const { return nullptr; }

    protected:
        /// Used by the statement families.
        quarn_int32 m_statementState;
    };
}
}
