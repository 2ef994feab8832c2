// The nodes of x IN (...). ETInSQPredicate reads a one-column subquery and
// stops at the first row equal to x: a typed form with the equality of the
// coerced type (ETInSQPredicateT<T>), a character form with a collator
// (ETCharInSQPredicateT<IsEmptyStringNull>), or the plain node over a
// comparison that the data engine supplies. ETInVLPredicate compares x with
// a list of values through such a comparison. NOT IN is the NOT node above.
#pragma once

#include "DSI/IResult.h"
#include "SQLEngine/ETree/ComparisonAlgorithms/ETEQFunctorT.h"
#include "SQLEngine/ETree/ETCharFunctorT.h"
#include "SQLEngine/ETree/ETComparison.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETValueList;

    class ETInSQPredicate : public ETSubQueryComparison
    {
    public:
        /// in_functor may be null (the typed and character forms); one given
        /// is told the node's two requests.
        ETInSQPredicate(const Support::SqlTypeMetadata* in_metadata, Support::SharedPtr<ETValueExpr> in_leftOperand,
                        Support::AutoPtr<ETRelationalExpr> in_subQuery, Support::AutoPtr<ETComparisonFunctor> in_functor);

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_IN_SQ_PREDICATE; }

        /// "ETInSQPredicate", for every form.
        quarn_wstring GetLogString() const override;

        /// Through the supplied comparison, which also decides what NULL
        /// values give: TRUE at once, UNKNOWN remembered, FALSE passed over.
        ETBoolean Evaluate() override;

    protected:
        /// One step through the subquery; its listeners are told when it has any.
        bool Step() { return m_rightOperand->Move(m_moveRequest); }

        ETMoveRequest m_moveRequest;
        Support::AutoPtr<ETComparisonFunctor> m_functor;
    };

    template <typename T>
    class ETInSQPredicateT final : public ETInSQPredicate
    {
    public:
        ETInSQPredicateT(const Support::SqlTypeMetadata* in_metadata, Support::SharedPtr<ETValueExpr> in_leftOperand,
                         Support::AutoPtr<ETRelationalExpr> in_subQuery) :
            ETInSQPredicate(in_metadata, std::move(in_leftOperand), std::move(in_subQuery),
                            Support::AutoPtr<ETComparisonFunctor>()),
            m_typedFunctor(&m_leftData, &m_rightData)
        {
        }

        /// A NULL left value costs one step and no fetch; NULL rows make a
        /// missing match UNKNOWN.
        ETBoolean Evaluate() override
        {
            ClearOperandData();
            m_rightOperand->Reset();
            m_leftOperand->RetrieveData(m_leftData);
            if (m_leftData.GetSqlData()->IsNull())
            {
                return Step() ? ET_UNKNOWN : ET_FALSE;
            }
            bool nullSeen = false;
            while (Step())
            {
                RetrieveSubQueryValue();
                if (m_rightData.GetSqlData()->IsNull())
                {
                    nullSeen = true;
                    continue;
                }
                if (ET_TRUE == m_typedFunctor())
                {
                    return ET_TRUE;
                }
            }
            return nullSeen ? ET_UNKNOWN : ET_FALSE;
        }

    private:
        ETEQFunctorT<T> m_typedFunctor;
    };

    template <int IsEmptyStringNull>
    class ETCharInSQPredicateT final : public ETInSQPredicate
    {
    public:
        /// The collator passes into the node's functor.
        ETCharInSQPredicateT(const Support::SqlTypeMetadata* in_metadata, Support::SharedPtr<ETValueExpr> in_leftOperand,
                             Support::AutoPtr<ETRelationalExpr> in_subQuery, Support::AutoPtr<DSI::ICollator> in_collator) :
            ETInSQPredicate(in_metadata, std::move(in_leftOperand), std::move(in_subQuery),
                            Support::AutoPtr<ETComparisonFunctor>()),
            m_charFunctor(m_leftData, m_rightData, std::move(in_collator)),
            m_isEmptyStringNull(1 == IsEmptyStringNull)
        {
        }

        /// Without the mode as the typed form. In the empty-as-null mode NULL
        /// flags are never read (a NULL is the empty string) and the answer
        /// is never UNKNOWN.
        ETBoolean Evaluate() override
        {
            ClearOperandData();
            m_rightOperand->Reset();
            m_leftOperand->RetrieveData(m_leftData);
            if (!m_isEmptyStringNull && m_leftData.GetSqlData()->IsNull())
            {
                return Step() ? ET_UNKNOWN : ET_FALSE;
            }
            bool nullSeen = false;
            while (Step())
            {
                RetrieveSubQueryValue();
                const Support::SqlData* left = m_leftData.GetSqlData();
                const Support::SqlData* right = m_rightData.GetSqlData();
                if (m_isEmptyStringNull)
                {
                    if ((0 == left->GetLength()) && (0 == right->GetLength()))
                    {
                        return ET_TRUE;
                    }
                    if ((nullptr == left->GetBuffer()) || (nullptr == right->GetBuffer()))
                    {
                        continue;
                    }
                }
                else if (right->IsNull())
                {
                    nullSeen = true;
                    continue;
                }
                if (ET_TRUE == m_charFunctor.CompareUnTrimmed(ETCharValueOf(m_leftData), ETCharValueOf(m_rightData)))
                {
                    return ET_TRUE;
                }
            }
            return nullSeen ? ET_UNKNOWN : ET_FALSE;
        }

    private:
        ETCharFunctorT<IsEmptyStringNull, std::equal_to<int>> m_charFunctor;
        bool m_isEmptyStringNull;
    };

    using ETValueListBooleanExpr =
        ETBinaryExprT<ETBooleanExpr, ETValueExpr, ETValueList, Support::SharedPtr<ETValueExpr>, Support::AutoPtr<ETValueList>>;

    /// x IN (e1, ..., ek) through a comparison the data engine supplies.
    class ETInVLPredicate final : public ETValueListBooleanExpr
    {
    public:
        /// A null operand or list throws the invalid-argument error; the
        /// comparison is told the node's two requests.
        ETInVLPredicate(const Support::SqlTypeMetadata* in_metadata, Support::SharedPtr<ETValueExpr> in_leftOperand,
                        Support::AutoPtr<ETValueList> in_values, Support::AutoPtr<ETComparisonFunctor> in_functor);
        ~ETInVLPredicate() override;

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_IN_VL_PREDICATE; }
        quarn_wstring GetLogString() const override;

        /// The left operand, then every value in list order.
        void Open() override;
        void Close() override;
        void Reset() override;

        /// The left operand's answer alone.
        bool IsOpen() const override;

        /// The values in list order, up to the first match; a NULL on either
        /// side makes a missing match UNKNOWN; an empty list is FALSE.
        ETBoolean Evaluate() override;

    private:
        ETDataRequest m_leftData;
        ETDataRequest m_rightData;
        Support::AutoPtr<ETComparisonFunctor> m_functor;
    };
}
}
