// The base of the schema rowset adapters: forwarding to the wrapped result,
// the preparation from an adapter's shape, the conversions the shapes name,
// and the choice of adapter per metadata table.
#include "DSI/Client/OLEDB/SchemaResultAdapter.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSITypeUtilities.h"
#include "DSI/Client/OLEDB/ColumnPrivilegesResultAdapter.h"
#include "DSI/Client/OLEDB/ColumnsMetadataAdapter.h"
#include "DSI/Client/OLEDB/ColumnsResultAdapter.h"
#include "DSI/Client/OLEDB/ForeignKeysResultAdapter.h"
#include "DSI/Client/OLEDB/PrimaryKeysResultAdapter.h"
#include "DSI/Client/OLEDB/ProcedureColumnsResultAdapter.h"
#include "DSI/Client/OLEDB/ProceduresResultAdapter.h"
#include "DSI/Client/OLEDB/ProviderTypesResultAdapter.h"
#include "DSI/Client/OLEDB/TablePrivilegesResultAdapter.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/QuarnAssert.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <cstring>

namespace Quarn
{
namespace DSI
{
namespace SchemaResultAdapterDetail
{
    /// The text "YES", compared without decoding in the encodings that
    /// catalog text comes in; any other encoding is decoded first.
    bool IsYes(const Support::SqlData& in_text)
    {
        // The match is exact: lower case, padding or a longer text gives false. Lengths are in
        // bytes, so UTF-16 needs 6 and UTF-8 needs 3, and the length is tested first so that
        // memcmp never reads past a shorter value.
        const Support::EncodingType encoding = in_text.GetMetadata()->GetEncoding();
        const quarn_uint32 length = in_text.GetLength();
        const void* bytes = in_text.GetBuffer();
        if (Support::ENC_UTF16_LE == encoding)
        {
            static const quarn_uint8 s_yes[] = { 'Y', 0, 'E', 0, 'S', 0 };
            return (sizeof(s_yes) == length) && (0 == std::memcmp(bytes, s_yes, sizeof(s_yes)));
        }
        if (Support::ENC_UTF8 == encoding)
        {
            return (3 == length) && (0 == std::memcmp(bytes, "YES", 3));
        }
        return quarn_wstring(&in_text) == quarn_wstring(u"YES");
    }

    // Copies the value out of the raw buffer with memcpy, which needs no particular alignment. T
    // has to match the stored type exactly, since its signedness decides how the value widens: the
    // byte 0xFF becomes 255 as quarn_uint8 but -1 as quarn_int8.
    template <typename T>
    quarn_int64 Read(const Support::SqlData& in_data)
    {
        QUARN_ASSERT(sizeof(T) == in_data.GetLength());
        T value;
        std::memcpy(&value, in_data.GetBuffer(), sizeof(T));
        return static_cast<quarn_int64>(value);
    }

    // The output must already have the length of T, as nothing is resized here. The null flag is
    // cleared because the caller may reuse one output object for many rows, and a NULL in an
    // earlier row would otherwise stick.
    template <typename T>
    void Write(Support::SqlData* io_data, T in_value)
    {
        QUARN_ASSERT(sizeof(T) == io_data->GetLength());
        std::memcpy(io_data->GetBuffer(), &in_value, sizeof(T));
        io_data->SetNull(false);
    }

    /// A whole retrieval: from the start, without a maximum.
    constexpr quarn_signed_native WHOLE_OFFSET = 0;
    constexpr quarn_unsigned_native WHOLE_SIZE = static_cast<quarn_unsigned_native>(RETRIEVE_ALL_DATA);
}

namespace srad = SchemaResultAdapterDetail;

// Only the shape is taken here. Methods that go through GetResult assert until SetResult has
// supplied the wrapped result.
SchemaResultAdapter::SchemaResultAdapter(const Shape& in_shape) : m_shape(in_shape) {}

SchemaResultAdapter::~SchemaResultAdapter() = default;

// Takes ownership of the result and returns either an adapter that now owns it or, for a null
// result or a table without an adapter, the same result unchanged. Callers can therefore use the
// return value in the same way in all these cases.
Support::AutoPtr<IResult> SchemaResultAdapter::WrapMetadataResult(DSIMetadataTableId in_metadataTableId,
                                                                  const std::vector<Support::Variant>& in_restrictions,
                                                                  Support::AutoPtr<IResult> in_result)
{
    if (in_result.IsNull())
    {
        return in_result;
    }
    Support::AutoPtr<SchemaResultAdapter> adapter;
    switch (in_metadataTableId)
    {
    case DSI_MDT_TABLE_PRIVILEGES:
        adapter.Reset(new TablePrivilegesResultAdapter());
        break;
    case DSI_MDT_COLUMNS:
        adapter.Reset(new ColumnsResultAdapter());
        break;
    case DSI_MDT_COLUMN_PRIVILEGES:
        adapter.Reset(new ColumnPrivilegesResultAdapter());
        break;
    case DSI_MDT_FOREIGN_KEYS:
        adapter.Reset(new ForeignKeysResultAdapter());
        break;
    case DSI_MDT_PRIMARY_KEYS:
        adapter.Reset(new PrimaryKeysResultAdapter());
        break;
    case DSI_MDT_PROCEDURES:
        adapter.Reset(new ProceduresResultAdapter());
        break;
    case DSI_MDT_PROCEDURE_COLUMNS:
        adapter.Reset(new ProcedureColumnsResultAdapter());
        break;
    case DSI_MDT_TYPE_INFO:
    {
        // A request may carry fewer restrictions than the rowset knows.
        const bool hasDataType = (0 < in_restrictions.size()) && !in_restrictions[0].IsNull();
        // The size test comes before the indexing, so a short list is never read past its end. The
        // two restrictions are independent: a NULL followed by true gives hasDataType false,
        // dataType 0, hasBestMatch true and bestMatch true.
        const bool hasBestMatch = (1 < in_restrictions.size()) && !in_restrictions[1].IsNull();
        const quarn_uint16 dataType = hasDataType ? in_restrictions[0].GetUInt16Value() : 0;
        const bool bestMatch = hasBestMatch && in_restrictions[1].GetBoolValue();
        adapter.Reset(new ProviderTypesResultAdapter(hasDataType, dataType, hasBestMatch, bestMatch));
        break;
    }
    default:
        return in_result;
    }
    // The adapter is filled only after construction, because SetResult works from the shape that
    // the constructor passed to the base. For type information this step also reads all rows into
    // memory.
    adapter->SetResult(std::move(in_result));
    return Support::AutoPtr<IResult>(std::move(adapter));
}

quarn_unsigned_native SchemaResultAdapter::BulkFetch(quarn_unsigned_native, IBulkBindings*)
{
    // Rows can be read only cell by cell through RetrieveData, which is where the conversions are
    // applied.
    QUARN_THROW_INVALID_OPERATION("FuncNotSupported");
}

void SchemaResultAdapter::CloseCursor() { GetResult()->CloseCursor(); }

bool SchemaResultAdapter::SetDataNeeded(quarn_uint16 in_column, bool in_needed)
{
    // OutputOleDbType reads the unsigned column as well as the type column, so asking for the type
    // has to ask for both. For procedure columns, requesting position 9 also requests 16.
    // Withdrawing the request for the type leaves the unsigned column as it is.
    if (in_needed && (NO_COLUMN != m_shape.m_sqlTypeColumn) && (m_shape.m_sqlTypeColumn == in_column))
    {
        GetResult()->SetDataNeeded(m_shape.m_unsignedColumn, true);
    }
    return GetResult()->SetDataNeeded(in_column, in_needed);
}

bool SchemaResultAdapter::GetDataNeeded(quarn_uint16 in_column) { return GetResult()->GetDataNeeded(in_column); }

bool SchemaResultAdapter::RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native in_offset,
                                       quarn_unsigned_native in_maxSize)
{
    // Columns without an entry go straight to the wrapped result. So do OWN_CONVERSION entries:
    // they exist to get a cached value, and a derived class that converts such a column does so
    // before calling this method. The unsigned column is also marked this way, so a client reading
    // it directly gets the source value.
    const auto conversion = m_conversions.find(in_column);
    if ((conversion == m_conversions.end()) || (OWN_CONVERSION == conversion->second))
    {
        return GetResult()->RetrieveData(in_column, io_data, in_offset, in_maxSize);
    }
    QUARN_ASSERT(io_data);
    switch (conversion->second)
    {
    case YES_TO_BOOLEAN:
        OutputYesAsBoolean(in_column, io_data);
        break;
    case SQL_TO_OLE_DB_TYPE:
        OutputOleDbType(io_data);
        break;
    case RESIZED_INTEGER:
        OutputResizedInteger(in_column, io_data);
        break;
    default:
        QUARN_INVALID_ENUM(conversion->second);
    }
    // Every converted value is a fixed-size value, delivered whole.
    return false;
}

void SchemaResultAdapter::MarkCell(const void* in_cellMark) { GetResult()->MarkCell(in_cellMark); }

DSIResultType SchemaResultAdapter::GetResultType() { return GetResult()->GetResultType(); }

bool SchemaResultAdapter::HasRowCount() { return GetResult()->HasRowCount(); }

bool SchemaResultAdapter::TryGetRowCount(quarn_uint64& out_rowCount)
{
    return GetResult()->TryGetRowCount(out_rowCount);
}

IColumns* SchemaResultAdapter::GetSelectColumns()
{
    // These are the types a client sees and sizes its outputs by, so they must agree with what
    // RetrieveData writes. SetResult compares both column lists for that reason.
    return m_columns.IsNull() ? GetResult()->GetSelectColumns() : m_columns.Get();
}

void SchemaResultAdapter::SetCursorType(quarn_int32 in_cursorType) { GetResult()->SetCursorType(in_cursorType); }

void SchemaResultAdapter::SetFetchRowsetSize(quarn_unsigned_native in_rowsetSize)
{
    GetResult()->SetFetchRowsetSize(in_rowsetSize);
}

bool SchemaResultAdapter::Move(quarn_int32 in_direction, quarn_signed_native in_offset)
{
    return GetResult()->Move(in_direction, in_offset);
}

// Prepares everything in local variables and changes the members only in Commit at the end. If a
// step before that throws, the adapter keeps its previous state.
void SchemaResultAdapter::SetResult(Support::AutoPtr<IResult> in_result)
{
    QUARN_ASSERT(!in_result.IsNull());
    Support::AutoPtr<ColumnsMetadataAdapter> columns = MakeColumnsAdapter(in_result.Get());
    IColumns* wrappedColumns = in_result->GetSelectColumns();
    QUARN_ASSERT(wrappedColumns);

    std::map<quarn_uint16, Conversion> conversions;
    for (const quarn_uint16 column : m_shape.m_yesColumns)
    {
        conversions[column] = YES_TO_BOOLEAN;
    }
    if (NO_COLUMN != m_shape.m_sqlTypeColumn)
    {
        conversions[m_shape.m_sqlTypeColumn] = SQL_TO_OLE_DB_TYPE;
        // The entry gives the unsigned column a cached value for OutputOleDbType to fetch into. A
        // shape that names a type column must therefore name an unsigned column too.
        conversions[m_shape.m_unsignedColumn] = OWN_CONVERSION;
    }
    for (const quarn_uint16 column : m_shape.m_ownColumns)
    {
        conversions[column] = OWN_CONVERSION;
    }
    if (!columns.IsNull())
    {
        // A replacement integer of another width than the wrapped value would
        // get only part of its bytes written, or more bytes than it holds.
        for (const ReplacementColumn& replacement : m_shape.m_replacements)
        {
            const quarn_uint32 shownWidth = GetIntegerWidth(*columns->GetColumn(replacement.m_column)->GetMetadata());
            const quarn_uint32 wrappedWidth =
                GetIntegerWidth(*wrappedColumns->GetColumn(replacement.m_column)->GetMetadata());
            // A width of 0 means the type is not an integer, and such columns are left alone, as
            // are bit replacements. A column that already has a conversion keeps it, since
            // StoreInteger fits that result to the output anyway. For example, 4 bytes shown over
            // 2 wrapped gives RESIZED_INTEGER, while 4 over 4 is forwarded directly.
            if ((BIT_TYPE != replacement.m_sqlType) && (0 != shownWidth) && (0 != wrappedWidth) &&
                (shownWidth != wrappedWidth) && (0 == conversions.count(replacement.m_column)))
            {
                conversions[replacement.m_column] = RESIZED_INTEGER;
            }
        }
    }

    CachedValues cachedValues;
    Support::SqlDataFactory* factory = Support::SingletonWrapperT<Support::SqlDataFactory>::GetInstance();
    for (const auto& conversion : conversions)
    {
        Support::AutoPtr<Support::SqlData>& value = cachedValues[conversion.first];
        // The cached value has the wrapped column's type, not the shown one, because the wrapped
        // result writes into it. It is created once here and reused for each later fetch of the
        // column.
        value = factory->CreateNewSqlData(wrappedColumns->GetColumn(conversion.first)->GetMetadata());
        QUARN_ASSERT(!value.IsNull());
    }
    Commit(std::move(in_result), std::move(columns), std::move(cachedValues), std::move(conversions));
}

IResult* SchemaResultAdapter::GetResult() const
{
    QUARN_ASSERT(!m_result.IsNull());
    return m_result.Get();
}

// Works on the result passed in, as the member is not set yet at this point. It returns null if
// the shape has no columns adapter, which makes GetSelectColumns fall back to the wrapped list and
// SetResult skip the width check.
Support::AutoPtr<ColumnsMetadataAdapter> SchemaResultAdapter::MakeColumnsAdapter(IResult* in_result) const
{
    Support::AutoPtr<ColumnsMetadataAdapter> columns;
    if (m_shape.m_hasColumnsAdapter)
    {
        IColumns* wrappedColumns = in_result->GetSelectColumns();
        QUARN_ASSERT(wrappedColumns);
        columns.Reset(new ColumnsMetadataAdapter(wrappedColumns));
        for (const ReplacementColumn& replacement : m_shape.m_replacements)
        {
            columns->ReplaceColumn(replacement.m_column, replacement.m_name, replacement.m_sqlType,
                                   replacement.m_isUnsigned, replacement.m_nullable);
        }
    }
    return columns;
}

// Commits without conversions or cached values, for an adapter that overrides RetrieveData and
// serves the cells itself, as the provider-types adapter does. FetchWhole cannot be used after
// this, because it would find no cached value.
void SchemaResultAdapter::CommitResult(Support::AutoPtr<IResult> in_result,
                                       Support::AutoPtr<ColumnsMetadataAdapter> in_columns)
{
    Commit(std::move(in_result), std::move(in_columns), CachedValues(), std::map<quarn_uint16, Conversion>());
}

void SchemaResultAdapter::Commit(Support::AutoPtr<IResult> in_result,
                                 Support::AutoPtr<ColumnsMetadataAdapter> in_columns, CachedValues in_cachedValues,
                                 std::map<quarn_uint16, Conversion> in_conversions)
{
    QUARN_ASSERT(!in_result.IsNull());
    m_conversions = std::move(in_conversions);
    m_cachedValues = std::move(in_cachedValues);
    // The old columns adapter was built on the old result's column list, so it is replaced while
    // that result still exists. The result comes last.
    m_columns = std::move(in_columns);
    m_result = std::move(in_result);
}

// Reads the current row's value into the cached object and returns it. The adapter keeps
// ownership, and the next fetch of the same column overwrites the contents. Values of two
// different columns can be held together, as OutputOleDbType does. A column without a conversion
// entry fails the assertion.
Support::SqlData* SchemaResultAdapter::FetchWhole(quarn_uint16 in_column)
{
    const auto found = m_cachedValues.find(in_column);
    QUARN_ASSERT(found != m_cachedValues.end());
    Support::SqlData* value = found->second.Get();
    GetResult()->RetrieveData(in_column, value, srad::WHOLE_OFFSET, srad::WHOLE_SIZE);
    return value;
}

void SchemaResultAdapter::OutputYesAsBoolean(quarn_uint16 in_column, Support::SqlData* io_data)
{
    const Support::SqlData* value = FetchWhole(in_column);
    if (value->IsNull())
    {
        io_data->SetNull(true);
        return;
    }
    // A value that is neither text nor an integer stays false. A number counts as true when it is
    // not 0, so both 1 and -1 give 1.
    bool isTrue = false;
    if (value->GetMetadata()->IsAnyCharacterType())
    {
        isTrue = srad::IsYes(*value);
    }
    else if (0 != GetIntegerWidth(*value->GetMetadata()))
    {
        // A source that delivers the flag as a bit (or a number) already
        // holds the boolean; compared as text it would always be false.
        isTrue = (0 != ReadInteger(*value));
    }
    StoreInteger(io_data, isTrue ? 1 : 0);
}

void SchemaResultAdapter::OutputOleDbType(Support::SqlData* io_data)
{
    // A NULL type gives a NULL output without looking at the unsigned column. The two fetches use
    // separate cached objects, so the second leaves the first intact.
    const Support::SqlData* type = FetchWhole(m_shape.m_sqlTypeColumn);
    if (type->IsNull())
    {
        io_data->SetNull(true);
        return;
    }
    const quarn_int16 sqlType = static_cast<quarn_int16>(ReadInteger(*type));
    const Support::SqlData* unsignedFlag = FetchWhole(m_shape.m_unsignedColumn);
    // A missing answer counts as signed: NULL and 0 both give true, and 1 gives false.
    const bool isSigned = unsignedFlag->IsNull() || (0 == static_cast<quarn_int16>(ReadInteger(*unsignedFlag)));
    StoreInteger(io_data, Support::GetProcessSqlDataTypeUtilities()->GetOleDbType(sqlType, isSigned));
}

void SchemaResultAdapter::OutputResizedInteger(quarn_uint16 in_column, Support::SqlData* io_data)
{
    const Support::SqlData* value = FetchWhole(in_column);
    if (value->IsNull())
    {
        io_data->SetNull(true);
        return;
    }
    // Goes through a 64-bit value to change the width. A 2-byte 5 in the source is written as a
    // 4-byte 5, filling the whole output.
    StoreInteger(io_data, ReadInteger(*value));
}

// Chooses the reading type from the value's own metadata, so the source may deliver a number in
// any of these integer types. Callers test for NULL first, as no null check is made here. Any
// other type aborts the process.
quarn_int64 SchemaResultAdapter::ReadInteger(const Support::SqlData& in_data)
{
    switch (in_data.GetMetadata()->GetTDWType())
    {
    case Support::TDW_SQL_BIT:
    case Support::TDW_SQL_UTINYINT:
        return srad::Read<quarn_uint8>(in_data);
    case Support::TDW_SQL_STINYINT:
        return srad::Read<quarn_int8>(in_data);
    case Support::TDW_SQL_SSMALLINT:
        return srad::Read<quarn_int16>(in_data);
    case Support::TDW_SQL_USMALLINT:
        return srad::Read<quarn_uint16>(in_data);
    case Support::TDW_SQL_SINTEGER:
        return srad::Read<quarn_int32>(in_data);
    case Support::TDW_SQL_UINTEGER:
        return srad::Read<quarn_uint32>(in_data);
    case Support::TDW_SQL_SBIGINT:
    case Support::TDW_SQL_UBIGINT:
        // Unsigned 64-bit values share the signed read. One above the signed maximum turns
        // negative here, but StoreInteger writes the same 64 bits back to an 8-byte output.
        return srad::Read<quarn_int64>(in_data);
    default:
        Support::quarn_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "an integer catalog value");
    }
}

// Doubles as the test for an integer type, with 0 meaning no. Its list must stay the same as the
// one in ReadInteger: OutputYesAsBoolean relies on a non-zero width to know that ReadInteger will
// not abort.
quarn_uint32 SchemaResultAdapter::GetIntegerWidth(const Support::SqlTypeMetadata& in_metadata)
{
    switch (in_metadata.GetTDWType())
    {
    case Support::TDW_SQL_BIT:
    case Support::TDW_SQL_STINYINT:
    case Support::TDW_SQL_UTINYINT:
        return 1;
    case Support::TDW_SQL_SSMALLINT:
    case Support::TDW_SQL_USMALLINT:
        return 2;
    case Support::TDW_SQL_SINTEGER:
    case Support::TDW_SQL_UINTEGER:
        return 4;
    case Support::TDW_SQL_SBIGINT:
    case Support::TDW_SQL_UBIGINT:
        return 8;
    default:
        return 0;
    }
}

// Writes through unsigned types for signed outputs as well, because the cast keeps the low bits:
// -1 at width 2 is stored as 0xFFFF, which a signed 2-byte reader sees as -1 again. An output that
// is not an integer aborts the process.
void SchemaResultAdapter::StoreInteger(Support::SqlData* io_data, quarn_int64 in_value)
{
    QUARN_ASSERT(io_data);
    // The output is of the type the column list shows for the column.
    switch (GetIntegerWidth(*io_data->GetMetadata()))
    {
    case 1:
        srad::Write(io_data, static_cast<quarn_uint8>(in_value));
        break;
    case 2:
        srad::Write(io_data, static_cast<quarn_uint16>(in_value));
        break;
    case 4:
        srad::Write(io_data, static_cast<quarn_uint32>(in_value));
        break;
    case 8:
        srad::Write(io_data, static_cast<quarn_uint64>(in_value));
        break;
    default:
        Support::quarn_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "an integer output");
    }
}
}
}
