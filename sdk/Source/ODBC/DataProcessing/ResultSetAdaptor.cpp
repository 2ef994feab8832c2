// The result column's value read in chunks through RetrieveData into the
// value the adaptor owns, made from the column's metadata.
#include "ODBC/DataProcessing/ResultSetAdaptor.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/IColumns.h"
#include "DSI/Core/IResult.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCExceptions.h"
#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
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
          m_columnIndex(static_cast<quarn_uint16>(in_column - 1)),
          m_factory(in_factory)
    {
        QUARN_ASSERT(in_factory);
        m_ownedValue = in_factory->CreateNewSqlData(m_metadata);
        m_value = m_ownedValue.Get();
    }

    ResultSetAdaptor::~ResultSetAdaptor() = default;

    Support::SqlData* ResultSetAdaptor::GetData(quarn_uint64 in_offset, quarn_int32 in_maxSize)
    {
        if (m_keepsWholeValue && (0 == in_offset))
        {
            // A new value (or the same one from its start): read it whole.
            if (!m_wholeValue)
            {
                m_wholeValue = m_factory->CreateNewSqlData(m_metadata);
            }
            m_wholeValue->SetNull(false);
            quarn_int64 total = 0;
            {
                DiagManager::SourceValueScope source(m_diagManager);
                total = m_result->RetrieveData(m_columnIndex, m_wholeValue.Get(), static_cast<quarn_uint64>(0),
                                               std::numeric_limits<quarn_unsigned_native>::max());
            }
            m_holdsWholeValue = (DSI::DSI_RETRIEVE_NO_TOTAL != total);
        }
        if (m_keepsWholeValue && m_holdsWholeValue)
        {
            return Slice(in_offset, in_maxSize);
        }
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

    Support::SqlData* ResultSetAdaptor::Slice(quarn_uint64 in_offset, quarn_int32 in_maxSize)
    {
        m_retrieved = true;
        if (m_wholeValue->IsNull())
        {
            m_value->SetNull(true);
            m_remainingLength = 0;
            return m_value;
        }
        const quarn_uint64 length = m_wholeValue->GetLength();
        const quarn_uint64 start = std::min(in_offset, length);
        quarn_uint64 take = std::min<quarn_uint64>((in_maxSize < 0) ? 0 : static_cast<quarn_uint64>(in_maxSize),
                                                   length - start);
        if ((take < length - start) && m_metadata->IsWideCharacterType())
        {
            // A part ends between code units, never inside one.
            const quarn_uint64 unit = Support::EncodingInfo::GetNumBytesInCodeUnit(m_metadata->GetEncoding());
            if ((unit > 1) && (take >= unit))
            {
                take -= take % unit;
            }
        }
        m_value->SetNull(false);
        m_value->SetLength(static_cast<quarn_uint32>(take));
        if (0 != take)
        {
            std::memcpy(m_value->GetBuffer(), static_cast<const quarn_uint8*>(m_wholeValue->GetBuffer()) + start,
                        static_cast<size_t>(take));
        }
        m_remainingLength = static_cast<quarn_int64>(length - start - take);
        return m_value;
    }

    void ResultSetAdaptor::ResetSqlData(Support::SqlData*)
    {
        QUARN_THROW(ODBCInternalException(u"InvalidSrcData"));
    }
}
}
