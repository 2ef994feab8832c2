// The quantified comparisons x op ALL (subquery) and x op ANY (subquery), in
// three-valued logic. ETQuantifiedComparison is the node kind of typed data,
// ETCharQuantifiedComparison that of character data; below them one concrete
// class exists for every element type (or character variant), operator and
// quantifier, made only by ETComparisonFactory::MakeNewQuantifiedComparison.
//
// Every evaluation starts the subquery again from its first row (so that a
// correlated subquery sees the outer row current then), reads the left value
// once, and stops at the first row that decides: a FALSE comparison for ALL,
// a TRUE one for ANY.
#pragma once

#include "DSI/Core/IResult.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/ETree/ETCharFunctorT.h"
#include "SQLEngine/ETree/Boolean/ETComparison.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETQuantifiedComparison : public ETSubQueryComparison
    {
    public:
        /// The quantifier is kept for the log string only.
        ETQuantifiedComparison(QRQuantifier in_quantifier, const Support::SqlTypeMetadata* in_metadata,
                               Support::SharedPtr<ETValueExpr> in_leftOperand,
                               Support::AutoPtr<ETRelationalExpr> in_subQuery);

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_QUANTIFIED_COMPARISON; }

        /// "ETQuantifiedComparison ALL" or "... ANY"; any other quantifier
        /// throws the invalid-argument error.
        quarn_wstring GetLogString() const override;

        QRQuantifier GetQuantifier() const { return m_quantifier; }

    protected:
        /// One step through the subquery; its listeners are told when it has any.
        bool Step(const ETMoveRequest& in_request) { return m_rightOperand->Move(in_request); }

        QRQuantifier m_quantifier;
    };

    class ETCharQuantifiedComparison : public ETQuantifiedComparison
    {
    public:
        using ETQuantifiedComparison::ETQuantifiedComparison;

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_CHAR_QUANTIFIED_COMPARISON; }

        /// "ETCharQuantifiedComparison ALL" or "... ANY".
        quarn_wstring GetLogString() const override;
    };

    /// What a quantifier answers: over no row, and at the row that decides.
    template <QRQuantifier Quantifier>
    struct ETQuantifierTraits
    {
        static_assert(QR_QUANTIFIER_ALL == Quantifier || QR_QUANTIFIER_ANY == Quantifier);

        /// ALL over no row is TRUE, ANY over no row FALSE.
        static constexpr ETBoolean NO_ROW = (QR_QUANTIFIER_ALL == Quantifier) ? ET_TRUE : ET_FALSE;

        /// The comparison result that ends the scan and is the answer.
        static constexpr ETBoolean DECIDING = (QR_QUANTIFIER_ALL == Quantifier) ? ET_FALSE : ET_TRUE;
    };

    /// Functor is a typed functor (ETEQFunctorT<T> ... ETLEFunctorT<T>).
    template <typename Functor, QRQuantifier Quantifier>
    class ETQuantifiedComparisonT final : public ETQuantifiedComparison
    {
    public:
        ETQuantifiedComparisonT(const Support::SqlTypeMetadata* in_metadata, Support::SharedPtr<ETValueExpr> in_leftOperand,
                                Support::AutoPtr<ETRelationalExpr> in_subQuery) :
            ETQuantifiedComparison(Quantifier, in_metadata, std::move(in_leftOperand), std::move(in_subQuery)),
            m_functor(&m_leftData, &m_rightData)
        {
            m_moveRequest.m_direction = DSI::DSI_DIR_NEXT;
            m_moveRequest.m_offset = 0;
        }

        /// A NULL left value costs one step and no fetch: UNKNOWN when the
        /// subquery has a row. A NULL row value never reaches the functor.
        ETBoolean Evaluate() override
        {
            using Traits = ETQuantifierTraits<Quantifier>;
            ClearOperandData();
            m_rightOperand->Reset();
            m_leftOperand->RetrieveData(m_leftData);
            if (m_leftData.GetSqlData()->IsNull())
            {
                return Step(m_moveRequest) ? ET_UNKNOWN : Traits::NO_ROW;
            }
            bool nullSeen = false;
            while (Step(m_moveRequest))
            {
                RetrieveSubQueryValue();
                if (m_rightData.GetSqlData()->IsNull())
                {
                    nullSeen = true;
                    continue;
                }
                if (Traits::DECIDING == m_functor())
                {
                    return Traits::DECIDING;
                }
            }
            return nullSeen ? ET_UNKNOWN : Traits::NO_ROW;
        }

    private:
        Functor m_functor;
        ETMoveRequest m_moveRequest;
    };

    /// CharFunctor is an ETCharFunctorT; the collator passes into it.
    template <typename CharFunctor, QRQuantifier Quantifier>
    class ETCharQuantifiedComparisonT final : public ETCharQuantifiedComparison
    {
    public:
        ETCharQuantifiedComparisonT(const Support::SqlTypeMetadata* in_metadata,
                                    Support::SharedPtr<ETValueExpr> in_leftOperand,
                                    Support::AutoPtr<ETRelationalExpr> in_subQuery,
                                    Support::AutoPtr<DSI::ICollator> in_collator) :
            ETCharQuantifiedComparison(Quantifier, in_metadata, std::move(in_leftOperand), std::move(in_subQuery)),
            m_functor(m_leftData, m_rightData, std::move(in_collator))
        {
            m_moveRequest.m_direction = DSI::DSI_DIR_NEXT;
            m_moveRequest.m_offset = 0;
        }

        /// Every row goes to the functor, NULL or not; its UNKNOWN counts as a
        /// NULL seen. In the empty-as-null mode a NULL on either side is the
        /// empty string.
        ETBoolean Evaluate() override
        {
            using Traits = ETQuantifierTraits<Quantifier>;
            ClearOperandData();
            m_rightOperand->Reset();
            m_leftOperand->RetrieveData(m_leftData);
            bool nullSeen = false;
            while (Step(m_moveRequest))
            {
                RetrieveSubQueryValue();
                const ETBoolean outcome = m_functor();
                if (ET_UNKNOWN == outcome)
                {
                    nullSeen = true;
                }
                else if (Traits::DECIDING == outcome)
                {
                    return Traits::DECIDING;
                }
            }
            return nullSeen ? ET_UNKNOWN : Traits::NO_ROW;
        }

    private:
        CharFunctor m_functor;
        ETMoveRequest m_moveRequest;
    };
}
}
