// The arithmetic nodes of the execution tree: ETBinaryArithmeticExpr (+, -, *,
// / and the joining of two strings) and ETUnaryArithmeticExpr (unary minus),
// each either around a data engine's polymorphic functor or, as the templates
// ETBinaryArithmeticExprT<F> and ETUnaryArithmeticExprT<F>, around a typed
// functor held by value and called directly.
//
// A node retrieves both operands into its own two data requests (the NULL
// test is the functor's) and lets the functor write the result into the
// caller's request. Operands that are themselves arithmetic nodes are not
// reached by recursion: a chain such as a + b + c + ... is evaluated, opened,
// closed and destroyed through an explicit walk, so its depth costs heap and
// not stack.
//
// Only the arithmetic sources include this header; the functors and their
// instances live in Executor/ETree/Value.
#pragma once

#include <utility>
#include <vector>

#include "SQLEngine/Core/QRUtils.h"
#include "SQLEngine/ETree/ETBinaryExprT.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/ETUnaryExprT.h"
#include "Support/AutoPtr.h"
#include "Support/ThreadSafeSharedObject.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Quarn
{
namespace SQLEngine
{
    /// An operator that a data engine supplies. It reads the operand requests
    /// of its node (NULL values included for two operands) and fills the
    /// caller's request; true when more of the value remains.
    class ETCustomArithmeticFunctor
    {
    public:
        virtual ~ETCustomArithmeticFunctor() = default;

        virtual bool operator()(ETDataRequest& io_dataRequest) = 0;

        void SetLeftData(ETDataRequest* in_leftData) { m_leftData = in_leftData; }
        void SetRightData(ETDataRequest* in_rightData) { m_rightData = in_rightData; }

    protected:
        /// The node's requests, not owned; the right one is unset for negation.
        ETDataRequest* m_leftData = nullptr;
        ETDataRequest* m_rightData = nullptr;
    };

    /// What the walk over a tree of arithmetic nodes needs of each node.
    class ETArithmeticNode
    {
    public:
        /// 1 or 2.
        quarn_uint32 GetOperandCount() const { return m_operandCount; }

        ETValueExpr* GetOperandExpr(quarn_uint32 in_index) const { return m_operandExprs[in_index]; }

        /// The operand as an arithmetic node, or null.
        ETArithmeticNode* GetArithmeticOperand(quarn_uint32 in_index) const { return m_arithmeticOperands[in_index]; }

        ETDataRequest& GetOperandData(quarn_uint32 in_index) const { return *m_operandData[in_index]; }

        /// Clears the NULL flags and lengths of the operand values before a row.
        void ResetOperandData() const
        {
            for (quarn_uint32 i = 0; i < m_operandCount; ++i)
            {
                Support::SqlData* data = m_operandData[i]->GetSqlData();
                data->SetNull(false);
                data->SetLength(0);
            }
        }

        /// The step after both operands were retrieved: the functor's work.
        virtual bool Compute(ETDataRequest& io_dataRequest) = 0;

        /// Moves the holders of the operands that are arithmetic nodes into
        /// io_pending; the node is being destroyed and keeps nothing of them.
        virtual void DetachArithmeticOperands(std::vector<Support::SharedPtr<ETValueExpr>>& io_pending) = 0;

    protected:
        ETArithmeticNode() = default;
        ~ETArithmeticNode() = default;

        /// Records the operands and their requests; called by the node's
        /// constructor once the operands are held.
        void SetOperands(quarn_uint32 in_count, ETValueExpr* in_left, ETDataRequest* in_leftData,
                         ETValueExpr* in_right, ETDataRequest* in_rightData);

        bool HasArithmeticOperand() const
        {
            return (nullptr != m_arithmeticOperands[0]) || (nullptr != m_arithmeticOperands[1]);
        }

        /// The whole row of the tree under this node, without recursion.
        bool EvaluateTree(ETDataRequest& io_dataRequest);

        /// The lifecycle operations over the non-arithmetic operands of the
        /// tree, in left-to-right order.
        void OpenTree();
        void CloseTree();
        void ResetTree();
        bool IsTreeOpen() const;
        bool IsTreeConstant() const;

        /// Releases the arithmetic operands, and theirs, without recursion.
        void ReleaseTree();

    private:
        struct Frame
        {
            ETArithmeticNode* m_node;
            ETDataRequest* m_output;
            quarn_uint32 m_next;
        };

        /// Calls in_visit on each non-arithmetic operand of the tree, left to
        /// right, while it answers true; answers whether every call did.
        template <typename Visit>
        bool ForEachLeaf(Visit in_visit) const;

        quarn_uint32 m_operandCount = 0;
        ETValueExpr* m_operandExprs[2] = {nullptr, nullptr};
        ETArithmeticNode* m_arithmeticOperands[2] = {nullptr, nullptr};
        ETDataRequest* m_operandData[2] = {nullptr, nullptr};

        /// Reused by every row this node evaluates as the root of a walk.
        std::vector<Frame> m_walk;
    };

    using ETValueBinaryValueExpr = ETBinaryExprT<ETValueExpr, ETValueExpr, ETValueExpr, Support::SharedPtr<ETValueExpr>,
                                                 Support::SharedPtr<ETValueExpr>>;

    class ETBinaryArithmeticExpr : public ETValueBinaryValueExpr, public ETArithmeticNode
    {
    public:
        /// A null operand throws the invalid-argument error. Each request gets
        /// its own copy of its operand's metadata and a value for it, asking
        /// for whole values; a functor given is told both requests.
        ETBinaryArithmeticExpr(QRArithmeticFnId in_exprType, const Support::SqlTypeMetadata* in_lMetadata,
                               Support::SharedPtr<ETValueExpr> in_leftOperand,
                               const Support::SqlTypeMetadata* in_rMetadata,
                               Support::SharedPtr<ETValueExpr> in_rightOperand,
                               Support::AutoPtr<ETCustomArithmeticFunctor> in_functor);
        ~ETBinaryArithmeticExpr() override;

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;

        /// 15 +, 41 -, 29 *, 24 /; another operator id throws the invalid-argument error.
        ETNodeType GetNodeType() const override;

        /// "ETBinaryArithmeticExpr " and the operator's sign (a backslash for division).
        quarn_wstring GetLogString() const override;

        /// Left operand first, then the right one.
        void Open() override;
        void Close() override;
        void Reset() override;
        bool IsOpen() const override;

        /// The right operand is not asked when the left one is not constant.
        bool IsConstant() const override;

        /// Through the data engine's functor, which sees NULL operands too.
        bool RetrieveData(ETDataRequest& io_dataRequest) override;

        bool Compute(ETDataRequest& io_dataRequest) override;
        void DetachArithmeticOperands(std::vector<Support::SharedPtr<ETValueExpr>>& io_pending) override;

        QRArithmeticFnId GetExprType() const { return m_exprType; }

    protected:
        /// The standard row: both operands, always, then in_compute.
        template <typename Compute>
        bool RetrieveRow(ETDataRequest& io_dataRequest, Compute&& in_compute)
        {
            if (HasArithmeticOperand())
            {
                return EvaluateTree(io_dataRequest);
            }
            ResetOperandData();
            m_leftOperand->RetrieveData(m_leftData);
            m_rightOperand->RetrieveData(m_rightData);
            return in_compute(io_dataRequest);
        }

        ETDataRequest m_leftData;
        ETDataRequest m_rightData;
        Support::AutoPtr<ETCustomArithmeticFunctor> m_functor;
        QRArithmeticFnId m_exprType;
    };

    /// A typed two-operand node: F is built over the node's two requests.
    template <typename F>
    class ETBinaryArithmeticExprT final : public ETBinaryArithmeticExpr
    {
    public:
        ETBinaryArithmeticExprT(QRArithmeticFnId in_exprType, const Support::SqlTypeMetadata* in_lMetadata,
                                Support::SharedPtr<ETValueExpr> in_leftOperand,
                                const Support::SqlTypeMetadata* in_rMetadata,
                                Support::SharedPtr<ETValueExpr> in_rightOperand) :
            ETBinaryArithmeticExpr(in_exprType, in_lMetadata, std::move(in_leftOperand), in_rMetadata,
                                   std::move(in_rightOperand), Support::AutoPtr<ETCustomArithmeticFunctor>()),
            m_typedFunctor(m_leftData, m_rightData)
        {
        }

        bool RetrieveData(ETDataRequest& io_dataRequest) override
        {
            return RetrieveRow(io_dataRequest, [this](ETDataRequest& io_out) { return m_typedFunctor(io_out); });
        }

        bool Compute(ETDataRequest& io_dataRequest) override { return m_typedFunctor(io_dataRequest); }

        const F& GetFunctor() const { return m_typedFunctor; }

    private:
        F m_typedFunctor;
    };

    using ETValueUnaryValueExpr = ETUnaryExprT<ETValueExpr, ETValueExpr, Support::SharedPtr<ETValueExpr>>;

    class ETUnaryArithmeticExpr : public ETValueUnaryValueExpr, public ETArithmeticNode
    {
    public:
        /// A null operand throws the invalid-argument error; the request gets
        /// its own copy of in_metadata.
        ETUnaryArithmeticExpr(const Support::SqlTypeMetadata* in_metadata, Support::SharedPtr<ETValueExpr> in_operand,
                              Support::AutoPtr<ETCustomArithmeticFunctor> in_functor);
        ~ETUnaryArithmeticExpr() override;

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_UNARY_ARITHMETIC; }

        /// "ETUnaryArithmeticExpr - (unary)".
        quarn_wstring GetLogString() const override;

        void Open() override;
        void Close() override;
        void Reset() override;
        bool IsOpen() const override;
        bool IsConstant() const override;

        /// A NULL operand gives NULL without asking the data engine's functor.
        bool RetrieveData(ETDataRequest& io_dataRequest) override;

        bool Compute(ETDataRequest& io_dataRequest) override;
        void DetachArithmeticOperands(std::vector<Support::SharedPtr<ETValueExpr>>& io_pending) override;

    protected:
        template <typename Compute>
        bool RetrieveRow(ETDataRequest& io_dataRequest, Compute&& in_compute)
        {
            if (HasArithmeticOperand())
            {
                return EvaluateTree(io_dataRequest);
            }
            ResetOperandData();
            m_operand->RetrieveData(m_operandData);
            return in_compute(io_dataRequest);
        }

        ETDataRequest m_operandData;
        Support::AutoPtr<ETCustomArithmeticFunctor> m_functor;
    };

    /// A typed negation: F is built over the node's request.
    template <typename F>
    class ETUnaryArithmeticExprT final : public ETUnaryArithmeticExpr
    {
    public:
        ETUnaryArithmeticExprT(const Support::SqlTypeMetadata* in_metadata, Support::SharedPtr<ETValueExpr> in_operand) :
            ETUnaryArithmeticExpr(in_metadata, std::move(in_operand), Support::AutoPtr<ETCustomArithmeticFunctor>()),
            m_typedFunctor(m_operandData)
        {
        }

        bool RetrieveData(ETDataRequest& io_dataRequest) override
        {
            return RetrieveRow(io_dataRequest, [this](ETDataRequest& io_out) { return m_typedFunctor(io_out); });
        }

        bool Compute(ETDataRequest& io_dataRequest) override { return m_typedFunctor(io_dataRequest); }

    private:
        F m_typedFunctor;
    };
}
}
