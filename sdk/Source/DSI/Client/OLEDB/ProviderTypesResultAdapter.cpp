// The provider-types rowset: the whole type-information result converted
// into memory at once, keyed by (OLE DB type, not best match) so that the
// rows of a type sort together with its best match first, and a forward-only
// cursor over the range the restrictions select.
//
// The best match of an OLE DB type is the one row of the type that a client
// should pick for it. Within the narrow character, wide character and binary
// families, which share one OLE DB type each, the variable-length type is
// preferred over the fixed-length one over the long one, whatever the order
// of the rows; for any other type the first candidate row wins.
#include "DSI/Client/OLEDB/ProviderTypesResultAdapter.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIException.h"
#include "DSI/Core/DSITypeUtilities.h"
#include "DSI/Core/IColumns.h"
#include "DSI/Client/OLEDB/ColumnsMetadataAdapter.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <algorithm>
#include <cstring>

namespace Quarn
{
namespace DSI
{
namespace ProviderTypesResultAdapterDetail
{
    // Positions of the provider-types rowset.
    constexpr quarn_uint16 DATA_TYPE = 1;
    constexpr quarn_uint16 IS_NULLABLE = 6;
    constexpr quarn_uint16 CASE_SENSITIVE = 7;
    constexpr quarn_uint16 SEARCHABLE = 8;
    constexpr quarn_uint16 UNSIGNED_ATTRIBUTE = 9;
    constexpr quarn_uint16 FIXED_PREC_SCALE = 10;
    constexpr quarn_uint16 AUTO_UNIQUE_VALUE = 11;
    constexpr quarn_uint16 BEST_MATCH = 19;

    constexpr quarn_uint8 IS_BEST_MATCH = 0;
    constexpr quarn_uint8 IS_NOT_BEST_MATCH = 1;

    constexpr quarn_signed_native WHOLE_OFFSET = 0;
    constexpr quarn_unsigned_native WHOLE_SIZE = static_cast<quarn_unsigned_native>(RETRIEVE_ALL_DATA);

    /// The SQL type chosen so far as best match of each family (0: none yet).
    struct FamilyChoices
    {
        quarn_int16 m_character = 0;
        quarn_int16 m_wideCharacter = 0;
        quarn_int16 m_binary = 0;
    };

    /// The preference of a type within its family: higher wins.
    int GetPreference(quarn_int16 in_sqlType)
    {
        switch (in_sqlType)
        {
        case 12:  // VARCHAR
        case -9:  // WVARCHAR
        case -3:  // VARBINARY
            return 3;
        case 1:   // CHAR
        case -8:  // WCHAR
        case -2:  // BINARY
            return 2;
        default:  // the long types
            return 1;
        }
    }
}

namespace ptra = ProviderTypesResultAdapterDetail;

ProviderTypesResultAdapter::ProviderTypesResultAdapter(bool in_hasDataType, quarn_uint16 in_dataType,
                                                       bool in_hasBestMatch, bool in_bestMatch) :
    SchemaResultAdapter([]() -> const Shape& {
        static const Shape s_shape{ .m_hasColumnsAdapter = true,
                                    .m_replacements = {
                                        { ptra::DATA_TYPE, u"DATA_TYPE", SMALLINT_TYPE, true, 0 },
                                        { ptra::IS_NULLABLE, u"IS_NULLABLE", BIT_TYPE, false, 1 },
                                        { ptra::CASE_SENSITIVE, u"CASE_SENSITIVE", BIT_TYPE, false, 0 },
                                        { ptra::SEARCHABLE, u"SEARCHABLE", INTEGER_TYPE, true, 0 },
                                        { ptra::UNSIGNED_ATTRIBUTE, u"UNSIGNED_ATTRIBUTE", BIT_TYPE, false, 1 },
                                        { ptra::FIXED_PREC_SCALE, u"FIXED_PREC_SCALE", BIT_TYPE, false, 0 },
                                        { ptra::AUTO_UNIQUE_VALUE, u"AUTO_UNIQUE_VALUE", BIT_TYPE, false, 0 }
                                    },
                                    .m_yesColumns = {},
                                    .m_sqlTypeColumn = NO_COLUMN,
                                    .m_unsignedColumn = NO_COLUMN,
                                    .m_ownColumns = {} };
        return s_shape;
    }()),
    m_rangeBegin(m_rows.end()),
    m_rangeEnd(m_rows.end()),
    m_current(m_rows.end()),
    m_hasDataType(in_hasDataType),
    m_dataType(in_dataType),
    m_hasBestMatch(in_hasBestMatch),
    m_bestMatch(in_bestMatch)
{
}

ProviderTypesResultAdapter::~ProviderTypesResultAdapter() = default;

void ProviderTypesResultAdapter::SetResult(Support::AutoPtr<IResult> in_result)
{
    QUARN_ASSERT(!in_result.IsNull());
    Support::AutoPtr<ColumnsMetadataAdapter> columns = MakeColumnsAdapter(in_result.Get());
    Rows rows = LoadRows(in_result.Get());
    const quarn_uint16 columnCount = in_result->GetSelectColumns()->GetColumnCount();

    CommitResult(std::move(in_result), std::move(columns));
    m_rows = std::move(rows);
    m_dataNeeded.assign(columnCount, false);
    SelectRange();
}

ProviderTypesResultAdapter::Rows ProviderTypesResultAdapter::LoadRows(IResult* in_result)
{
    IColumns* columns = in_result->GetSelectColumns();
    QUARN_ASSERT(columns);
    const quarn_uint16 columnCount = columns->GetColumnCount();
    Support::SqlDataFactory* factory = Support::SingletonWrapperT<Support::SqlDataFactory>::GetInstance();
    std::vector<Support::AutoPtr<Support::SqlData>> values(columnCount);
    for (quarn_uint16 column = 0; column < columnCount; ++column)
    {
        values[column] = factory->CreateNewSqlData(columns->GetColumn(column)->GetMetadata());
        QUARN_ASSERT(!values[column].IsNull());
        in_result->SetDataNeeded(column, true);
    }
    in_result->SetCursorType(DSI_FORWARD_ONLY);

    const auto makeCell = [](const void* in_bytes, quarn_uint32 in_length) {
        Cell cell;
        cell.m_length = in_length;
        cell.m_buffer.Reset(new quarn_uint8[std::max<quarn_uint32>(in_length, 1)]);
        if (0 < in_length)
        {
            std::memcpy(cell.m_buffer.Get(), in_bytes, in_length);
        }
        return cell;
    };
    const auto makeBoolean = [&makeCell](bool in_value) {
        const quarn_uint8 value = in_value ? 1 : 0;
        return makeCell(&value, 1);
    };

    Support::SqlDataTypeUtilities* utilities = Support::GetProcessSqlDataTypeUtilities();
    ptra::FamilyChoices choices;
    Rows rows;
    while (in_result->Move(DSI_DIR_NEXT, 0))
    {
        for (quarn_uint16 column = 0; column < columnCount; ++column)
        {
            in_result->RetrieveData(column, values[column].Get(), ptra::WHOLE_OFFSET, ptra::WHOLE_SIZE);
        }

        Row row(columnCount);
        bool isCandidate = true;
        quarn_int16 sqlType = 0;
        quarn_uint16 oleDbType = 0;
        for (quarn_uint16 column = 0; column < columnCount; ++column)
        {
            const Support::SqlData& value = *values[column];
            if (ptra::BEST_MATCH == column)
            {
                // NULL counts as a best match; the cell is set once the
                // competition of the row is decided.
                isCandidate = value.IsNull() || (0 != ReadInteger(value));
                continue;
            }
            if (value.IsNull())
            {
                continue;
            }
            switch (column)
            {
            case ptra::DATA_TYPE:
            {
                sqlType = static_cast<quarn_int16>(ReadInteger(value));
                const Support::SqlData* unsignedFlag =
                    (ptra::UNSIGNED_ATTRIBUTE < columnCount) ? values[ptra::UNSIGNED_ATTRIBUTE].Get() : nullptr;
                const bool isSigned =
                    (nullptr == unsignedFlag) || unsignedFlag->IsNull() || (0 == ReadInteger(*unsignedFlag));
                oleDbType = utilities->GetOleDbType(sqlType, isSigned);
                row[column] = makeCell(&oleDbType, sizeof(oleDbType));
                break;
            }
            case ptra::IS_NULLABLE:
            {
                // The unknown nullability has no boolean.
                const quarn_int64 nullable = ReadInteger(value);
                if ((0 == nullable) || (1 == nullable))
                {
                    row[column] = makeBoolean(1 == nullable);
                }
                break;
            }
            case ptra::CASE_SENSITIVE:
            case ptra::UNSIGNED_ATTRIBUTE:
            case ptra::FIXED_PREC_SCALE:
            case ptra::AUTO_UNIQUE_VALUE:
                row[column] = makeBoolean(1 == ReadInteger(value));
                break;
            case ptra::SEARCHABLE:
            {
                const quarn_int64 searchable = ReadInteger(value);
                if ((0 <= searchable) && (3 >= searchable))
                {
                    const quarn_uint32 oleDbSearchable = static_cast<quarn_uint32>(searchable + 1);
                    row[column] = makeCell(&oleDbSearchable, sizeof(oleDbSearchable));
                }
                break;
            }
            default:
                row[column] = makeCell(value.GetBuffer(), value.GetLength());
                break;
            }
        }

        // Intervals travel as other types' OLE DB types, never as their best match.
        if (utilities->IsIntervalType(sqlType))
        {
            isCandidate = false;
        }

        bool isBestMatch = false;
        Rows::iterator storedBest = rows.find(RowKey(oleDbType, ptra::IS_BEST_MATCH));
        if (isCandidate)
        {
            quarn_int16* chosen = utilities->IsCharacterType(sqlType)       ? &choices.m_character
                                  : utilities->IsWideCharacterType(sqlType) ? &choices.m_wideCharacter
                                  : utilities->IsBinaryType(sqlType)        ? &choices.m_binary
                                                                            : nullptr;
            if (nullptr == chosen)
            {
                isBestMatch = (storedBest == rows.end());
            }
            else if ((0 == *chosen) || (ptra::GetPreference(sqlType) > ptra::GetPreference(*chosen)))
            {
                isBestMatch = true;
                *chosen = sqlType;
            }
        }

        if (ptra::BEST_MATCH < columnCount)
        {
            row[ptra::BEST_MATCH] = makeBoolean(isBestMatch);
        }
        if (isBestMatch && (storedBest != rows.end()))
        {
            // The new row takes the stored best match's place; the row it
            // displaces stays, as a row that is not a best match.
            std::swap(storedBest->second, row);
            if (ptra::BEST_MATCH < columnCount)
            {
                row[ptra::BEST_MATCH] = makeBoolean(false);
            }
            isBestMatch = false;
        }
        rows.emplace(RowKey(oleDbType, isBestMatch ? ptra::IS_BEST_MATCH : ptra::IS_NOT_BEST_MATCH), std::move(row));
    }
    in_result->CloseCursor();
    return rows;
}

void ProviderTypesResultAdapter::SelectRange()
{
    if (!m_hasDataType)
    {
        m_rangeBegin = m_rows.begin();
        m_rangeEnd = m_rows.end();
    }
    else if (!m_hasBestMatch)
    {
        m_rangeBegin = m_rows.lower_bound(RowKey(m_dataType, ptra::IS_BEST_MATCH));
        m_rangeEnd = m_rows.upper_bound(RowKey(m_dataType, ptra::IS_NOT_BEST_MATCH));
    }
    else
    {
        const auto range =
            m_rows.equal_range(RowKey(m_dataType, m_bestMatch ? ptra::IS_BEST_MATCH : ptra::IS_NOT_BEST_MATCH));
        m_rangeBegin = range.first;
        m_rangeEnd = range.second;
    }
    m_current = m_rangeBegin;
    m_isStarted = false;

    // The count is of the rows Move delivers, so that a best-match
    // restriction without a data type is discounted as well.
    m_rowCount = 0;
    for (Rows::const_iterator row = m_rangeBegin; row != m_rangeEnd; ++row)
    {
        if (!IsSkipped(row))
        {
            ++m_rowCount;
        }
    }
}

bool ProviderTypesResultAdapter::IsSkipped(Rows::const_iterator in_row) const
{
    return m_hasBestMatch && ((ptra::IS_BEST_MATCH == in_row->first.second) != m_bestMatch);
}

bool ProviderTypesResultAdapter::Move(quarn_int32 in_direction, quarn_signed_native)
{
    QUARN_ASSERT(DSI_DIR_NEXT == in_direction);
    if (m_current == m_rangeEnd)
    {
        return false;
    }
    if (m_isStarted)
    {
        ++m_current;
    }
    else
    {
        m_isStarted = true;
    }
    while ((m_current != m_rangeEnd) && IsSkipped(m_current))
    {
        ++m_current;
    }
    return m_current != m_rangeEnd;
}

void ProviderTypesResultAdapter::SetCursorType(quarn_int32 in_cursorType)
{
    QUARN_ASSERT(in_cursorType == DSI_FORWARD_ONLY);
    m_current = m_rangeBegin;
    m_isStarted = false;
}

void ProviderTypesResultAdapter::CloseCursor() { m_current = m_rangeEnd; }

void ProviderTypesResultAdapter::MarkCell(const void*) { QUARN_ASSERT(false); }

bool ProviderTypesResultAdapter::TryGetRowCount(quarn_uint64& out_rowCount)
{
    out_rowCount = m_rowCount;
    return true;
}

bool ProviderTypesResultAdapter::SetDataNeeded(quarn_uint16 in_column, bool in_needed)
{
    QUARN_ASSERT(in_column < m_dataNeeded.size());
    m_dataNeeded[in_column] = in_needed;
    return in_needed;
}

bool ProviderTypesResultAdapter::GetDataNeeded(quarn_uint16 in_column)
{
    return (in_column < m_dataNeeded.size()) && m_dataNeeded[in_column];
}

bool ProviderTypesResultAdapter::RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data,
                                              quarn_signed_native in_offset, quarn_unsigned_native in_maxSize)
{
    QUARN_ASSERT(io_data);
    QUARN_ASSERT(in_offset >= 0);
    // Only a cursor on a row has cells to give.
    QUARN_ASSERT(m_isStarted && (m_current != m_rangeEnd));
    const Row& row = m_current->second;
    if (in_column >= row.size())
    {
        QUARN_TRACE_THROW("BadColumnException(InvalidColumnNum)");
        throw BadColumnException(quarn_wstring(u"InvalidColumnNum"),
                                 { Support::NumberConverter::ConvertInt32ToWString(in_column) });
    }
    const Cell& cell = row[in_column];
    // A NULL cell has no buffer; a piece after the first starts at its offset
    // also when it takes all that remains.
    return DSITypeUtilities::OutputVarBinaryData(cell.m_buffer.Get(), cell.m_length, io_data, in_offset,
                                                 static_cast<quarn_signed_native>(in_maxSize));
}
}
}
