// The aggregation passdown bases: each output-list item offered in order,
// and the simple handler's reduction of an argument to a literal or a
// column index.
#include "SQLEngine/Passdown/DSIExtAbstractAggregationHandler.h"

#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Value/AECustomAggregateFn.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/DSIExtColumnRef.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    // Offers the output list item by item and builds a result only if the handler accepts them
    // all. An empty pointer means the aggregation as a whole was declined; there is no partial
    // passdown.
    Support::SharedPtr<DSIExtResultSet> DSIExtAbstractAggregationHandler::Passdown(AEAggregate* in_node)
    {
        QUARN_ASSERT(nullptr != in_node);
        AEValueList* items = in_node->GetAggregateList();
        QUARN_ASSERT(nullptr != items);
        // Items are offered in list order, so a handler can line up its result columns with the
        // order of the calls. For a list of region, SUM(x) it gets SetGroupingExpr first and then
        // SetAggregateFn.
        for (quarn_uint32 i = 0; i < items->GetChildCount(); ++i)
        {
            AEValueExpr* item = static_cast<AEValueExpr*>(items->GetChild(i));
            bool accepted = false;
            switch (item->GetNodeType())
            {
                // COUNT(*) has no argument to offer, so it uses the overload that takes only a
                // function id and a result type.
                case AE_NT_VX_COUNTSTAR:
                {
                    AERelationalExpr* operand = in_node->GetOperand();
                    // With no argument to lead to a table, the operand itself must be one;
                    // anything else is raised as a logic error, not treated as a refusal.
                    if ((nullptr == operand) || (AE_NT_RX_TABLE != operand->GetNodeType()))
                    {
                        QR_THROW_LOGIC_ERROR();
                    }
                    accepted = SetAggregateFn(DSIEXT_AGGR_COUNT_STAR, item->GetMetadata());
                    break;
                }
                case AE_NT_VX_AGGR_FN:
                {
                    AEAggrFunction* function = static_cast<AEAggrFunction*>(item);
                    // The set quantifier is reduced to a flag: true for DISTINCT, false for any
                    // other value.
                    accepted = SetAggregateFn(function->GetAggrFnID(), function->GetOperand(),
                                              QR_SQ_DISTINCT == function->GetSetQuantifier(), function->GetMetadata());
                    break;
                }
                case AE_NT_VX_CUSTOM_AGGR_FN:
                {
                    AECustomAggregateFn* function = static_cast<AECustomAggregateFn*>(item);
                    // Custom aggregates are identified by name where the built-in ones carry an
                    // id; otherwise the arguments are the same.
                    accepted = SetCustomAggregateFn(function->GetAggrFnName(), function->GetOperand(),
                                                    QR_SQ_DISTINCT == function->GetSetQuantifier(),
                                                    function->GetMetadata());
                    break;
                }
                // Whatever is not an aggregate is taken as a grouping expression. That makes sense
                // only when the node has a grouping list, so its absence is a logic error.
                default:
                    if (!in_node->HasGroupingList())
                    {
                        QR_THROW_LOGIC_ERROR();
                    }
                    accepted = SetGroupingExpr(item);
                    break;
            }
            // The first refusal ends the walk. No call is made to undo items accepted earlier, so
            // the handler may be left holding part of the list.
            if (!accepted)
            {
                return {};
            }
        }
        // Reached only after all items were accepted, so CreateResult can count on a complete set
        // of calls.
        return CreateResult();
    }

    // The result type is dropped here. A handler that needs it has to override this overload; one
    // that doesn't can implement the single-argument form.
    bool DSIExtSimpleAggregationHandler::SetAggregateFn(quarn_int32 in_functionId,
                                                        Support::SqlTypeMetadata* /* in_resultType */)
    {
        return SetAggregateFn(in_functionId);
    }

    // Sorts the argument into a literal or a plain table column and refuses the rest, so SUM(x)
    // can go on as a column index while SUM(x + 1) is declined.
    bool DSIExtSimpleAggregationHandler::SetAggregateFn(quarn_int32 in_functionId, AEValueExpr* in_argument,
                                                        bool in_isDistinct)
    {
        QUARN_ASSERT(nullptr != in_argument);
        if (AE_NT_VX_LITERAL == in_argument->GetNodeType())
        {
            return SetAggregateLiteral(in_functionId, static_cast<AELiteral*>(in_argument), in_isDistinct);
        }
        DSIExtColumnRef column;
        if (GetTableColRef(in_argument, column))
        {
            // Only the index is passed on; the table that GetTableColRef also fills in is not, so
            // the receiving method has to know which table is meant.
            return SetAggregateColumn(in_functionId, column.m_colIndex, in_isDistinct);
        }
        return false;
    }

    // Passdown calls this form, with the result type. It sorts the argument as the shorter
    // overload does but keeps the type through to the literal and column methods, whose defaults
    // below then discard it.
    bool DSIExtSimpleAggregationHandler::SetAggregateFn(quarn_int32 in_functionId, AEValueExpr* in_argument,
                                                        bool in_isDistinct, Support::SqlTypeMetadata* in_resultType)
    {
        QUARN_ASSERT(nullptr != in_argument);
        if (AE_NT_VX_LITERAL == in_argument->GetNodeType())
        {
            return SetAggregateLiteral(in_functionId, static_cast<AELiteral*>(in_argument), in_isDistinct,
                                       in_resultType);
        }
        DSIExtColumnRef column;
        if (GetTableColRef(in_argument, column))
        {
            return SetAggregateColumn(in_functionId, column.m_colIndex, in_isDistinct, in_resultType);
        }
        return false;
    }

    // The same split as for built-in aggregates, keyed by name. The literal test comes first
    // because GetTableColRef recognises nothing but column nodes.
    bool DSIExtSimpleAggregationHandler::SetCustomAggregateFn(const Support::quarn_wstring& in_name,
                                                              AEValueExpr* in_argument, bool in_isDistinct)
    {
        QUARN_ASSERT(nullptr != in_argument);
        if (AE_NT_VX_LITERAL == in_argument->GetNodeType())
        {
            return SetCustomAggregateLiteral(in_name, static_cast<AELiteral*>(in_argument), in_isDistinct);
        }
        DSIExtColumnRef column;
        if (GetTableColRef(in_argument, column))
        {
            return SetCustomAggregateColumn(in_name, column.m_colIndex, in_isDistinct);
        }
        return false;
    }

    // The form Passdown uses for custom aggregates; the result type travels on to the literal or
    // column method.
    bool DSIExtSimpleAggregationHandler::SetCustomAggregateFn(const Support::quarn_wstring& in_name,
                                                              AEValueExpr* in_argument, bool in_isDistinct,
                                                              Support::SqlTypeMetadata* in_resultType)
    {
        QUARN_ASSERT(nullptr != in_argument);
        if (AE_NT_VX_LITERAL == in_argument->GetNodeType())
        {
            return SetCustomAggregateLiteral(in_name, static_cast<AELiteral*>(in_argument), in_isDistinct,
                                             in_resultType);
        }
        DSIExtColumnRef column;
        if (GetTableColRef(in_argument, column))
        {
            return SetCustomAggregateColumn(in_name, column.m_colIndex, in_isDistinct, in_resultType);
        }
        return false;
    }

    bool DSIExtSimpleAggregationHandler::SetGroupingExpr(AEValueExpr* in_expression)
    {
        QUARN_ASSERT(nullptr != in_expression);
        DSIExtColumnRef column;
        // The order matters: the index is set only when GetTableColRef succeeds, and && keeps
        // SetGroupingColumn from running otherwise. Grouping by a literal or a computed expression
        // is therefore refused.
        return GetTableColRef(in_expression, column) && SetGroupingColumn(column.m_colIndex);
    }

    // Default for handlers that don't care about the result type. The call inside picks the
    // three-argument overload by its argument count; passing the type along would make this method
    // call itself without end.
    bool DSIExtSimpleAggregationHandler::SetAggregateColumn(quarn_int32 in_functionId, quarn_uint16 in_column,
                                                            bool in_isDistinct, Support::SqlTypeMetadata*)
    {
        return SetAggregateColumn(in_functionId, in_column, in_isDistinct);
    }

    // Drops the type in the same way, so overriding the shorter overload is enough unless the
    // result type affects the answer.
    bool DSIExtSimpleAggregationHandler::SetCustomAggregateColumn(const Support::quarn_wstring& in_name,
                                                                  quarn_uint16 in_column, bool in_isDistinct,
                                                                  Support::SqlTypeMetadata*)
    {
        return SetCustomAggregateColumn(in_name, in_column, in_isDistinct);
    }

    // The literal node is handed on as it is, not converted to a value, so the receiver reads its
    // text and type itself.
    bool DSIExtSimpleAggregationHandler::SetAggregateLiteral(quarn_int32 in_functionId, AELiteral* in_literal,
                                                             bool in_isDistinct, Support::SqlTypeMetadata*)
    {
        return SetAggregateLiteral(in_functionId, in_literal, in_isDistinct);
    }

    // Last of the type-dropping defaults; it too must leave out the final argument to reach the
    // other overload.
    bool DSIExtSimpleAggregationHandler::SetCustomAggregateLiteral(const Support::quarn_wstring& in_name,
                                                                   AELiteral* in_literal, bool in_isDistinct,
                                                                   Support::SqlTypeMetadata*)
    {
        return SetCustomAggregateLiteral(in_name, in_literal, in_isDistinct);
    }
}
}
