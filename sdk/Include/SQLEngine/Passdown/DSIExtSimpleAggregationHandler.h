// DSIExtSimpleAggregationHandler: an aggregation handler that turns the
// offers of passdown into plain ones: a column index, a literal, a function
// id.  A data source implements the plain operations only.
#pragma once

#include "SQLEngine/Passdown/DSIExtAbstractAggregationHandler.h"

namespace Quarn
{
namespace SQLEngine
{
    // Puts two layers of virtual methods in one class: the overrides take an argument as an
    // expression node, and the column and literal operations take the reduced form a data source
    // works with. The basic form of each reduced operation is pure, so a concrete handler must
    // supply it, while the forms with a result type have a default. Each operation answers with a
    // bool.
    class DSIExtSimpleAggregationHandler : public DSIExtAbstractAggregationHandler
    {
    public:
        // Declared pure again, so a concrete subclass has to define it; an aggregate without an
        // argument has nothing to reduce to a column or literal.
        bool SetAggregateFn(quarn_int32 in_functionId) override = 0;
        bool SetAggregateFn(quarn_int32 in_functionId, Support::SqlTypeMetadata* in_resultType) override;
        bool SetAggregateFn(quarn_int32 in_functionId, AEValueExpr* in_argument, bool in_isDistinct) override;
        bool SetAggregateFn(quarn_int32 in_functionId, AEValueExpr* in_argument, bool in_isDistinct,
                            Support::SqlTypeMetadata* in_resultType) override;
        bool SetCustomAggregateFn(const Support::quarn_wstring& in_name, AEValueExpr* in_argument,
                                  bool in_isDistinct) override;
        bool SetCustomAggregateFn(const Support::quarn_wstring& in_name, AEValueExpr* in_argument, bool in_isDistinct,
                                  Support::SqlTypeMetadata* in_resultType) override;
        bool SetGroupingExpr(AEValueExpr* in_expression) override;

        virtual bool SetAggregateColumn(quarn_int32 in_functionId, quarn_uint16 in_column, bool in_isDistinct) = 0;
        // Not pure, so a subclass may implement the form without a result type alone. Overriding
        // just one overload hides the other from calls made through the subclass's own type;
        // virtual calls through this class still reach both.
        virtual bool SetAggregateColumn(quarn_int32 in_functionId, quarn_uint16 in_column, bool in_isDistinct,
                                        Support::SqlTypeMetadata* in_resultType);
        // The name arrives by reference, so a handler that needs it after the call must keep a
        // copy.
        virtual bool SetCustomAggregateColumn(const Support::quarn_wstring& in_name, quarn_uint16 in_column,
                                              bool in_isDistinct) = 0;
        virtual bool SetCustomAggregateColumn(const Support::quarn_wstring& in_name, quarn_uint16 in_column,
                                              bool in_isDistinct, Support::SqlTypeMetadata* in_resultType);
        virtual bool SetAggregateLiteral(quarn_int32 in_functionId, AELiteral* in_literal, bool in_isDistinct) = 0;
        virtual bool SetAggregateLiteral(quarn_int32 in_functionId, AELiteral* in_literal, bool in_isDistinct,
                                         Support::SqlTypeMetadata* in_resultType);
        virtual bool SetCustomAggregateLiteral(const Support::quarn_wstring& in_name, AELiteral* in_literal,
                                               bool in_isDistinct) = 0;
        virtual bool SetCustomAggregateLiteral(const Support::quarn_wstring& in_name, AELiteral* in_literal,
                                               bool in_isDistinct, Support::SqlTypeMetadata* in_resultType);
        // Grouping has no literal counterpart, unlike the aggregates: a column is the only plain
        // form a grouping expression can take here.
        virtual bool SetGroupingColumn(quarn_uint16 in_column) = 0;
    };
}
}
