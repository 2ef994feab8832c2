// ETCharComparisonT: the comparison of two character values (CHAR, VARCHAR,
// LONGVARCHAR and their wide forms) through a collator: six operators times
// the two treatments of NULL, made only by CreateCharComparison. To visitors,
// logs and node-type tests it is an ordinary ETComparison.
#pragma once

#include "SQLEngine/ETree/ETCharFunctorT.h"
#include "SQLEngine/ETree/Boolean/ETComparison.h"

namespace Quarn
{
namespace SQLEngine
{
    template <int IsEmptyStringNull, typename Op>
    class ETCharComparisonT final : public ETComparison
    {
    public:
        /// The collator passes into the node's functor.
        ETCharComparisonT(QRComparisonType in_compOp, const Support::SqlTypeMetadata* in_metadata,
                          Support::SharedPtr<ETValueExpr> in_leftOperand, Support::SharedPtr<ETValueExpr> in_rightOperand,
                          Support::AutoPtr<DSI::ICollator> in_collator) :
            ETComparison(in_compOp, in_metadata, std::move(in_leftOperand), std::move(in_rightOperand),
                         Support::AutoPtr<ETComparisonFunctor>()),
            m_charFunctor(m_leftData, m_rightData, std::move(in_collator))
        {
        }

        /// Both operands are always retrieved, also after a NULL left value,
        /// so that an error of the right one still surfaces.
        ETBoolean Evaluate() override
        {
            ClearOperandData();
            m_leftOperand->RetrieveData(m_leftData);
            m_rightOperand->RetrieveData(m_rightData);
            return m_charFunctor();
        }

    private:
        ETCharFunctorT<IsEmptyStringNull, Op> m_charFunctor;
    };

    /// The character comparison of the operator over the coerced type. A null
    /// collator, then an operator outside EQ..LE, throws the invalid-argument
    /// error; in_isEmptyStringNull is the data engine's empty-as-null mode.
    Support::AutoPtr<ETComparison> CreateCharComparison(QRComparisonType in_compOp,
                                                        const Support::SqlTypeMetadata* in_metadata,
                                                        Support::SharedPtr<ETValueExpr> in_leftOperand,
                                                        Support::SharedPtr<ETValueExpr> in_rightOperand,
                                                        Support::AutoPtr<DSI::ICollator> in_collator,
                                                        bool in_isEmptyStringNull);

    /// Calls in_visitor.template operator()<Op>() with the std comparison
    /// object over int of the operator; an operator outside EQ..LE throws the
    /// invalid-argument error.
    template <typename V>
    decltype(auto) ETDispatchCharOperator(QRComparisonType in_compOp, V&& in_visitor)
    {
        switch (in_compOp)
        {
            case QR_COMP_EQ:
                return in_visitor.template operator()<std::equal_to<int>>();
            case QR_COMP_NE:
                return in_visitor.template operator()<std::not_equal_to<int>>();
            case QR_COMP_GT:
                return in_visitor.template operator()<std::greater<int>>();
            case QR_COMP_GE:
                return in_visitor.template operator()<std::greater_equal<int>>();
            case QR_COMP_LT:
                return in_visitor.template operator()<std::less<int>>();
            case QR_COMP_LE:
                return in_visitor.template operator()<std::less_equal<int>>();
        }
        QR_THROW_INVALID_ARGUMENT();
    }
}
}
