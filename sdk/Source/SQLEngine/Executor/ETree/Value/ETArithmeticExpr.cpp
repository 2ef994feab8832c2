// The arithmetic nodes: construction, the lifecycle passed to the operands
// and the walk that evaluates and releases a tree of arithmetic nodes with an
// explicit stack instead of one native frame per level.
#include "SQLEngine/ETree/Value/ETArithmeticExpr.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
    // Evaluates, opens, closes, resets and releases nested arithmetic expressions with explicit
    // stacks, so that deep nesting does not use up the native one. Each node's constructor
    // registers its operands and their requests here, and EvaluateTree then computes every inner
    // node into its parent's operand request, where the parent's functor reads it. Lifecycle calls
    // and state queries reach only the non-arithmetic leaves, because the open and constant states
    // of an arithmetic node are derived from them. The pointers kept here do not own anything: the
    // node's shared operand members keep the operands alive until ReleaseTree takes them apart.
    void ETArithmeticNode::SetOperands(quarn_uint32 in_count, ETValueExpr* in_left, ETDataRequest* in_leftData,
                                       ETValueExpr* in_right, ETDataRequest* in_rightData)
    {
        m_operandCount = in_count;
        m_operandExprs[0] = in_left;
        m_operandExprs[1] = in_right;
        m_operandData[0] = in_leftData;
        m_operandData[1] = in_rightData;
        // Decided once: only these operands are walked instead of called.
        m_arithmeticOperands[0] = dynamic_cast<ETArithmeticNode*>(in_left);
        m_arithmeticOperands[1] = (nullptr == in_right) ? nullptr : dynamic_cast<ETArithmeticNode*>(in_right);
    }

    bool ETArithmeticNode::EvaluateTree(ETDataRequest& io_dataRequest)
    {
        // Post-order: each node's operands are filled left to right (an
        // arithmetic operand by computing it into the request), then the node
        // computes into its parent's request. Frames left behind by an error
        // of an earlier row are dropped here.
        m_walk.clear();
        ResetOperandData();
        // For (a + b) * c the frame of * is pushed first, then that of +. Once a and b are
        // fetched, + computes into the left request of *, c is fetched into the right one, and *
        // computes into io_dataRequest.
        m_walk.push_back(Frame{this, &io_dataRequest, 0});
        bool result = false;
        while (!m_walk.empty())
        {
            // This reference points into m_walk and must not be used after a push or a pop. That
            // is why m_next is advanced before the operand's frame is pushed and the output
            // pointer is copied before the frame is popped.
            Frame& top = m_walk.back();
            ETArithmeticNode* node = top.m_node;
            if (top.m_next < node->m_operandCount)
            {
                const quarn_uint32 index = top.m_next++;
                ETDataRequest& data = *node->m_operandData[index];
                ETArithmeticNode* operand = node->m_arithmeticOperands[index];
                if (nullptr == operand)
                {
                    node->m_operandExprs[index]->RetrieveData(data);
                }
                else
                {
                    // The operand's own requests are reset before its frame is pushed, so none of
                    // them is filled for this row before its reset.
                    operand->ResetOperandData();
                    m_walk.push_back(Frame{operand, &data, 0});
                }
            }
            else
            {
                ETDataRequest* output = top.m_output;
                m_walk.pop_back();
                // Every node overwrites the result. The root computes last, so its answer is the
                // one returned.
                result = node->Compute(*output);
            }
        }
        return result;
    }

    // Visits the non-arithmetic operands from left to right and stops at the first one for which
    // in_visit answers false. True means that every leaf was visited. The stack is local rather
    // than m_walk, which lets the method be const and leaves the frames of an evaluation alone.
    template <typename Visit>
    bool ETArithmeticNode::ForEachLeaf(Visit in_visit) const
    {
        std::vector<std::pair<const ETArithmeticNode*, quarn_uint32>> pending;
        pending.emplace_back(this, 0);
        while (!pending.empty())
        {
            auto& top = pending.back();
            const ETArithmeticNode* node = top.first;
            if (top.second >= node->m_operandCount)
            {
                pending.pop_back();
                continue;
            }
            // The index is advanced before emplace_back, which may reallocate the vector and leave
            // top dangling.
            const quarn_uint32 index = top.second++;
            if (nullptr != node->m_arithmeticOperands[index])
            {
                pending.emplace_back(node->m_arithmeticOperands[index], 0);
            }
            else if (!in_visit(node->m_operandExprs[index]))
            {
                return false;
            }
        }
        return true;
    }

    void ETArithmeticNode::OpenTree()
    {
        ForEachLeaf([](ETValueExpr* in_leaf) {
            in_leaf->Open();
            return true;
        });
    }

    void ETArithmeticNode::CloseTree()
    {
        ForEachLeaf([](ETValueExpr* in_leaf) {
            in_leaf->Close();
            return true;
        });
    }

    void ETArithmeticNode::ResetTree()
    {
        ForEachLeaf([](ETValueExpr* in_leaf) {
            in_leaf->Reset();
            return true;
        });
    }

    bool ETArithmeticNode::IsTreeOpen() const
    {
        // The first closed leaf ends the walk with false, so the tree counts as open only when all
        // its leaves are.
        return ForEachLeaf([](ETValueExpr* in_leaf) { return in_leaf->IsOpen(); });
    }

    bool ETArithmeticNode::IsTreeConstant() const
    {
        // A tree is constant when all its leaves are: 1 + 2 * 3 qualifies, while 1 + 2 * x does
        // not if x is not constant.
        return ForEachLeaf([](ETValueExpr* in_leaf) { return in_leaf->IsConstant(); });
    }

    void ETArithmeticNode::ReleaseTree()
    {
        // Without a nested arithmetic node there is no chain of destructors to flatten, and the
        // members release the operands themselves.
        if (!HasArithmeticOperand())
        {
            return;
        }
        // An operand held only here would be destroyed by its holder, and its
        // own operands by its destructor, one frame per level: take its
        // arithmetic operands out first, so that each destruction is flat.
        std::vector<Support::SharedPtr<ETValueExpr>> pending;
        DetachArithmeticOperands(pending);
        while (!pending.empty())
        {
            // Moved into a local because the detaching below may grow the vector. The local is
            // destroyed at the end of each pass, by which time the operand's own arithmetic
            // operands are already in pending.
            Support::SharedPtr<ETValueExpr> operand = std::move(pending.back());
            pending.pop_back();
            // A count of 1 means that this local is the last holder and the operand dies with it.
            // With a higher count another holder still uses the operand, so it keeps its children
            // and only this reference is dropped.
            if (1 == operand->GetRefCount())
            {
                // Only arithmetic operands are ever put in pending, so the cast is expected to
                // succeed.
                ETArithmeticNode* node = dynamic_cast<ETArithmeticNode*>(operand.Get());
                QUARN_ASSERT(node);
                node->DetachArithmeticOperands(pending);
            }
        }
    }

    // The two-operand node.

    ETBinaryArithmeticExpr::ETBinaryArithmeticExpr(QRArithmeticFnId in_exprType,
                                                   const Support::SqlTypeMetadata* in_lMetadata,
                                                   Support::SharedPtr<ETValueExpr> in_leftOperand,
                                                   const Support::SqlTypeMetadata* in_rMetadata,
                                                   Support::SharedPtr<ETValueExpr> in_rightOperand,
                                                   Support::AutoPtr<ETCustomArithmeticFunctor> in_functor) :
        ETValueBinaryValueExpr(std::move(in_leftOperand), std::move(in_rightOperand)),
        m_leftData(const_cast<Support::SqlTypeMetadata*>(in_lMetadata), true),
        m_rightData(const_cast<Support::SqlTypeMetadata*>(in_rMetadata), true), m_functor(std::move(in_functor)),
        m_exprType(in_exprType)
    {
        m_leftData.SetOffset(0);
        m_leftData.SetMaxSize(-1);
        m_rightData.SetOffset(0);
        m_rightData.SetMaxSize(-1);
        // A null functor is tolerated during construction, but Compute asserts that there is one.
        if (!m_functor.IsNull())
        {
            // The functor gets the addresses of this node's own members, so the node must stay
            // where it is for as long as the functor is used.
            m_functor->SetLeftData(&m_leftData);
            m_functor->SetRightData(&m_rightData);
        }
        // The operands are taken from the base class's members because the parameters have already
        // been moved from. The requests are the ones given to the functor, so whatever the walk
        // fills is what the functor reads.
        SetOperands(2, m_leftOperand.Get(), &m_leftData, m_rightOperand.Get(), &m_rightData);
    }

    // ReleaseTree has to be called from this destructor, while the operand members and this
    // class's DetachArithmeticOperands still exist. In a base class destructor both would already
    // be gone.
    ETBinaryArithmeticExpr::~ETBinaryArithmeticExpr() { ReleaseTree(); }

    void ETBinaryArithmeticExpr::DetachArithmeticOperands(std::vector<Support::SharedPtr<ETValueExpr>>& io_pending)
    {
        // Taken once: a node already emptied gives nothing more.
        if ((nullptr != GetArithmeticOperand(0)) && !m_leftOperand.IsNull())
        {
            // The move empties the member, but the plain pointers set by SetOperands stay as they
            // were. A node that has been detached can therefore only be destroyed, not evaluated.
            io_pending.push_back(std::move(m_leftOperand));
        }
        if ((nullptr != GetArithmeticOperand(1)) && !m_rightOperand.IsNull())
        {
            io_pending.push_back(std::move(m_rightOperand));
        }
    }

    void ETBinaryArithmeticExpr::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitBinaryArithmeticExpr(this);
    }

    ETNodeType ETBinaryArithmeticExpr::GetNodeType() const
    {
        // Only the four two-operand operators map to a node type. Any other function id throws.
        switch (m_exprType)
        {
            case QR_ARITH_ADDITION:
                return ET_NT_ADD;
            case QR_ARITH_SUBTRACTION:
                return ET_NT_SUBTRACT;
            case QR_ARITH_MULTIPLICATION:
                return ET_NT_MULTIPLY;
            case QR_ARITH_DIVISION:
                return ET_NT_DIVIDE;
            default:
                QR_THROW_INVALID_ARGUMENT();
        }
    }

    quarn_wstring ETBinaryArithmeticExpr::GetLogString() const
    {
        switch (m_exprType)
        {
            case QR_ARITH_ADDITION:
                return quarn_wstring(u"ETBinaryArithmeticExpr +");
            case QR_ARITH_SUBTRACTION:
                return quarn_wstring(u"ETBinaryArithmeticExpr -");
            case QR_ARITH_MULTIPLICATION:
                return quarn_wstring(u"ETBinaryArithmeticExpr *");
            case QR_ARITH_DIVISION:
                return quarn_wstring(u"ETBinaryArithmeticExpr \\");
            default:
                QR_THROW_INVALID_ARGUMENT();
        }
    }

    void ETBinaryArithmeticExpr::Open()
    {
        // The walk is needed only when an operand is itself arithmetic. A node with two leaves
        // calls them directly and avoids the stack that ForEachLeaf allocates.
        if (HasArithmeticOperand())
        {
            OpenTree();
            return;
        }
        m_leftOperand->Open();
        m_rightOperand->Open();
    }

    void ETBinaryArithmeticExpr::Close()
    {
        if (HasArithmeticOperand())
        {
            CloseTree();
            return;
        }
        m_leftOperand->Close();
        m_rightOperand->Close();
    }

    void ETBinaryArithmeticExpr::Reset()
    {
        if (HasArithmeticOperand())
        {
            ResetTree();
            return;
        }
        m_leftOperand->Reset();
        m_rightOperand->Reset();
    }

    bool ETBinaryArithmeticExpr::IsOpen() const
    {
        if (HasArithmeticOperand())
        {
            return IsTreeOpen();
        }
        // The right operand is not asked when the left one is closed.
        return m_leftOperand->IsOpen() && m_rightOperand->IsOpen();
    }

    bool ETBinaryArithmeticExpr::IsConstant() const
    {
        if (HasArithmeticOperand())
        {
            return IsTreeConstant();
        }
        return m_leftOperand->IsConstant() && m_rightOperand->IsConstant();
    }

    bool ETBinaryArithmeticExpr::RetrieveData(ETDataRequest& io_dataRequest)
    {
        // Compute is passed as a callable here and called directly by EvaluateTree, so a row takes
        // the same final step on both paths.
        return RetrieveRow(io_dataRequest, [this](ETDataRequest& io_out) { return Compute(io_out); });
    }

    bool ETBinaryArithmeticExpr::Compute(ETDataRequest& io_dataRequest)
    {
        QUARN_ASSERT(!m_functor.IsNull());
        // Both operand requests must already be filled. NULL operands are left to the functor:
        // ETSubtractFunctorT, for example, makes the output NULL and returns false when either
        // side is NULL.
        return (*m_functor)(io_dataRequest);
    }

    // The one-operand node.

    ETUnaryArithmeticExpr::ETUnaryArithmeticExpr(const Support::SqlTypeMetadata* in_metadata,
                                                 Support::SharedPtr<ETValueExpr> in_operand,
                                                 Support::AutoPtr<ETCustomArithmeticFunctor> in_functor) :
        ETValueUnaryValueExpr(std::move(in_operand)),
        m_operandData(const_cast<Support::SqlTypeMetadata*>(in_metadata), true), m_functor(std::move(in_functor))
    {
        m_operandData.SetOffset(0);
        m_operandData.SetMaxSize(-1);
        if (!m_functor.IsNull())
        {
            // A single operand is always handed over as the left one, and the functor's right side
            // is not set.
            m_functor->SetLeftData(&m_operandData);
        }
        // With a count of 1 the walks stop after index 0, so the null second entries are never
        // followed.
        SetOperands(1, m_operand.Get(), &m_operandData, nullptr, nullptr);
    }

    ETUnaryArithmeticExpr::~ETUnaryArithmeticExpr() { ReleaseTree(); }

    void ETUnaryArithmeticExpr::DetachArithmeticOperands(std::vector<Support::SharedPtr<ETValueExpr>>& io_pending)
    {
        if ((nullptr != GetArithmeticOperand(0)) && !m_operand.IsNull())
        {
            io_pending.push_back(std::move(m_operand));
        }
    }

    void ETUnaryArithmeticExpr::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitUnaryArithmeticExpr(this);
    }

    quarn_wstring ETUnaryArithmeticExpr::GetLogString() const
    {
        return quarn_wstring(u"ETUnaryArithmeticExpr - (unary)");
    }

    void ETUnaryArithmeticExpr::Open()
    {
        if (HasArithmeticOperand())
        {
            OpenTree();
            return;
        }
        m_operand->Open();
    }

    void ETUnaryArithmeticExpr::Close()
    {
        if (HasArithmeticOperand())
        {
            CloseTree();
            return;
        }
        m_operand->Close();
    }

    void ETUnaryArithmeticExpr::Reset()
    {
        if (HasArithmeticOperand())
        {
            ResetTree();
            return;
        }
        m_operand->Reset();
    }

    bool ETUnaryArithmeticExpr::IsOpen() const
    {
        // For -(a + b) the walk asks a and b, while for -a the operand is asked directly.
        return HasArithmeticOperand() ? IsTreeOpen() : m_operand->IsOpen();
    }

    bool ETUnaryArithmeticExpr::IsConstant() const
    {
        return HasArithmeticOperand() ? IsTreeConstant() : m_operand->IsConstant();
    }

    bool ETUnaryArithmeticExpr::RetrieveData(ETDataRequest& io_dataRequest)
    {
        return RetrieveRow(io_dataRequest, [this](ETDataRequest& io_out) { return Compute(io_out); });
    }

    bool ETUnaryArithmeticExpr::Compute(ETDataRequest& io_dataRequest)
    {
        // Unlike in the two-operand node, NULL is settled here before the functor runs, so a unary
        // functor is never called for a NULL operand.
        if (m_operandData.GetSqlData()->IsNull())
        {
            io_dataRequest.GetSqlData()->SetNull(true);
            return false;
        }
        QUARN_ASSERT(!m_functor.IsNull());
        return (*m_functor)(io_dataRequest);
    }
}
}
