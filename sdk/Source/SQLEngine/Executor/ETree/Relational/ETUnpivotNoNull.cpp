// ETUnpivotNoNull: UNPIVOT that drops the rows with a NULL measure.
#include "SQLEngine/ETree/Relational/ETUnpivotNoNull.h"

#include <utility>

#include "DSI/Startup/DSIDriverSingleton.h"
#include "DSI/Core/IColumn.h"
#include "DSI/Core/IColumns.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// The chunk size the driver uses when it sets none.
    constexpr quarn_int64 DEFAULT_RETRIEVE_DATA_CHUNK_SIZE = 65532;
}

    ETUnpivotNoNull::ETUnpivotNoNull(Support::AutoPtr<ETRelationalExpr> in_operand,
                                     Support::AutoPtr<ETUnpivotGroupDefinitionList> in_groupDefinitions,
                                     const std::vector<quarn_int32>& in_columnKinds,
                                     const std::vector<quarn_uint16>& in_retrievalColumnMapping,
                                     Support::AutoPtr<DSI::IColumns> in_columns) :
        ETUnpivot(std::move(in_operand), std::move(in_groupDefinitions), in_columnKinds, in_retrievalColumnMapping,
                  std::move(in_columns))
    {
        const quarn_uint16 count = GetColumnCount();
        const quarn_int64 cellSize = GetCachedCellSize();
        m_cachedRow.reserve(count);
        m_isCellCachedFlags.reserve(count);
        m_isCellWhole.assign(count, false);
        m_isCellRead.assign(count, true);
        for (quarn_uint16 c = 0; c < count; ++c)
        {
            Support::SqlTypeMetadata* type = GetColumn(c)->GetMetadata();
            m_cachedRow.emplace_back(type, false);
            const bool isLong = type->IsLOBType();
            // A long value is only tested for NULL here: reading none of it
            // tells that, and the caller reads it from the operand.
            m_cachedRow.back().SetMaxSize(isLong ? 0 : cellSize);
            m_isCellCachedFlags.push_back(!isLong);
        }
    }

    ETUnpivotNoNull::~ETUnpivotNoNull() = default;

    quarn_int64 ETUnpivotNoNull::GetCachedCellSize()
    {
        const quarn_int32 size = DSI::DSIDriverSingleton::GetMaxRetrieveDataChunkSize();
        return (0 < size) ? size : DEFAULT_RETRIEVE_DATA_CHUNK_SIZE;
    }

    void ETUnpivotNoNull::Open(const Context& in_context)
    {
        ETUnpivot::Open(in_context);
        // The operand knows what it reads only once the statement has said
        // which columns it needs.
        for (quarn_uint16 c = 0; c < m_isCellRead.size(); ++c)
        {
            m_isCellRead[c] = (PASS_THROUGH_COLUMN != m_columnTypes[c]) || GetDataNeeded(c);
        }
    }

    bool ETUnpivotNoNull::FillCachedRow()
    {
        const quarn_uint16 count = static_cast<quarn_uint16>(m_cachedRow.size());
        for (quarn_uint16 c = 0; c < count; ++c)
        {
            if (!m_isCellRead[c])
            {
                m_isCellWhole[c] = false;
                continue;
            }
            ETDataRequest& cell = m_cachedRow[c];
            cell.GetSqlData()->SetNull(false);
            const bool more = ETUnpivot::RetrieveData(c, cell);
            // A value the kept cell cut short is read from the operand again.
            m_isCellWhole[c] = m_isCellCachedFlags[c] && !more;
            if ((MEASURE_COLUMN == m_columnTypes[c]) && cell.GetSqlData()->IsNull())
            {
                return false;
            }
        }
        return true;
    }

    bool ETUnpivotNoNull::DoMove(const ETMoveRequest& in_request)
    {
        while (ETUnpivot::DoMove(in_request))
        {
            if (FillCachedRow())
            {
                return true;
            }
        }
        return false;
    }

    bool ETUnpivotNoNull::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        if (in_column >= m_isCellWhole.size())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        if (!m_isCellWhole[in_column])
        {
            return ETUnpivot::RetrieveData(in_column, io_request);
        }
        return io_request.SatisfyWith(m_cachedRow[in_column].GetSqlData());
    }

    void ETUnpivotNoNull::GotoBookmark(const quarn_uint8* in_bookmark)
    {
        ETUnpivot::GotoBookmark(in_bookmark);
        FillCachedRow();
    }
}
}
