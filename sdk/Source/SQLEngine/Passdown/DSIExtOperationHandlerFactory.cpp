// The factory's defaults: no handler of any kind.
#include "SQLEngine/Passdown/DSIExtOperationHandlerFactory.h"

#include "SQLEngine/Passdown/DSIExtAbstractAggregationHandler.h"
#include "SQLEngine/Passdown/DSIExtAbstractBooleanExprHandler.h"
#include "SQLEngine/Passdown/DSIExtAbstractTopHandler.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    DSIExtOperationHandlerFactory::~DSIExtOperationHandlerFactory() = default;

    void DSIExtOperationHandlerFactory::SetParameterSetCount(quarn_uint32 in_count)
    {
        QUARN_ASSERT(0 < in_count);
        m_parameterSetCount = in_count;
    }

    Support::AutoPtr<DSIExtAbstractAggregationHandler> DSIExtOperationHandlerFactory::CreateAggregationHandler(
        Support::SharedPtr<DSIExtResultSet> /* in_table */)
    {
        return {};
    }

    Support::AutoPtr<DSIExtAbstractBooleanExprHandler> DSIExtOperationHandlerFactory::CreateFilterHandler(
        Support::SharedPtr<DSIExtResultSet> /* in_table */)
    {
        return {};
    }

    Support::AutoPtr<DSIExtOperatorHandler> DSIExtOperationHandlerFactory::CreateJoinHandler(
        Support::SharedPtr<DSIExtResultSet> /* in_left */, Support::SharedPtr<DSIExtResultSet> /* in_right */,
        quarn_int32 /* in_joinKind */)
    {
        return {};
    }

    Support::AutoPtr<DSIExtOperatorHandler> DSIExtOperationHandlerFactory::CreateUnionHandler() { return {}; }

    Support::AutoPtr<DSIExtOperatorHandler> DSIExtOperationHandlerFactory::CreateUnpivotHandler(
        Support::SharedPtr<DSIExtResultSet> /* in_table */)
    {
        return {};
    }

    Support::AutoPtr<DSIExtOperatorHandler> DSIExtOperationHandlerFactory::CreateExceptHandler() { return {}; }

    Support::AutoPtr<DSIExtOperatorHandler> DSIExtOperationHandlerFactory::CreateIntersectHandler() { return {}; }

    Support::AutoPtr<DSIExtOperatorHandler> DSIExtOperationHandlerFactory::CreatePivotHandler(
        Support::SharedPtr<DSIExtResultSet> /* in_table */)
    {
        return {};
    }

    Support::AutoPtr<DSIExtOperatorHandler> DSIExtOperationHandlerFactory::CreateDistinctHandler() { return {}; }

    Support::AutoPtr<DSIExtOperatorHandler> DSIExtOperationHandlerFactory::CreateNativeRelationalExprHandler()
    {
        return {};
    }

    Support::AutoPtr<DSIExtAbstractTopHandler> DSIExtOperationHandlerFactory::CreateTopHandler(
        Support::SharedPtr<DSIExtResultSet> /* in_table */)
    {
        return {};
    }

    Support::AutoPtr<DSIExtOperatorHandler> DSIExtOperationHandlerFactory::CreateSortHandler(
        Support::SharedPtr<DSIExtResultSet> /* in_table */)
    {
        return {};
    }

    Support::AutoPtr<DSIExtOperatorHandler> DSIExtOperationHandlerFactory::CreateProjectionHandler(
        Support::SharedPtr<DSIExtResultSet> /* in_table */)
    {
        return {};
    }

    Support::AutoPtr<DSIExtOperatorHandler> DSIExtOperationHandlerFactory::CreateDummyTableProjectionHandler()
    {
        return {};
    }
}
}
