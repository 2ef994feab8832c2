// The comparison nodes of the execution tree: ETComparison (two value
// operands, a polymorphic functor or a typed one), ETComparisonT<F> (the
// typed comparisons the comparison factory makes, one class per value type
// and operator) and ETSubQueryComparison (a value against the first column of
// a sub-query's rows, the base of the quantified comparisons and of IN).
//
// A comparison converts nothing: both operands deliver values of the one
// coerced type into the node's own two data requests, and the functor
// compares them in place.
#pragma once

#include "SQLEngine/Core/QRUtils.h"
#include "SQLEngine/ETree/ETBinaryExprT.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "Support/AutoPtr.h"
#include "Support/ThreadSafeSharedObject.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Quarn
{
namespace SQLEngine
{
    /// A comparison that a data engine supplies; it reads the two requests of
    /// its owner, nulls included, and answers any of the three values.
    class ETComparisonFunctor
    {
    public:
        virtual ~ETComparisonFunctor() = default;

        virtual ETBoolean operator()() = 0;

        void SetLeftData(ETDataRequest* in_leftRequest) { m_leftRequest = in_leftRequest; }
        void SetRightData(ETDataRequest* in_rightRequest) { m_rightRequest = in_rightRequest; }

    protected:
        /// The owner's requests, not owned.
        ETDataRequest* m_leftRequest = nullptr;
        ETDataRequest* m_rightRequest = nullptr;
    };

    using ETValueBinaryBooleanExpr = ETBinaryExprT<ETBooleanExpr, ETValueExpr, ETValueExpr,
                                                   Support::SharedPtr<ETValueExpr>, Support::SharedPtr<ETValueExpr>>;

    class ETComparison : public ETValueBinaryBooleanExpr
    {
    public:
        /// The operands are retained (a null one throws the invalid-argument
        /// error); each request gets its own copy of in_metadata and a value
        /// for it, asking for whole values. A functor given is told the two
        /// requests.
        ETComparison(QRComparisonType in_compOp, const Support::SqlTypeMetadata* in_metadata,
                     Support::SharedPtr<ETValueExpr> in_leftOperand, Support::SharedPtr<ETValueExpr> in_rightOperand,
                     Support::AutoPtr<ETComparisonFunctor> in_functor);
        ~ETComparison() override;

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_COMPARISON; }

        /// "ETComparison: " and the operator's name ("EQ" ... "LE").
        quarn_wstring GetLogString() const override;

        /// Left operand first, then the right one.
        void Open() override;
        void Close() override;
        void Reset() override;

        /// The right operand is not asked when the left one answers false.
        bool IsOpen() const override;
        bool IsConstant() const override;

        /// Fetches both values, always, and answers what the functor says.
        ETBoolean Evaluate() override;

        QRComparisonType GetComparisonType() const { return m_compOp; }

    protected:
        /// Clears the null flags and the lengths of both values before a row.
        void ClearOperandData()
        {
            Support::SqlData* left = m_leftData.GetSqlData();
            left->SetNull(false);
            left->SetLength(0);
            Support::SqlData* right = m_rightData.GetSqlData();
            right->SetNull(false);
            right->SetLength(0);
        }

        ETDataRequest m_leftData;
        ETDataRequest m_rightData;
        QRComparisonType m_compOp;
        Support::AutoPtr<ETComparisonFunctor> m_functor;
    };

    /// A typed comparison: F is one of the typed functors, built over the
    /// node's own requests. A null operand answers UNKNOWN; a null left one
    /// is answered without asking the right operand for its value.
    template <typename F>
    class ETComparisonT final : public ETComparison
    {
    public:
        ETComparisonT(QRComparisonType in_compOp, const Support::SqlTypeMetadata* in_metadata,
                      Support::SharedPtr<ETValueExpr> in_leftOperand, Support::SharedPtr<ETValueExpr> in_rightOperand) :
            ETComparison(in_compOp, in_metadata, std::move(in_leftOperand), std::move(in_rightOperand),
                         Support::AutoPtr<ETComparisonFunctor>()),
            m_typedFunctor(&m_leftData, &m_rightData)
        {
        }

        ETBoolean Evaluate() override
        {
            ClearOperandData();
            m_leftOperand->RetrieveData(m_leftData);
            if (m_leftData.GetSqlData()->IsNull())
            {
                return ET_UNKNOWN;
            }
            m_rightOperand->RetrieveData(m_rightData);
            if (m_rightData.GetSqlData()->IsNull())
            {
                return ET_UNKNOWN;
            }
            return m_typedFunctor();
        }

    private:
        F m_typedFunctor;
    };

    using ETValueSubQueryBooleanExpr = ETBinaryExprT<ETBooleanExpr, ETValueExpr, ETRelationalExpr,
                                                     Support::SharedPtr<ETValueExpr>, Support::AutoPtr<ETRelationalExpr>>;

    class ETSubQueryComparison : public ETValueSubQueryBooleanExpr
    {
    public:
        /// The value operand is retained and the sub-query taken over (a null
        /// one throws the invalid-argument error); the requests as in ETComparison.
        ETSubQueryComparison(const Support::SqlTypeMetadata* in_metadata, Support::SharedPtr<ETValueExpr> in_leftOperand,
                             Support::AutoPtr<ETRelationalExpr> in_rightOperand);
        ~ETSubQueryComparison() override;

        /// The value operand, then the sub-query with a default context
        /// (forward only, no row limit).
        void Open() override;
        void Close() override;
        void Reset() override;
        bool IsOpen() const override;

    protected:
        void ClearOperandData()
        {
            Support::SqlData* left = m_leftData.GetSqlData();
            left->SetNull(false);
            left->SetLength(0);
            Support::SqlData* right = m_rightData.GetSqlData();
            right->SetNull(false);
            right->SetLength(0);
        }

        /// Fetches column 0 of the sub-query's current row into m_rightData,
        /// cleared first (null flag and length), so that nothing of the row
        /// before survives; answers the sub-query's RetrieveData.
        bool RetrieveSubQueryValue()
        {
            Support::SqlData* right = m_rightData.GetSqlData();
            right->SetNull(false);
            right->SetLength(0);
            return m_rightOperand->RetrieveData(0, m_rightData);
        }

        ETDataRequest m_leftData;
        ETDataRequest m_rightData;
    };
}
}
