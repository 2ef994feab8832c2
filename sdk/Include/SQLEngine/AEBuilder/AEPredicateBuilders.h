// The predicate builders under the boolean builder: comparisons, BETWEEN,
// quantified comparisons, IN, LIKE, EXISTS and the null test.  Each builds one
// predicate over its operands' rows and values in the boolean builder's scope.
#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Boolean/AEExistsPredicate.h"
#include "SQLEngine/AETree/Boolean/AEQuantifiedComparison.h"

#include <utility>

namespace Quarn
{
namespace SQLEngine
{
// The visit override is only declared here, so each generated class needs its own definition of
// it, which must set m_nodePtr before returning because Build asserts that it is not null. Node
// kinds other than non-terminals still reach DefaultVisit and raise "InvalidParseTree". The result
// is an AutoPtr, so Build moves it to the caller and the builder keeps nothing.
#define QUARN_AE_PREDICATE_BUILDER(Name, Node)                                                                 \
    class Name : public AEBuilderBaseT<Node, Support::AutoPtr<Node>>                                           \
    {                                                                                                          \
    public:                                                                                                    \
        explicit Name(Support::SharedPtr<AEQueryScope> in_queryScope) : AEBuilderBaseT(std::move(in_queryScope)) \
        {                                                                                                      \
        }                                                                                                      \
        void VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node) override;                              \
    };

    // The second argument fixes what Build returns: AEComparisonPredicateBuilder gives an
    // AutoPtr<AEComparison>, so callers keep the concrete type, while AEInPredicateBuilder gives
    // an AutoPtr<AEBooleanExpr> and promises no more than a boolean node. The macro supplies the
    // closing semicolon, and further uses must come before the #undef.
    QUARN_AE_PREDICATE_BUILDER(AEComparisonPredicateBuilder, AEComparison)
    QUARN_AE_PREDICATE_BUILDER(AEBetweenPredicateBuilder, AEBooleanExpr)
    QUARN_AE_PREDICATE_BUILDER(AEQuantifiedComparisonPredicateBuilder, AEQuantifiedComparison)
    QUARN_AE_PREDICATE_BUILDER(AEInPredicateBuilder, AEBooleanExpr)
    QUARN_AE_PREDICATE_BUILDER(AELikePredicateBuilder, AEBooleanExpr)
    QUARN_AE_PREDICATE_BUILDER(AEExistsPredicateBuilder, AEExistsPredicate)
    QUARN_AE_PREDICATE_BUILDER(AENullPredicateBuilder, AEBooleanExpr)

#undef QUARN_AE_PREDICATE_BUILDER
}
}
