// DSIExtSimpleAggregationHandler: an argument reduced to a literal or a
// column index, and the result types the plain operations default to.
#include "SQLEngine/Passdown/DSIExtSimpleAggregationHandler.h"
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
    bool DSIExtSimpleAggregationHandler::SetAggregateFn(quarn_int32 in_functionId,
                                                        Support::SqlTypeMetadata* /* in_resultType */)
    {
        return SetAggregateFn(in_functionId);
    }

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
            return SetAggregateColumn(in_functionId, column.m_colIndex, in_isDistinct);
        }
        return false;
    }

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
        return GetTableColRef(in_expression, column) && SetGroupingColumn(column.m_colIndex);
    }

    bool DSIExtSimpleAggregationHandler::SetAggregateColumn(quarn_int32 in_functionId, quarn_uint16 in_column,
                                                            bool in_isDistinct, Support::SqlTypeMetadata*)
    {
        return SetAggregateColumn(in_functionId, in_column, in_isDistinct);
    }

    bool DSIExtSimpleAggregationHandler::SetCustomAggregateColumn(const Support::quarn_wstring& in_name,
                                                                  quarn_uint16 in_column, bool in_isDistinct,
                                                                  Support::SqlTypeMetadata*)
    {
        return SetCustomAggregateColumn(in_name, in_column, in_isDistinct);
    }

    bool DSIExtSimpleAggregationHandler::SetAggregateLiteral(quarn_int32 in_functionId, AELiteral* in_literal,
                                                             bool in_isDistinct, Support::SqlTypeMetadata*)
    {
        return SetAggregateLiteral(in_functionId, in_literal, in_isDistinct);
    }

    bool DSIExtSimpleAggregationHandler::SetCustomAggregateLiteral(const Support::quarn_wstring& in_name,
                                                                   AELiteral* in_literal, bool in_isDistinct,
                                                                   Support::SqlTypeMetadata*)
    {
        return SetCustomAggregateLiteral(in_name, in_literal, in_isDistinct);
    }
}
}
