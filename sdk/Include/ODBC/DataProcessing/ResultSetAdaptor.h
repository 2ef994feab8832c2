// ResultSetAdaptor: reads one column of the current row of a data store
// result in chunks, through the result's RetrieveData, into a value of the
// column's type that it owns.
#pragma once

#include "ODBC/DataProcessing/OutputDataAdaptor.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace Support
{
    class SqlDataFactory;
}

namespace DSI
{
    class IResult;
}

namespace ODBC
{
    class DiagManager;

    class ResultSetAdaptor : public OutputDataAdaptor
    {
    public:
        /// in_column is the column number (1-based). The warnings the result
        /// posts while it makes a value go to in_diagManager (not owned; may
        /// be null) as the statement's, not as the delivery's
        /// (DiagManager::SourceValueScope).
        ResultSetAdaptor(Support::SqlDataFactory* in_factory, DSI::IResult* in_result, quarn_uint16 in_column,
                         DiagManager* in_diagManager = nullptr);
        ~ResultSetAdaptor() override;

        Support::SqlData* GetData(quarn_uint64 in_offset, quarn_int32 in_maxSize) override;

        /// A result column always reads from the result: "InvalidSrcData".
        void ResetSqlData(Support::SqlData* in_value) override;

        /// A read from offset 0 then takes the whole value from the result,
        /// and every chunk comes from that copy with the exact length of
        /// the rest. A result that cannot hand the value over whole is read
        /// in chunks as before.
        void SetKeepsWholeValue(bool in_keepsWholeValue) override { m_keepsWholeValue = in_keepsWholeValue; }
        const Support::SqlData* GetWholeValue() const override
        {
            return (m_keepsWholeValue && m_holdsWholeValue) ? m_wholeValue.Get() : nullptr;
        }

    private:
        /// The chunk of the held value; its remaining length is exact.
        Support::SqlData* Slice(quarn_uint64 in_offset, quarn_int32 in_maxSize);

        DSI::IResult* m_result;
        DiagManager* m_diagManager;
        quarn_uint16 m_columnIndex;
        Support::AutoPtr<Support::SqlData> m_ownedValue;
        Support::SqlDataFactory* m_factory;
        Support::AutoPtr<Support::SqlData> m_wholeValue;
        bool m_keepsWholeValue = false;
        bool m_holdsWholeValue = false;
    };

    /// The type description of a result column (1-based); "InvalidColNumInResultSet"
    /// when the result has no such column.
    Support::SqlTypeMetadata* GetResultColumnMetadata(DSI::IResult* in_result, quarn_uint16 in_column);
}
}
