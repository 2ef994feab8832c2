// DSIExtAbstractAggregationHandler: a data source's handler of an aggregation
// directly over one of its tables.  Passdown offers each item of the
// aggregation's output list and, when every item was accepted, asks for the
// table that delivers one column per item (DSIExtSimpleAggregationHandler
// turns the offers into plain ones).
#pragma once

#include "SQLEngine/Core/DSIExtResultSet.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace Support
{
    class SqlTypeMetadata;
}

namespace SQLEngine
{
    class AEAggregate;
    class AELiteral;
    class AEValueExpr;

    /// The engine's aggregate function ids.
    enum DSIExtAggregateFunctionId : quarn_int32
    {
        DSIEXT_AGGR_AVG = 0,
        DSIEXT_AGGR_COUNT = 1,
        DSIEXT_AGGR_COUNT_STAR = 2,
        DSIEXT_AGGR_MAX = 3,
        DSIEXT_AGGR_MIN = 4,
        DSIEXT_AGGR_STDDEV = 5,
        DSIEXT_AGGR_STDDEV_POP = 6,
        DSIEXT_AGGR_SUM = 7,
        DSIEXT_AGGR_VAR = 8,
        DSIEXT_AGGR_VAR_POP = 9
    };

    class DSIExtAbstractAggregationHandler
    {
    public:
        virtual ~DSIExtAbstractAggregationHandler() = default;

        /// The table that replaces the aggregation, or null.
        virtual Support::SharedPtr<DSIExtResultSet> Passdown(AEAggregate* in_node);

        virtual Support::SharedPtr<DSIExtResultSet> CreateResult() = 0;

        virtual bool SetAggregateFn(quarn_int32 in_functionId) = 0;
        virtual bool SetAggregateFn(quarn_int32 in_functionId, Support::SqlTypeMetadata* in_resultType) = 0;
        virtual bool SetAggregateFn(quarn_int32 in_functionId, AEValueExpr* in_argument, bool in_isDistinct) = 0;
        virtual bool SetAggregateFn(quarn_int32 in_functionId, AEValueExpr* in_argument, bool in_isDistinct,
                                    Support::SqlTypeMetadata* in_resultType) = 0;
        virtual bool SetCustomAggregateFn(const Support::quarn_wstring& in_name, AEValueExpr* in_argument,
                                          bool in_isDistinct) = 0;
        virtual bool SetCustomAggregateFn(const Support::quarn_wstring& in_name, AEValueExpr* in_argument,
                                          bool in_isDistinct, Support::SqlTypeMetadata* in_resultType) = 0;
        virtual bool SetGroupingExpr(AEValueExpr* in_expression) = 0;
    };
}
}
