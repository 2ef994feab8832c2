// VariableWidthCellConverter: delivers one character or binary cell of a
// result column in parts, through an output data strategy chosen by the
// target C type and the encodings, over a result-set adaptor of the column
// (or over an output parameter's value).  The cursor keeps one per bound
// column and one per column read with SQLGetData, the output parameter
// iterator one per character or binary output parameter, and each restarts
// it before a new value.
#pragma once

#include "ODBC/DataProcessing/OutputDataStrategy.h"
#include "ODBC/DataProcessing/OutputParamAdaptor.h"
#include "ODBC/DataProcessing/ResultSetAdaptor.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace ODBC
{
    class VariableWidthCellConverter
    {
    public:
        /// in_column is the column number (1-based); in_readAhead: truncated
        /// parts report the whole length by reading ahead.
        VariableWidthCellConverter(DSI::IConnection* in_connection, DiagManager* in_diagManager,
                                   DSI::IResult* in_result, quarn_uint16 in_column, bool in_readAhead);
        /// For output parameter in_parameter (1-based) whose value is
        /// in_value (not owned); no reading ahead.
        VariableWidthCellConverter(DSI::IConnection* in_connection, DiagManager* in_diagManager,
                                   quarn_uint16 in_parameter, Support::SqlData* in_value);
        ~VariableWidthCellConverter();

        VariableWidthCellConverter(const VariableWidthCellConverter&) = delete;
        VariableWidthCellConverter& operator=(const VariableWidthCellConverter&) = delete;

        /// Chooses the strategy for the target's C type (SQL_C_DEFAULT: the
        /// column's default C type) and points it at the target.
        void SetTarget(Support::SqlCData* in_target);

        /// Replaces the strategy by the one for the C type.
        void SetOutputStrategy(quarn_int16 in_cType);

        /// Before a new value.
        void Restart();

        /// The application reads the rest of a value in further calls
        /// (SQLGetData); see OutputDataStrategy::SetPartsContinue.
        void SetPartsContinue(bool in_partsContinue)
        {
            m_partsContinue = in_partsContinue;
            m_adaptor->SetKeepsWholeValue(in_partsContinue);
            if (m_strategy)
            {
                m_strategy->SetPartsContinue(in_partsContinue);
            }
        }

        /// The value handed out from now on (output parameters).
        void ResetSqlData(Support::SqlData* in_value) { m_adaptor->ResetSqlData(in_value); }

        void SetRowNumber(quarn_int32 in_row) { m_row = in_row; }
        quarn_int32 GetRowNumber() const { return m_row; }

        /// Null until SetTarget.
        OutputDataStrategy* GetStrategy() const { return m_strategy.Get(); }

        /// The C type SQL_C_DEFAULT stands for on this column.
        quarn_int16 ResolveCType(quarn_int16 in_cType) const;

        OutputDataResult Convert(SQLLEN* io_length, SQLLEN* io_indicator)
        {
            return m_strategy->Convert(io_length, io_indicator);
        }

    private:
        DSI::IConnection* m_connection;
        DiagManager* m_diagManager;
        Support::AutoPtr<OutputDataAdaptor> m_adaptor;
        Support::AutoPtr<OutputDataStrategy> m_strategy;
        quarn_int32 m_row = 1;
        bool m_readAhead;
        bool m_partsContinue = false;
    };
}
}
