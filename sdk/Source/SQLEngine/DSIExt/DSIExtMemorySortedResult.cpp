// The in-memory sorted catalog result.
#include "SQLEngine/DSIExt/DSIExtMemorySortedResult.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIException.h"
#include "DSI/DSITypeUtilities.h"
#include "DSI/IColumns.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <algorithm>
#include <cstring>

namespace Quarn
{
namespace SQLEngine
{
    using Support::quarn_wstring;

    struct DSIExtMemorySortedResult::Cell
    {
        bool m_isNull = true;
        std::vector<quarn_uint8> m_bytes;
        // Text cells: the encoding of the bytes and the text for comparing.
        Support::EncodingType m_encoding = Support::ENC_INVALID;
        Support::quarn_wstring m_text;
        quarn_int64 m_number = 0;
    };

    namespace
    {
        enum SortedCellKind
        {
            SORTED_TEXT,
            SORTED_BINARY,
            SORTED_INTEGER,
            SORTED_FIXED
        };

        SortedCellKind SortedKindOf(const Support::SqlTypeMetadata* in_type)
        {
            if (in_type->IsAnyCharacterType())
            {
                return SORTED_TEXT;
            }
            if (in_type->IsBinaryType())
            {
                return SORTED_BINARY;
            }
            if (in_type->IsIntegerType() || (Support::TDW_SQL_BIT == in_type->GetTDWType()))
            {
                return SORTED_INTEGER;
            }
            return SORTED_FIXED;
        }

        quarn_int64 SortedIntegerOf(const Support::SqlData& in_data)
        {
            const void* buffer = in_data.GetBuffer();
            switch (in_data.GetMetadata()->GetTDWType())
            {
                case Support::TDW_SQL_STINYINT: return *static_cast<const quarn_int8*>(buffer);
                case Support::TDW_SQL_BIT:
                case Support::TDW_SQL_UTINYINT: return *static_cast<const quarn_uint8*>(buffer);
                case Support::TDW_SQL_SSMALLINT: return *static_cast<const quarn_int16*>(buffer);
                case Support::TDW_SQL_USMALLINT: return *static_cast<const quarn_uint16*>(buffer);
                case Support::TDW_SQL_SINTEGER: return *static_cast<const quarn_int32*>(buffer);
                case Support::TDW_SQL_UINTEGER: return *static_cast<const quarn_uint32*>(buffer);
                default: return *static_cast<const quarn_int64*>(buffer);
            }
        }

        int SortedCompare(const DSIExtMemorySortedResult::Cell& in_left, const DSIExtMemorySortedResult::Cell& in_right,
                          SortedCellKind in_kind)
        {
            if (in_left.m_isNull || in_right.m_isNull)
            {
                return (in_left.m_isNull ? 0 : 1) - (in_right.m_isNull ? 0 : 1);
            }
            switch (in_kind)
            {
                case SORTED_TEXT:
                    return in_left.m_text.Compare(in_right.m_text);
                case SORTED_INTEGER:
                    return (in_left.m_number < in_right.m_number) ? -1 : ((in_left.m_number > in_right.m_number) ? 1 : 0);
                default:
                    return (in_left.m_bytes < in_right.m_bytes) ? -1 : ((in_right.m_bytes < in_left.m_bytes) ? 1 : 0);
            }
        }
    }

    DSIExtMemorySortedResult::DSIExtMemorySortedResult(Support::AutoPtr<DSI::IResult> in_result,
                                                       std::vector<DSIExtSortSpec> in_keys,
                                                       Support::SqlDataFactory* in_dataFactory)
        : m_result(std::move(in_result)), m_keys(std::move(in_keys)), m_dataFactory(in_dataFactory)
    {
        QUARN_ASSERT(!m_result.IsNull());
        QUARN_ASSERT(nullptr != m_dataFactory);
    }

    DSIExtMemorySortedResult::~DSIExtMemorySortedResult() = default;

    quarn_unsigned_native DSIExtMemorySortedResult::BulkFetch(quarn_unsigned_native, DSI::IBulkBindings*)
    {
        QUARN_THROW(DSI::DSIException(quarn_wstring(u"FuncNotSupported")));
    }

    void DSIExtMemorySortedResult::CloseCursor()
    {
        m_rows.clear();
        m_position = 0;
        m_isStarted = false;
        m_isRead = false;
        m_result->CloseCursor();
    }

    bool DSIExtMemorySortedResult::SetDataNeeded(quarn_uint16 in_column, bool in_needed)
    {
        return m_result->SetDataNeeded(in_column, in_needed);
    }

    bool DSIExtMemorySortedResult::GetDataNeeded(quarn_uint16 in_column) { return m_result->GetDataNeeded(in_column); }

    void DSIExtMemorySortedResult::MarkCell(const void* in_cellMark) { m_result->MarkCell(in_cellMark); }

    DSI::IColumns* DSIExtMemorySortedResult::GetSelectColumns() { return m_result->GetSelectColumns(); }

    void DSIExtMemorySortedResult::SetCursorType(quarn_int32 in_cursorType) { m_result->SetCursorType(in_cursorType); }

    void DSIExtMemorySortedResult::ReadAndSort()
    {
        DSI::IColumns* columns = m_result->GetSelectColumns();
        const quarn_uint16 count = columns->GetColumnCount();
        std::vector<SortedCellKind> kinds;
        for (quarn_uint16 c = 0; c < count; ++c)
        {
            kinds.push_back(SortedKindOf(columns->GetColumn(c)->GetMetadata()));
        }
        while (m_result->Move(DSI::DSI_DIR_NEXT, 0))
        {
            std::unique_ptr<Row> row(new Row(count));
            for (quarn_uint16 c = 0; c < count; ++c)
            {
                Support::SqlTypeMetadata* type = columns->GetColumn(c)->GetMetadata();
                Support::AutoPtr<Support::SqlData> data = m_dataFactory->CreateNewSqlData(type);
                m_result->RetrieveData(c, data.Get(), static_cast<quarn_signed_native>(0),
                                       static_cast<quarn_unsigned_native>(DSI::RETRIEVE_ALL_DATA));
                Cell& cell = (*row)[c];
                cell.m_isNull = data->IsNull();
                if (cell.m_isNull)
                {
                    continue;
                }
                const quarn_uint32 length =
                    (SORTED_TEXT == kinds[c] || SORTED_BINARY == kinds[c]) ? data->GetLength()
                                                                          : type->GetOctetLength();
                const quarn_uint8* bytes = static_cast<const quarn_uint8*>(data->GetBuffer());
                cell.m_bytes.assign(bytes, bytes + length);
                if (SORTED_TEXT == kinds[c])
                {
                    cell.m_encoding = type->GetEncoding();
                    cell.m_text = quarn_wstring(reinterpret_cast<const char*>(bytes), static_cast<quarn_int32>(length),
                                                cell.m_encoding);
                }
                else if (SORTED_INTEGER == kinds[c])
                {
                    cell.m_number = SortedIntegerOf(*data);
                }
            }
            m_rows.push_back(std::move(row));
        }
        std::stable_sort(m_rows.begin(), m_rows.end(),
                         [this, &kinds](const std::unique_ptr<Row>& in_left, const std::unique_ptr<Row>& in_right) {
                             for (const DSIExtSortSpec& key : m_keys)
                             {
                                 const int order =
                                     SortedCompare((*in_left)[key.m_column], (*in_right)[key.m_column], kinds[key.m_column]);
                                 if (0 != order)
                                 {
                                     return key.m_isAscending ? (order < 0) : (order > 0);
                                 }
                             }
                             return false;
                         });
        m_isRead = true;
    }

    bool DSIExtMemorySortedResult::Move(quarn_int32 in_direction, quarn_signed_native)
    {
        if (DSI::DSI_DIR_NEXT != in_direction)
        {
            QUARN_THROW(DSI::DSIException(quarn_wstring(u"ResultSetTraverseDirNotSupported"),
                                          {Support::NumberConverter::ConvertInt32ToWString(in_direction)}));
        }
        if (!m_isRead)
        {
            ReadAndSort();
        }
        if (!m_isStarted)
        {
            m_isStarted = true;
            m_position = 0;
        }
        else if (m_position < m_rows.size())
        {
            ++m_position;
        }
        return m_position < m_rows.size();
    }

    bool DSIExtMemorySortedResult::RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data,
                                                quarn_signed_native in_offset, quarn_unsigned_native in_maxSize)
    {
        QUARN_ASSERT(m_isStarted && (m_position < m_rows.size()));
        const Row& row = *m_rows[m_position];
        if (in_column >= row.size())
        {
            QUARN_THROW(DSI::BadColumnException(quarn_wstring(u"InvalidColumnNum"),
                                                {Support::NumberConverter::ConvertUInt32ToWString(in_column)}));
        }
        const Cell& cell = row[in_column];
        if (cell.m_isNull)
        {
            io_data->SetNull(true);
            return false;
        }
        const quarn_signed_native maxSize = static_cast<quarn_signed_native>(in_maxSize);
        Support::SqlTypeMetadata* type = io_data->GetMetadata();
        if (type->IsAnyCharacterType())
        {
            return DSI::DSITypeUtilities::OutputConvertedStringData(cell.m_bytes.data(), cell.m_bytes.size(),
                                                                    cell.m_encoding, io_data, in_offset, maxSize);
        }
        if (type->IsBinaryType())
        {
            return DSI::DSITypeUtilities::OutputVarBinaryData(cell.m_bytes.data(), cell.m_bytes.size(), io_data,
                                                              in_offset, maxSize);
        }
        io_data->SetNull(false);
        std::memcpy(io_data->GetBuffer(), cell.m_bytes.data(),
                    std::min<size_t>(cell.m_bytes.size(), io_data->GetMetadata()->GetOctetLength()));
        return false;
    }
}
}
