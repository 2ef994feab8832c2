// The result column's value read in chunks through RetrieveData into the
// value the adaptor owns, made from the column's metadata.
#include "ODBC/DataProcessing/ResultSetAdaptor.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/IColumns.h"
#include "DSI/Core/IResult.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCExceptions.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"

namespace Quarn
{
namespace ODBC
{
    Support::SqlTypeMetadata* GetResultColumnMetadata(DSI::IResult* in_result, quarn_uint16 in_column)
    {
        QUARN_ASSERT(in_result);
        DSI::IColumns* columns = in_result->GetSelectColumns();
        if ((nullptr == columns) || (0 == in_column) || (in_column > columns->GetColumnCount()))
        {
            QUARN_THROW(Support::ErrorException(Support::DIAG_INVALID_DSCPTR_INDEX, ODBC_ERROR,
                                                u"InvalidColNumInResultSet"));
        }
        DSI::IColumn* column = columns->GetColumn(static_cast<quarn_uint16>(in_column - 1));
        if ((nullptr == column) || (nullptr == column->GetMetadata()))
        {
            QUARN_THROW(ODBCInternalException(u"InvalidSrcData"));
        }
        return column->GetMetadata();
    }

    ResultSetAdaptor::ResultSetAdaptor(Support::SqlDataFactory* in_factory, DSI::IResult* in_result,
                                       quarn_uint16 in_column, DiagManager* in_diagManager)
        : OutputDataAdaptor(nullptr, GetResultColumnMetadata(in_result, in_column), in_column),
          m_result(in_result),
          m_diagManager(in_diagManager),
          m_columnIndex(static_cast<quarn_uint16>(in_column - 1))
    {
        QUARN_ASSERT(in_factory);
        m_ownedValue = in_factory->CreateNewSqlData(m_metadata);
        m_value = m_ownedValue.Get();
    }

    ResultSetAdaptor::~ResultSetAdaptor() = default;

    Support::SqlData* ResultSetAdaptor::GetData(quarn_uint64 in_offset, quarn_int32 in_maxSize)
    {
        m_value->SetNull(false);
        const quarn_unsigned_native maxSize = (in_maxSize < 0) ? 0 : static_cast<quarn_unsigned_native>(in_maxSize);
        quarn_int64 total = 0;
        {
            DiagManager::SourceValueScope source(m_diagManager);
            total = m_result->RetrieveData(m_columnIndex, m_value, in_offset, maxSize);
        }
        m_remainingLength = total;
        if ((total > 0) && !m_value->IsNull())
        {
            const quarn_int64 received = static_cast<quarn_int64>(m_value->GetLength());
            m_remainingLength = (total > received) ? (total - received) : 0;
        }
        m_retrieved = true;
        return m_value;
    }

    void ResultSetAdaptor::ResetSqlData(Support::SqlData*)
    {
        QUARN_THROW(ODBCInternalException(u"InvalidSrcData"));
    }
}
}
