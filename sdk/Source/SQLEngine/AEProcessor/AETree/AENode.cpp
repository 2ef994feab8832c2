// AENode: the defaults shared by every node of the algebraic tree.
#include "SQLEngine/AETree/AENode.h"

#include <algorithm>
#include <vector>

#include "SQLEngine/AETree/AENodeIterator.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// The validation walk running on this thread: the nodes it has still to
    /// validate (the next one last), and the node whose Validate it has
    /// called, which hands its children to the walk instead of walking them.
    struct ValidationWalk
    {
        std::vector<AENode*> m_pending;
        AENode* m_calling = nullptr;
    };

    thread_local ValidationWalk* t_validationWalk = nullptr;

    /// Puts the children on the list so that they come off it in index order.
    void AddChildren(AENode* in_node, std::vector<AENode*>& io_pending)
    {
        for (quarn_uint32 i = in_node->GetChildCount(); i > 0; --i)
        {
            AENode* child = in_node->GetChild(i - 1);
            if (nullptr != child)
            {
                io_pending.push_back(child);
            }
        }
    }

    /// Makes the walk the thread's current one, and the enclosing one
    /// current again however it ends.
    class ValidationWalkScope
    {
    public:
        explicit ValidationWalkScope(ValidationWalk* in_walk) : m_outer(t_validationWalk)
        {
            t_validationWalk = in_walk;
        }
        ~ValidationWalkScope() { t_validationWalk = m_outer; }
        ValidationWalkScope(const ValidationWalkScope&) = delete;
        ValidationWalkScope& operator=(const ValidationWalkScope&) = delete;

    private:
        ValidationWalk* m_outer;
    };

    /// Two nodes compared by IsEquivalent: the pairings of their children
    /// still to try (the current one is the lowest bit) and the next child.
    struct EquivalenceFrame
    {
        const AENode* m_mine;
        const AENode* m_theirs;
        quarn_uint32 m_pairings;
        quarn_uint32 m_child;
    };

    quarn_uint64 MixHash(quarn_uint64 in_hash, quarn_uint64 in_value)
    {
        quarn_uint64 x = in_hash ^ (in_value + 0x9e3779b97f4a7c15ULL + (in_hash << 6) + (in_hash >> 2));
        x ^= x >> 31;
        x *= 0xbf58476d1ce4e5b9ULL;
        x ^= x >> 29;
        return x;
    }

    /// What IsEqual compares of the node alone, as a hash: its type, and a
    /// literal's kind and text or a column's binding; the other kinds' own
    /// details are left to the full comparison.
    quarn_uint64 OwnEquivalenceHash(const AENode* in_node)
    {
        const AENodeType type = in_node->GetNodeType();
        quarn_uint64 hash = MixHash(0, static_cast<quarn_uint64>(type));
        if (AE_NT_VX_LITERAL == type)
        {
            const AELiteral* literal = in_node->GetAsValueExpr()->GetAsLiteral();
            const PSLiteralType kind = literal->GetLiteralType();
            hash = MixHash(hash, static_cast<quarn_uint64>(kind));
            const quarn_wstring& value = literal->GetLiteralValue();
            // Numbers, binary and GUID texts are equal whatever the case of
            // their letters: only their ASCII digits, which no case folding
            // makes or changes, go into the hash.
            const bool anyCase = (PS_LITERAL_APPROX_NUM == kind) || (PS_LITERAL_DECNUM == kind) ||
                                 (PS_LITERAL_HEX == kind) || (PS_LITERAL_GUID == kind);
            const char16_t* text = value.GetConstBuffer();
            for (quarn_int32 i = 0; (nullptr != text) && (i < value.GetLength()); ++i)
            {
                if (!anyCase || ((u'0' <= text[i]) && (text[i] <= u'9')))
                {
                    hash = MixHash(hash, text[i]);
                }
            }
            return hash;
        }
        if (AE_NT_VX_COLUMN == type)
        {
            const AEColumn* column = in_node->GetAsValueExpr()->GetAsColumn();
            hash = MixHash(hash, reinterpret_cast<quarn_uint64>(column->GetNamedRelationalExpr()));
            hash = MixHash(hash, reinterpret_cast<quarn_uint64>(column->GetMaterializedRelationalExpr()));
            return MixHash(hash, column->GetColumnNum());
        }
        return hash;
    }

    /// A node whose children's hashes are still being gathered.
    struct HashFrame
    {
        const AENode* m_node;
        quarn_uint32 m_child;
        quarn_uint64 m_hash;
        quarn_uint64 m_firstChild;
    };

    HashFrame OpenHashFrame(const AENode* in_node)
    {
        return HashFrame{in_node, 0, MixHash(OwnEquivalenceHash(in_node), in_node->GetChildCount()), 0};
    }

    quarn_uint32 CurrentPairing(quarn_uint32 in_pairings) { return in_pairings & (~in_pairings + 1); }

    /// Compares the two nodes themselves; when they are equal, puts their
    /// frame on the stack for their children.
    bool OpenEquivalenceFrame(const AENode* in_mine, const AENode* in_theirs, std::vector<EquivalenceFrame>& io_stack)
    {
        if (!in_mine->IsEqual(in_theirs))
        {
            return false;
        }
        const quarn_uint32 count = in_mine->GetChildCount();
        if (in_theirs->GetChildCount() != count)
        {
            return false;
        }
        quarn_uint32 pairings = in_mine->GetChildPairings(in_theirs);
        if (2 != count)
        {
            // Only the two operands of a binary node can be crossed.
            pairings &= AE_PAIR_IN_ORDER;
        }
        if (0 == pairings)
        {
            return false;
        }
        io_stack.push_back(EquivalenceFrame{in_mine, in_theirs, pairings, 0});
        return true;
    }
}

    void AENode::Validate()
    {
        if ((nullptr != t_validationWalk) && (this == t_validationWalk->m_calling))
        {
            // The walk called this node's override, which has made its own
            // checks: the walk validates the children next.
            t_validationWalk->m_calling = nullptr;
            AddChildren(this, t_validationWalk->m_pending);
            return;
        }
        // A walk of its own: this node is the root, or an override validates
        // an operand before it checks what depends on it, so the operand's
        // subtree is done when the call returns.
        ValidationWalk walk;
        ValidationWalkScope scope(&walk);
        AddChildren(this, walk.m_pending);
        while (!walk.m_pending.empty())
        {
            AENode* node = walk.m_pending.back();
            walk.m_pending.pop_back();
            walk.m_calling = node;
            node->Validate();
            walk.m_calling = nullptr;
        }
    }

    bool AENode::IsEquivalent(const AENode* in_another) const
    {
        if (nullptr == in_another)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        std::vector<EquivalenceFrame> stack;
        // Whether the last pair compared matched: a frame just opened, a
        // frame whose children all matched, an empty place matched by one.
        bool matched = OpenEquivalenceFrame(this, in_another, stack);
        while (!stack.empty())
        {
            EquivalenceFrame& top = stack.back();
            if (!matched)
            {
                // A child pair differs: the next pairing from the start, or
                // the two nodes differ.
                top.m_pairings &= top.m_pairings - 1;
                if (0 == top.m_pairings)
                {
                    stack.pop_back();
                    continue;
                }
                top.m_child = 0;
                matched = true;
            }
            if (top.m_child == top.m_mine->GetChildCount())
            {
                stack.pop_back();
                continue;
            }
            const quarn_uint32 index = top.m_child++;
            const quarn_uint32 theirIndex = (AE_PAIR_SWAPPED == CurrentPairing(top.m_pairings)) ? (1 - index) : index;
            const AENode* mine = top.m_mine->GetChild(index);
            const AENode* theirs = top.m_theirs->GetChild(theirIndex);
            // An operand taken out matches only another empty place.
            if ((nullptr == mine) || (nullptr == theirs))
            {
                matched = (mine == theirs);
                continue;
            }
            matched = OpenEquivalenceFrame(mine, theirs, stack);
        }
        return matched;
    }

    quarn_uint64 AENode::GetEquivalenceHash() const
    {
        // Taken out operands hash alike, as they match only each other.
        const quarn_uint64 emptyPlace = 0x5bd1e995ULL;
        std::vector<HashFrame> stack;
        stack.push_back(OpenHashFrame(this));
        quarn_uint64 finished = 0;
        bool hasFinished = false;
        for (;;)
        {
            HashFrame& top = stack.back();
            if (hasFinished)
            {
                hasFinished = false;
                if (2 != top.m_node->GetChildCount())
                {
                    top.m_hash = MixHash(top.m_hash, finished);
                }
                else if (1 == top.m_child)
                {
                    top.m_firstChild = finished;
                }
                else
                {
                    // The two operands may be paired crossed: their hashes
                    // go in an order of their own.
                    top.m_hash = MixHash(MixHash(top.m_hash, std::min(top.m_firstChild, finished)),
                                         std::max(top.m_firstChild, finished));
                }
            }
            if (top.m_child < top.m_node->GetChildCount())
            {
                const AENode* child = top.m_node->GetChild(top.m_child++);
                if (nullptr == child)
                {
                    finished = emptyPlace;
                    hasFinished = true;
                    continue;
                }
                stack.push_back(OpenHashFrame(child));
                continue;
            }
            finished = top.m_hash;
            stack.pop_back();
            if (stack.empty())
            {
                return finished;
            }
            hasFinished = true;
        }
    }

    quarn_uint32 AENode::GetChildPairings(const AENode*) const { return AE_PAIR_IN_ORDER; }

    AE_DEFINE_FAILING_DOWNCAST(AENode, BooleanExpr)
    AE_DEFINE_FAILING_DOWNCAST(AENode, QueryOperation)
    AE_DEFINE_FAILING_DOWNCAST(AENode, RelationalExpr)
    AE_DEFINE_FAILING_DOWNCAST(AENode, SetClause)
    AE_DEFINE_FAILING_DOWNCAST(AENode, SetClauseList)
    AE_DEFINE_FAILING_DOWNCAST(AENode, Statement)
    AE_DEFINE_FAILING_DOWNCAST(AENode, UnpivotGroupDefinition)
    AE_DEFINE_FAILING_DOWNCAST(AENode, ValueExpr)
    AE_DEFINE_FAILING_DOWNCAST(AENode, ValueList)
    AE_DEFINE_FAILING_DOWNCAST(AENode, WithClause)

    void AENode::CollectChildPointers(std::vector<AENode*>&) {}

    void AENode::UpdateMetadata(DSIExtDataEngineContext*) {}

    bool AENode::TryUpdateMetadata(DSIExtDataEngineContext* in_context)
    {
        UpdateMetadata(in_context);
        return true;
    }

    bool AENode::IsEqual(const AENode* in_another) const
    {
        QUARN_ASSERT(in_another);
        return in_another->GetNodeType() == GetNodeType();
    }

    AENode* AENode::GetRoot()
    {
        AENode* node = this;
        while (nullptr != node->m_parent)
        {
            node = node->m_parent;
        }
        return node;
    }

    AENodeIterator AENode::GetChildIterator()
    {
        return AENodeIterator(this);
    }
}
}
