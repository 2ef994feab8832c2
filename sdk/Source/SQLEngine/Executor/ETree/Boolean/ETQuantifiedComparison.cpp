// The quantified comparison nodes and their factory operation: one class for
// every element type (or character variant), operator and quantifier.
#include "SQLEngine/ETree/Boolean/ETQuantifiedComparison.h"

#include "DSI/Client/DSIColumnMetadata.h"
#include "SQLEngine/ETree/ComparisonAlgorithms/ETEQFunctorT.h"
#include "SQLEngine/ETree/ComparisonAlgorithms/ETGEFunctorT.h"
#include "SQLEngine/ETree/ComparisonAlgorithms/ETGTFunctorT.h"
#include "SQLEngine/ETree/ComparisonAlgorithms/ETLEFunctorT.h"
#include "SQLEngine/ETree/ComparisonAlgorithms/ETLTFunctorT.h"
#include "SQLEngine/ETree/ComparisonAlgorithms/ETNEFunctorT.h"
#include "SQLEngine/ETree/Boolean/ETCharComparison.h"
#include "SQLEngine/ETree/Boolean/ETComparisonFactory.h"
#include "SQLEngine/ETree/ETComparisonTypeDispatch.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"

namespace Quarn
{
namespace SQLEngine
{
    // Compares a left value with the rows of a subquery under ANY or ALL, and picks the concrete
    // node class for each such comparison. The factory operation checks its arguments, turns the
    // run-time quantifier into a template argument and hands a creator object to the type
    // dispatch. The creator then fixes the operator, and for character data also the empty-string
    // rule, before it builds the node. The creator holds references to the factory's own operand
    // parameters, so ownership moves only when a node is really constructed.
    ETQuantifiedComparison::ETQuantifiedComparison(QRQuantifier in_quantifier,
                                                   const Support::SqlTypeMetadata* in_metadata,
                                                   Support::SharedPtr<ETValueExpr> in_leftOperand,
                                                   Support::AutoPtr<ETRelationalExpr> in_subQuery) :
        ETSubQueryComparison(in_metadata, std::move(in_leftOperand), std::move(in_subQuery)),
        m_quantifier(in_quantifier)
    {
    }

    void ETQuantifiedComparison::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitQuantifiedComparison(this);
    }

    namespace
    {
        // Shared by the typed and the character node, which differ only in the prefix. The
        // quantifier is appended, so the prefix "ETQuantifiedComparison" with ALL gives
        // "ETQuantifiedComparison ALL"; a value that is neither ALL nor ANY throws instead of
        // giving a misleading name.
        quarn_wstring QuantifiedLogString(const char16_t* in_prefix, QRQuantifier in_quantifier)
        {
            if (QR_QUANTIFIER_ALL == in_quantifier)
            {
                return quarn_wstring(in_prefix) + quarn_wstring(u" ALL");
            }
            if (QR_QUANTIFIER_ANY == in_quantifier)
            {
                return quarn_wstring(in_prefix) + quarn_wstring(u" ANY");
            }
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    quarn_wstring ETQuantifiedComparison::GetLogString() const
    {
        return QuantifiedLogString(u"ETQuantifiedComparison", m_quantifier);
    }

    void ETCharQuantifiedComparison::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitCharQuantifiedComparison(this);
    }

    quarn_wstring ETCharQuantifiedComparison::GetLogString() const
    {
        return QuantifiedLogString(u"ETCharQuantifiedComparison", m_quantifier);
    }

    namespace
    {
        /// Calls in_visitor.template operator()<F>() with the typed functor of
        /// the operator over T; an operator outside EQ..LE throws the
        /// invalid-argument error.
        template <typename T, typename V>
        decltype(auto) DispatchTypedOperator(QRComparisonType in_compOp, V&& in_visitor)
        {
            // The return type is deduced, so the visitor has to return the same type for each
            // functor; the creator's lambda meets this by wrapping each node in an AutoPtr to
            // ETBooleanExpr. There is no default case: an unlisted operator leaves the switch and
            // reaches the throw below.
            switch (in_compOp)
            {
                case QR_COMP_EQ:
                    return in_visitor.template operator()<ETEQFunctorT<T>>();
                case QR_COMP_NE:
                    return in_visitor.template operator()<ETNEFunctorT<T>>();
                case QR_COMP_GT:
                    return in_visitor.template operator()<ETGTFunctorT<T>>();
                case QR_COMP_GE:
                    return in_visitor.template operator()<ETGEFunctorT<T>>();
                case QR_COMP_LT:
                    return in_visitor.template operator()<ETLTFunctorT<T>>();
                case QR_COMP_LE:
                    return in_visitor.template operator()<ETLEFunctorT<T>>();
            }
            QR_THROW_INVALID_ARGUMENT();
        }

        // The quantifier is a template parameter, so it becomes part of the node's class and needs
        // no test per row. With two quantifiers and six operators, one element type yields twelve
        // typed node classes.
        template <QRQuantifier Quantifier>
        struct QuantifiedCreator
        {
            QRComparisonType m_compOp;
            const Support::SqlTypeMetadata* m_metadata;
            // Both operands are references to the factory's parameters. Copying the creator
            // therefore copies no operand, and a move through any copy empties the same parameter;
            // a creator must not outlive the factory call and can build one node at most.
            Support::SharedPtr<ETValueExpr>& m_leftOperand;
            Support::AutoPtr<ETRelationalExpr>& m_subQuery;
            // Borrowed: the factory's local shared pointer keeps the collation alive while the
            // creator works.
            DSI::ICollation* m_collation;
            bool m_isEmptyStringNull;

            /// A typed node over the element type T.
            template <typename T>
            Support::AutoPtr<ETBooleanExpr> operator()()
            {
                // The operands are moved inside the lambda, which runs only once the operator is
                // known. An unsupported operator throws with both operands still in the factory's
                // hands.
                return DispatchTypedOperator<T>(m_compOp, [this]<typename Functor>() {
                    return Support::AutoPtr<ETBooleanExpr>(new ETQuantifiedComparisonT<Functor, Quantifier>(
                        m_metadata, std::move(m_leftOperand), std::move(m_subQuery)));
                });
            }

            /// A character node with a collator for the coerced encoding.
            Support::AutoPtr<ETBooleanExpr> Char()
            {
                Support::AutoPtr<DSI::ICollator> collator = m_collation->CreateCollator(m_metadata->GetEncoding());
                // A collation may have no collator for this encoding; that is reported before
                // either operand has been moved.
                if (collator.IsNull())
                {
                    QR_THROW_INVALID_ARGUMENT();
                }
                // Turns the run-time flag into the template argument 1 or 0, so the character
                // functor is compiled for one rule on empty strings.
                return m_isEmptyStringNull ? CharNode<1>(collator) : CharNode<0>(collator);
            }

            // Takes the collator by reference and gives it up only in the lambda, together with
            // the operands, so the finished node becomes its owner.
            template <int IsEmptyStringNull>
            Support::AutoPtr<ETBooleanExpr> CharNode(Support::AutoPtr<DSI::ICollator>& io_collator)
            {
                return ETDispatchCharOperator(m_compOp, [&]<typename Op>() {
                    return Support::AutoPtr<ETBooleanExpr>(
                        new ETCharQuantifiedComparisonT<ETCharFunctorT<IsEmptyStringNull, Op>, Quantifier>(
                            m_metadata, std::move(m_leftOperand), std::move(m_subQuery), std::move(io_collator)));
                });
            }
        };

        // Taking the creator by value is cheap and harmless to ownership, because its operand
        // members are references.
        template <QRQuantifier Quantifier>
        Support::AutoPtr<ETBooleanExpr> MakeQuantified(QuantifiedCreator<Quantifier> in_creator)
        {
            return ETDispatchComparisonType(in_creator.m_metadata, "MakeNewQuantifiedComparison", in_creator);
        }
    }

    Support::AutoPtr<ETBooleanExpr> ETComparisonFactory::MakeNewQuantifiedComparison(
        QRQuantifier in_quantifier, QRComparisonType in_compType, Support::SqlTypeMetadata* in_coercedMetadata,
        DSI::DSIColumnMetadata* in_collationMetadata, Support::SharedPtr<ETValueExpr> in_leftOperand,
        Support::AutoPtr<ETRelationalExpr> in_subQuery, bool in_isEmptyStringNull)
    {
        // Checked before the dispatch, since the creator reads the metadata and moves both
        // operands without testing them again.
        if ((nullptr == in_coercedMetadata) || in_leftOperand.IsNull() || in_subQuery.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // Held while the node is made; every column description carries one.
        const Support::SharedPtr<DSI::ICollation> dsiCollation = in_collationMetadata->m_collation;
        QUARN_ASSERT(!dsiCollation.IsNull());
        if (QR_QUANTIFIER_ANY == in_quantifier)
        {
            return MakeQuantified(QuantifiedCreator<QR_QUANTIFIER_ANY>{in_compType, in_coercedMetadata, in_leftOperand,
                                                                       in_subQuery, dsiCollation.Get(),
                                                                       in_isEmptyStringNull});
        }
        // Any quantifier other than ANY is built as ALL; this function makes no separate check of
        // the value.
        return MakeQuantified(QuantifiedCreator<QR_QUANTIFIER_ALL>{in_compType, in_coercedMetadata, in_leftOperand,
                                                                   in_subQuery, dsiCollation.Get(), in_isEmptyStringNull});
    }
}
}
