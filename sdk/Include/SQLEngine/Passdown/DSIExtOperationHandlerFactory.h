// DSIExtOperationHandlerFactory: the data engine's offer to take work (filters,
// projections, aggregations, TOP) off the SQL engine during optimisation.  A
// data engine without passdown makes none; a factory that overrides nothing
// makes no handler, and the engine does the work itself.
#pragma once

#include "SQLEngine/Core/DSIExtResultSet.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace SQLEngine
{
    class DSIExtAbstractAggregationHandler;
    class DSIExtAbstractBooleanExprHandler;
    class DSIExtAbstractTopHandler;

    /// The handlers of the operators that only the optimizer's own passes
    /// take; a data source that offers none of them needs nothing more.
    class DSIExtOperatorHandler
    {
    public:
        virtual ~DSIExtOperatorHandler() = default;
    };

    class DSIExtOperationHandlerFactory
    {
    public:
        virtual ~DSIExtOperationHandlerFactory();

        /// The statement's number of parameter sets, at least 1.
        virtual void SetParameterSetCount(quarn_uint32 in_count);
        quarn_uint32 GetParameterSetCount() const { return m_parameterSetCount; }

        virtual Support::AutoPtr<DSIExtAbstractAggregationHandler> CreateAggregationHandler(
            Support::SharedPtr<DSIExtResultSet> in_table);
        virtual Support::AutoPtr<DSIExtAbstractBooleanExprHandler> CreateFilterHandler(
            Support::SharedPtr<DSIExtResultSet> in_table);
        virtual Support::AutoPtr<DSIExtOperatorHandler> CreateJoinHandler(Support::SharedPtr<DSIExtResultSet> in_left,
                                                                          Support::SharedPtr<DSIExtResultSet> in_right,
                                                                          quarn_int32 in_joinKind);
        virtual Support::AutoPtr<DSIExtOperatorHandler> CreateUnionHandler();
        virtual Support::AutoPtr<DSIExtOperatorHandler> CreateUnpivotHandler(Support::SharedPtr<DSIExtResultSet> in_table);
        virtual Support::AutoPtr<DSIExtOperatorHandler> CreateExceptHandler();
        virtual Support::AutoPtr<DSIExtOperatorHandler> CreateIntersectHandler();
        virtual Support::AutoPtr<DSIExtOperatorHandler> CreatePivotHandler(Support::SharedPtr<DSIExtResultSet> in_table);
        virtual Support::AutoPtr<DSIExtOperatorHandler> CreateDistinctHandler();
        virtual Support::AutoPtr<DSIExtOperatorHandler> CreateNativeRelationalExprHandler();
        virtual Support::AutoPtr<DSIExtAbstractTopHandler> CreateTopHandler(Support::SharedPtr<DSIExtResultSet> in_table);
        virtual Support::AutoPtr<DSIExtOperatorHandler> CreateSortHandler(Support::SharedPtr<DSIExtResultSet> in_table);

        /// A projection over a table (a DSIExtAbstractProjectionHandler), or null.
        virtual Support::AutoPtr<DSIExtOperatorHandler> CreateProjectionHandler(Support::SharedPtr<DSIExtResultSet> in_table);
        /// A projection of a query without FROM clause, or null.
        virtual Support::AutoPtr<DSIExtOperatorHandler> CreateDummyTableProjectionHandler();

    private:
        quarn_uint32 m_parameterSetCount = 1;
    };
}
}
