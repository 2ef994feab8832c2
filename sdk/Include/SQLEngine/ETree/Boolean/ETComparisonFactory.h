// ETComparisonFactory: the static factory of the comparison predicates. The
// type and the operator are resolved here, once per node, by choosing the
// node class; a node then evaluates rows with no further choice.
#pragma once

#include "SQLEngine/Core/QRUtils.h"
#include "SQLEngine/ETree/ETNode.h"
#include "Support/AutoPtr.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace DSI
{
    class DSIColumnMetadata;
}
namespace Support
{
    class SqlTypeMetadata;
}
namespace SQLEngine
{
    enum QRQuantifier : int;
    class DSIExtCustomObjectFactory;
    using DSIExtCustomFunctorFactory = DSIExtCustomObjectFactory;
    class ETRelationalExpr;

    class ETComparisonFactory
    {
    public:
        /// The comparison of two operands brought to in_metadata. A null
        /// operand or type throws the invalid-argument error before the
        /// functor factory is asked; a functor it supplies makes a plain
        /// ETComparison whatever the type. Otherwise the collation metadata
        /// must carry a collation and the type picks the node (see
        /// ETComparisonTypeDispatch.h); binary types are refused with the
        /// invalid-operation error "MakeNewComparison", unknown codes with
        /// "InvalidSqlDataType", operators outside EQ to LE with the
        /// invalid-argument error.
        static Support::AutoPtr<ETBooleanExpr> MakeNewComparison(
            QRComparisonType in_compType, const Support::SqlTypeMetadata* in_metadata,
            const DSI::DSIColumnMetadata* in_collationMetadata, Support::SharedPtr<ETValueExpr> in_leftOperand,
            Support::SharedPtr<ETValueExpr> in_rightOperand, DSIExtCustomFunctorFactory* in_functorFactory,
            bool in_isEmptyStringNull);

        /// A value against every row of a one-column sub-query (ALL, ANY).
        static Support::AutoPtr<ETBooleanExpr> MakeNewQuantifiedComparison(
            QRQuantifier in_quantifier, QRComparisonType in_compType, Support::SqlTypeMetadata* in_metadata,
            DSI::DSIColumnMetadata* in_collationMetadata, Support::SharedPtr<ETValueExpr> in_leftOperand,
            Support::AutoPtr<ETRelationalExpr> in_rightOperand, bool in_isEmptyStringNull);

        /// IN over a one-column sub-query.
        static Support::AutoPtr<ETBooleanExpr> MakeNewInPredicate(
            Support::SqlTypeMetadata* in_metadata, DSI::DSIColumnMetadata* in_collationMetadata,
            Support::SharedPtr<ETValueExpr> in_leftOperand, Support::AutoPtr<ETRelationalExpr> in_rightOperand,
            DSIExtCustomFunctorFactory* in_functorFactory, bool in_isEmptyStringNull);
    };
}
}
