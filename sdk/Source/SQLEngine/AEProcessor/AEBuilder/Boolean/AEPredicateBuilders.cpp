// The predicate builders: comparisons, BETWEEN, quantified comparisons, IN,
// LIKE, EXISTS and the null test.
#include "SQLEngine/AEBuilder/AEPredicateBuilders.h"

#include "SQLEngine/AEBuilder/AERelationalExprBuilder.h"
#include "SQLEngine/AEBuilder/AERowValueListBuilder.h"
#include "SQLEngine/AEBuilder/AEValueExprBuilder.h"
#include "SQLEngine/AETree/Boolean/AEAnd.h"
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Boolean/AELikePredicate.h"
#include "SQLEngine/AETree/Boolean/AENot.h"
#include "SQLEngine/AETree/Boolean/AENullPredicate.h"
#include "SQLEngine/AETree/Boolean/AEOr.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtDataSource.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

#include <algorithm>

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        // Turns the parse nodes of predicates into boolean expression nodes. Each builder checks
        // the shape of its parse node, builds the operands in the current query scope through the
        // row, value or sub-query helpers, and leaves the finished predicate in m_nodePtr, which
        // owns it. A negated IN, LIKE or null test is the plain predicate wrapped in an AENot,
        // while BETWEEN is broken down into two comparisons. Sub-queries get a builder of their
        // own, and comparisons also give types to markers inside scalar sub-queries before the
        // comparison node is made.
        DSIExtDataEngineContext* ContextOf(const Support::SharedPtr<AEQueryScope>& in_scope)
        {
            return in_scope->GetDataEngine()->GetContext().Get();
        }

        // Demands exactly in_count children, none of them null, so that callers can use GetChild
        // without further tests. A node with an optional child cannot use this.
        void CheckChildren(PSParseNode* in_node, quarn_uint32 in_count)
        {
            if (in_count != in_node->GetChildCount())
            {
                QR_THROW_INVALID_PARSE_TREE();
            }
            for (quarn_uint32 i = 0; i < in_count; ++i)
            {
                if (IsNull(in_node->GetChild(i)))
                {
                    QR_THROW_INVALID_PARSE_TREE();
                }
            }
        }

        Support::AutoPtr<AEValueList> BuildRow(const Support::SharedPtr<AEQueryScope>& in_scope, PSParseNode* in_node)
        {
            // The caller has to pass a row node: even a single value such as the x in `x = 1` is
            // expected as a row value list.
            QUARN_ASSERT(PS_NT_ROW_VALUE_LIST == in_node->GetNonTerminalType());
            AERowValueListBuilder builder(in_scope);
            return builder.Build(in_node);
        }

        Support::SharedPtr<AEValueExpr> BuildValue(const Support::SharedPtr<AEQueryScope>& in_scope, PSParseNode* in_node)
        {
            AEValueExprBuilder builder(in_scope);
            return builder.Build(in_node);
        }

        /// A predicate's sub-query, in a scope of its own; with
        /// in_existenceOnly its rows are only tested for existence.
        Support::AutoPtr<AESubQuery> BuildSubQuery(const Support::SharedPtr<AEQueryScope>& in_scope, PSParseNode* in_node,
                                                   bool in_existenceOnly = false)
        {
            AERelationalExprBuilder builder(in_scope, true);
            if (in_existenceOnly)
            {
                // Has to be set before Build, which is where the setting can take effect.
                builder.SetRowsTestedForExistenceOnly();
            }
            Support::AutoPtr<AERelationalExpr> query = builder.Build(in_node);
            // Correlation is asked of the builder after Build has gone through the query, so the
            // two steps cannot change places. The sub-query node takes ownership of the built
            // expression.
            return Support::AutoPtr<AESubQuery>(new AESubQuery(std::move(query), quarn_wstring(), builder.IsCorrelated(),
                                                               AESubQuery::PREDICATE_CLAUSE));
        }

        /// The marker that alone decides a scalar sub-query's value, `(SELECT
        /// ?)` or `(SELECT MAX(?) FROM t)`, and the nodes between; null for
        /// any other value.
        AEParameter* MarkerOfScalarSubQuery(AENode* in_value, std::vector<AENode*>* out_between = nullptr)
        {
            // Only a sub-query is looked into; a marker standing directly in the comparison gives
            // null here, and so is not retyped by the caller.
            if (AE_NT_VX_SUBQUERY != in_value->GetNodeType())
            {
                return nullptr;
            }
            return AEParameter::DecidingMarker(in_value, out_between);
        }

        /// A sub-query's marker was typed when the sub-query was built, before
        /// the comparison: nothing beside it said more than INTEGER. Compared
        /// with a value, it is of that value's type, as a marker compared
        /// with it directly is, so that `ts = (SELECT ?)` prepares.
        void TypeSubQueryMarkers(AEValueList* in_left, AEValueList* in_right)
        {
            // The rows are paired by position up to the shorter one: two values against three give
            // two pairs, and the third value is left as it was. Nothing here refuses the unequal
            // lengths.
            const quarn_uint32 count = std::min(in_left->GetChildCount(), in_right->GetChildCount());
            for (quarn_uint32 i = 0; i < count; ++i)
            {
                AENode* sides[2] = {in_left->GetChild(i), in_right->GetChild(i)};
                // Either side may hold the sub-query. For `ts = (SELECT ?)`, side 0 is ts, which
                // has no marker and is passed over; side 1 yields the marker, other is ts, and the
                // marker takes the type of ts.
                for (int side = 0; side < 2; ++side)
                {
                    std::vector<AENode*> between;
                    AEParameter* marker = MarkerOfScalarSubQuery(sides[side], &between);
                    AENode* other = sides[1 - side];
                    // The counterpart needs a type of its own to give. In `? = (SELECT ?)` or
                    // `(SELECT ?) = (SELECT ?)` neither side has one, so the marker keeps the type
                    // it was built with.
                    if ((nullptr == marker) || AEUtils::IsParameterOrNegatedParameter(other) ||
                        (nullptr != MarkerOfScalarSubQuery(other)))
                    {
                        continue;
                    }
                    // The nodes between the sub-query and its marker go along, since they were
                    // built while the marker still had its earlier type.
                    marker->TakeTypeOfCounterpart(other->GetAsValueExpr()->GetMetadata(), between);
                }
            }
        }

        /// Whether the IS / IS NOT flag of a predicate says NOT.
        bool IsNegated(PSParseNode* in_flag)
        {
            QUARN_ASSERT(PS_NT_IS_OR_IS_NOT == in_flag->GetNonTerminalType());
            return PS_FLAG_NOT == in_flag->GetFlagValue();
        }

        // Takes ownership of the predicate and returns either that same node or an AENot that now
        // owns it.
        Support::AutoPtr<AEBooleanExpr> NegatedIf(bool in_negated, Support::AutoPtr<AEBooleanExpr> in_predicate)
        {
            if (in_negated)
            {
                return Support::AutoPtr<AEBooleanExpr>(new AENot(std::move(in_predicate)));
            }
            return in_predicate;
        }
    }

    void AEComparisonPredicateBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node)
    {
        // The comparison operator is the type of the parse node itself; the two children are just
        // its operands.
        const QRComparisonType type = AEUtils::TranslatePTComparisonType(in_node.GetNonTerminalType());
        CheckChildren(&in_node, 2);
        Support::AutoPtr<AEValueList> left = BuildRow(GetQueryScope(), in_node.GetChild(0));
        Support::AutoPtr<AEValueList> right = BuildRow(GetQueryScope(), in_node.GetChild(1));
        // Comes before the AEComparison is made, so that the comparison is constructed from
        // operands whose markers already have their final type. It also needs both lists, which
        // are moved away on the next line.
        TypeSubQueryMarkers(left.Get(), right.Get());
        m_nodePtr.Reset(new AEComparison(ContextOf(GetQueryScope()), type, std::move(left), std::move(right)));
    }

    void AEBetweenPredicateBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node)
    {
        if (PS_NT_BETWEEN != in_node.GetNonTerminalType())
        {
            QR_THROW_INVALID_OPERATION("VisitNonTerminalParseNode");
        }
        // The children are the tested row, the IS / IS NOT flag, and an AND node holding the two
        // bounds.
        CheckChildren(&in_node, 3);
        const Support::SharedPtr<AEQueryScope>& scope = GetQueryScope();
        // One tested row per comparison: the two never share a node.
        Support::AutoPtr<AEValueList> tested = BuildRow(scope, in_node.GetChild(0));
        Support::AutoPtr<AEValueList> testedAgain = BuildRow(scope, in_node.GetChild(0));
        PSParseNode* range = in_node.GetChild(2);
        QUARN_ASSERT(PS_NT_AND == range->GetNonTerminalType());
        // The bounds sit one level deeper, so the check above does not cover them.
        CheckChildren(range, 2);
        Support::AutoPtr<AEValueList> lower = BuildRow(scope, range->GetChild(0));
        Support::AutoPtr<AEValueList> upper = BuildRow(scope, range->GetChild(1));
        DSIExtDataEngineContext* context = ContextOf(scope);
        // Negation is expressed by the opposite comparisons joined with OR, not by an AENot around
        // the AND.
        if (IsNegated(in_node.GetChild(1)))
        {
            // `x NOT BETWEEN 1 AND 5` becomes `x < 1 OR x > 5`. For x = 7 the first is false and
            // the second true, so the row qualifies; for x = 5 both are false. Each comparison
            // takes over the lists moved into it.
            Support::AutoPtr<AEBooleanExpr> below(new AEComparison(context, QR_COMP_LT, std::move(tested), std::move(lower)));
            Support::AutoPtr<AEBooleanExpr> above(
                new AEComparison(context, QR_COMP_GT, std::move(testedAgain), std::move(upper)));
            m_nodePtr.Reset(new AEOr(std::move(below), std::move(above)));
        }
        else
        {
            // `x BETWEEN 1 AND 5` becomes `x >= 1 AND x <= 5`, so both bounds belong to the range:
            // x = 5 passes both tests, x = 6 fails the second.
            Support::AutoPtr<AEBooleanExpr> from(new AEComparison(context, QR_COMP_GE, std::move(tested), std::move(lower)));
            Support::AutoPtr<AEBooleanExpr> to(new AEComparison(context, QR_COMP_LE, std::move(testedAgain), std::move(upper)));
            m_nodePtr.Reset(new AEAnd(std::move(from), std::move(to)));
        }
    }

    void AEQuantifiedComparisonPredicateBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node)
    {
        QUARN_ASSERT(PS_NT_QUANTIFIED_COMPARISON_PREDICATE == in_node.GetNonTerminalType());
        CheckChildren(&in_node, 2);
        PSParseNode* comparison = in_node.GetChild(0);
        PSParseNode* quantifier = in_node.GetChild(1);
        const QRComparisonType type = AEUtils::TranslatePTComparisonType(comparison->GetNonTerminalType());
        // The operands hang below the comparison node, not below in_node, and need their own
        // check. The second of them is the sub-query.
        CheckChildren(comparison, 2);
        QUARN_ASSERT(PS_NT_QUANTIFIER == quantifier->GetNonTerminalType());
        const Support::SharedPtr<AEQueryScope>& scope = GetQueryScope();
        Support::AutoPtr<AEValueList> left = BuildRow(scope, comparison->GetChild(0));
        Support::AutoPtr<AESubQuery> subQuery = BuildSubQuery(scope, comparison->GetChild(1));
        // Done while the pointer still has the sub-query's own type; below, ownership passes on as
        // a plain relational expression.
        AESemantics::RejectSQWithMultiExprs(subQuery.Get());
        const QRQuantifier which = AEUtils::TranslatePTQuantifierFlag(quantifier->GetFlagValue());
        m_nodePtr.Reset(new AEQuantifiedComparison(ContextOf(scope), type, which, std::move(left),
                                                   Support::AutoPtr<AERelationalExpr>(std::move(subQuery))));
    }

    void AEInPredicateBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node)
    {
        if (PS_NT_IN != in_node.GetNonTerminalType())
        {
            QR_THROW_INVALID_OPERATION("VisitNonTerminalParseNode");
        }
        CheckChildren(&in_node, 3);
        const Support::SharedPtr<AEQueryScope>& scope = GetQueryScope();
        Support::AutoPtr<AEValueList> tested = BuildRow(scope, in_node.GetChild(0));
        PSParseNode* values = in_node.GetChild(2);
        Support::AutoPtr<AENode> right;
        // The data type is tested first, so that the non-terminal type is only asked of a parent
        // node. Whatever is not a value list is built as a sub-query.
        if ((PS_DT_PARENT == values->GetDataType()) && (PS_NT_VALUE_LIST == values->GetNonTerminalType()))
        {
            Support::AutoPtr<AEValueList> list(new AEValueList());
            AEValueExprBuilder builder(scope);
            // Each entry is built as a single value, not as a row, and in the order written. An
            // empty list passes through here without an error.
            for (quarn_uint32 i = 0; i < values->GetChildCount(); ++i)
            {
                list->AddNode(builder.Build(values->GetChild(i)));
            }
            right = std::move(list);
        }
        else
        {
            Support::AutoPtr<AESubQuery> subQuery = BuildSubQuery(scope, values);
            AESemantics::RejectSQWithMultiExprs(subQuery.Get());
            right = std::move(subQuery);
        }
        // The flag is the middle child; `x NOT IN (1, 2)` ends up as an AENot over the IN
        // predicate for `x IN (1, 2)`.
        const bool negated = IsNegated(in_node.GetChild(1));
        Support::AutoPtr<AEBooleanExpr> in(new AEInPredicate(ContextOf(scope), std::move(tested), std::move(right)));
        m_nodePtr = NegatedIf(negated, std::move(in));
    }

    void AELikePredicateBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node)
    {
        if (PS_NT_LIKE != in_node.GetNonTerminalType())
        {
            QR_THROW_INVALID_OPERATION("VisitNonTerminalParseNode");
        }
        // CheckChildren does not fit here: the fourth child must have its place but may be null,
        // which means that no ESCAPE was written.
        if ((4 != in_node.GetChildCount()) || IsNull(in_node.GetChild(0)) || IsNull(in_node.GetChild(1)) ||
            IsNull(in_node.GetChild(2)))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        const Support::SharedPtr<AEQueryScope>& scope = GetQueryScope();
        Support::SharedPtr<AEValueExpr> value = BuildValue(scope, in_node.GetChild(0));
        Support::SharedPtr<AEValueExpr> pattern = BuildValue(scope, in_node.GetChild(2));
        const bool negated = IsNegated(in_node.GetChild(1));
        // Stays null without an ESCAPE clause, and the predicate is constructed with that null.
        Support::SharedPtr<AEValueExpr> escape;
        if (!IsNull(in_node.GetChild(3)))
        {
            escape = BuildValue(scope, in_node.GetChild(3));
        }
        Support::AutoPtr<AEBooleanExpr> like(
            new AELikePredicate(ContextOf(scope), std::move(value), std::move(pattern), std::move(escape)));
        m_nodePtr = NegatedIf(negated, std::move(like));
    }

    void AEExistsPredicateBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node)
    {
        CheckChildren(&in_node, 1);
        // The last argument tells the relational builder that the rows are only tested for
        // existence. Unlike IN and the quantified comparison, no check on the sub-query's
        // expressions follows, so `EXISTS (SELECT a, b FROM t)` is not refused here.
        Support::AutoPtr<AESubQuery> subQuery = BuildSubQuery(GetQueryScope(), in_node.GetChild(0), true);
        m_nodePtr.Reset(new AEExistsPredicate(Support::AutoPtr<AERelationalExpr>(std::move(subQuery))));
    }

    void AENullPredicateBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node)
    {
        CheckChildren(&in_node, 2);
        // The tested operand is a row, so more than one value may stand before IS NULL.
        Support::AutoPtr<AEValueList> tested = BuildRow(GetQueryScope(), in_node.GetChild(0));
        const bool negated = IsNegated(in_node.GetChild(1));
        Support::AutoPtr<AEBooleanExpr> test(new AENullPredicate(std::move(tested)));
        // IS NOT NULL is the null test under an AENot, since AENullPredicate is given no flag of
        // its own.
        m_nodePtr = NegatedIf(negated, std::move(test));
    }
}
}
