// AENode: the root class of every node of the algebraic expression tree: the
// parent link, the kind, children by index, visitor dispatch, deep copy,
// validation, structural equality and the checked downcasts to the families.
#pragma once

#include <vector>

#include "SQLEngine/AETree/AENodeDeclarations.h"
#include "SQLEngine/AETree/AENodeType.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

/// Declares the const and the mutable form of a checked downcast to AE<Name>.
#define AE_DECLARE_DOWNCAST(Name)                                     \
    virtual const AE##Name* GetAs##Name() const;                      \
    virtual AE##Name* GetAs##Name()

/// Defines both forms of a downcast that fails: the class is not an AE<Name>.
#define AE_DEFINE_FAILING_DOWNCAST(Class, Name)                       \
    const AE##Name* Class::GetAs##Name() const                        \
    {                                                                 \
        QR_THROW_INVALID_OPERATION("GetAs" #Name);                    \
    }                                                                 \
    AE##Name* Class::GetAs##Name()                                    \
    {                                                                 \
        QR_THROW_INVALID_OPERATION("GetAs" #Name);                    \
    }

/// Overrides both forms of a downcast in the class that is an AE<Name>.
#define AE_OVERRIDE_DOWNCAST(Name)                                    \
    const AE##Name* GetAs##Name() const override { return this; }     \
    AE##Name* GetAs##Name() override { return this; }

namespace Quarn
{
namespace SQLEngine
{
    using Support::quarn_wstring;

    /// The ways IsEquivalent may pair the children of two equal nodes: each
    /// child with the one at its own index, or the two operands of a binary
    /// node crossed (for an operator that commutes). A set is a bit mask.
    enum AEChildPairing : quarn_uint32
    {
        AE_PAIR_IN_ORDER = 1,
        AE_PAIR_SWAPPED = 2
    };

    class AENode
    {
    public:
        AENode() = default;

        /// A copy never takes over its source's parent.
        AENode(const AENode&) : m_parent(nullptr) {}
        AENode& operator=(const AENode&) = delete;

        virtual ~AENode() = default;

        /// Calls the one visit operation of the visitor that matches the class.
        virtual void AcceptVisitor(AENodeVisitor& in_visitor) = 0;

        /// A deep copy of the node and its subtree, without a parent.
        virtual AENode* Clone() const = 0;

        virtual AENodeType GetNodeType() const = 0;
        virtual quarn_wstring GetLogString() const = 0;
        virtual quarn_uint32 GetChildCount() const = 0;
        virtual const AENode* GetChild(quarn_uint32 in_index) const = 0;
        virtual AENode* GetChild(quarn_uint32 in_index) = 0;

        /// Validates the children in index order, each subtree before the
        /// next. The walk keeps its own list of the nodes still to validate,
        /// so an override that ends with AENode::Validate() costs no stack
        /// per level and a tree of any depth validates on a small stack.
        virtual void Validate();

        /// Deep structural equality: IsEqual on every pair of nodes, with
        /// their children paired as GetChildPairings allows (a pairing is
        /// tried in full before the next). The walk keeps its own stack, so
        /// trees of any depth compare on a small thread stack.
        bool IsEquivalent(const AENode* in_another) const;

        /// A hash of the tree that IsEquivalent keeps: equivalent trees have
        /// the same one (the operands of a binary node count in either
        /// order), so a search of many trees compares in full only those of
        /// the sought one's hash. It walks with its own stack, as
        /// IsEquivalent does; a tree that changes may change its hash.
        quarn_uint64 GetEquivalenceHash() const;

        /// The pairings IsEquivalent may try between this node's children
        /// and those of in_another, which IsEqual has accepted: in order,
        /// here; a commutative operator adds its operands crossed.
        virtual quarn_uint32 GetChildPairings(const AENode* in_another) const;

        virtual bool IsBooleanExpr() const { return false; }
        virtual bool IsQueryOperation() const { return false; }
        virtual bool IsRelationalExpr() const { return false; }
        virtual bool IsStatement() const { return false; }
        virtual bool IsValueExpr() const { return false; }

        AE_DECLARE_DOWNCAST(BooleanExpr);
        AE_DECLARE_DOWNCAST(QueryOperation);
        AE_DECLARE_DOWNCAST(RelationalExpr);
        AE_DECLARE_DOWNCAST(SetClause);
        AE_DECLARE_DOWNCAST(SetClauseList);
        AE_DECLARE_DOWNCAST(Statement);
        AE_DECLARE_DOWNCAST(UnpivotGroupDefinition);
        AE_DECLARE_DOWNCAST(ValueExpr);
        AE_DECLARE_DOWNCAST(ValueList);
        AE_DECLARE_DOWNCAST(WithClause);

        /// Appends the nodes this one refers to (its children by default).
        virtual void CollectChildPointers(std::vector<AENode*>& io_pointers);

        /// Recomputes metadata derived from the operands; nothing by default.
        virtual void UpdateMetadata(DSIExtDataEngineContext* in_context);

        virtual bool TryUpdateMetadata(DSIExtDataEngineContext* in_context);

        /// Shallow equality: the same kind (classes with attributes compare them too).
        virtual bool IsEqual(const AENode* in_another) const;

        AENode* GetParent() const { return m_parent; }
        void SetParent(AENode* in_parent) { m_parent = in_parent; }

        /// The topmost ancestor, or this node when it has no parent.
        AENode* GetRoot();

        AENodeIterator GetChildIterator();

    private:
        AENode* m_parent = nullptr;
    };
}
}
