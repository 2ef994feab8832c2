// The handlers a data source makes for the relational operators that the
// optimizer offers it whole: projections, DISTINCT, PIVOT, UNPIVOT, set
// operations, native relational expressions, sorts and joins.  The factory
// hands them out as DSIExtOperatorHandler; the optimizer asks each for the
// interface of the operator it offers, and a handler of another interface is
// the data source's error.
#pragma once

#include "SQLEngine/Passdown/DSIExtAbstractBooleanExprHandler.h"
#include "SQLEngine/Passdown/DSIExtAbstractProjectionHandler.h"
#include "SQLEngine/Passdown/DSIExtOperationHandlerFactory.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEDistinct;
    class AENativeRelationalExpr;
    class AEPivot;
    class AEProject;
    class AERelationalExpr;
    class AESetOperationExpr;
    class AESort;
    class AEUnpivot;

    class DSIExtAbstractDistinctHandler : public DSIExtOperatorHandler
    {
    public:
        virtual Support::SharedPtr<DSIExtResultSet> Passdown(AEDistinct* in_node) = 0;
    };

    class DSIExtAbstractPivotHandler : public DSIExtOperatorHandler
    {
    public:
        virtual Support::SharedPtr<DSIExtResultSet> Passdown(AEPivot* in_node) = 0;
    };

    class DSIExtAbstractUnpivotHandler : public DSIExtOperatorHandler
    {
    public:
        virtual Support::SharedPtr<DSIExtResultSet> Passdown(AEUnpivot* in_node) = 0;
    };

    /// UNION, EXCEPT or INTERSECT of two tables of the data source.
    class DSIExtAbstractSetOperationHandler : public DSIExtOperatorHandler
    {
    public:
        virtual Support::SharedPtr<DSIExtResultSet> Passdown(AESetOperationExpr* in_node) = 0;
    };

    class DSIExtAbstractNativeRelationalExprHandler : public DSIExtOperatorHandler
    {
    public:
        virtual Support::SharedPtr<DSIExtResultSet> Passdown(AENativeRelationalExpr* in_node) = 0;
    };

    /// A sort: Passdown answers how many of the node's sort keys the
    /// data source honours and sets io_order to the ordering it delivers (1:
    /// the sort stays with the engine); GetResult is the sorted table.
    class DSIExtAbstractSortHandler : public DSIExtOperatorHandler
    {
    public:
        virtual quarn_uint16 Passdown(AESort* in_node, quarn_int32& io_order) = 0;
        virtual Support::SharedPtr<DSIExtResultSet> GetResult() = 0;
    };

    /// A join of two tables: offered its condition like a filter; TakeResult
    /// is the joined table, which resolves the columns of both inputs.
    class DSIExtAbstractJoinHandler : public DSIExtOperatorHandler, public DSIExtAbstractBooleanExprHandler
    {
    };
}
}
