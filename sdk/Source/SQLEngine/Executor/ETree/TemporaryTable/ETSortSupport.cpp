// The NULL ordering of a connection and whole-value reads of a sort.
#include "SQLEngine/ETree/TemporaryTable/ETSortSupport.h"

#include <cstring>
#include <vector>

#include <sql.h>
#include <sqlext.h>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Core/DSIConnProperties.h"
#include "DSI/Core/IColumn.h"
#include "DSI/Core/IColumns.h"
#include "DSI/TemporaryTable/ITemporaryTable.h"
#include "DSI/TemporaryTable/RowProperties.h"
#include "DSI/TemporaryTable/TemporaryTable.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/AutoPtr.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "DSI/Core/DSITypeUtilities.h"
#include "DSI/Core/IResult.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/Relational/ETRelationalRetriever.h"
#include "Support/AttributeData.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
    // Reads the connection's NULL collation setting and falls back to nullsLow when there is no
    // context or the property is not set.
    quarn_uint32 GetNullCollation(DSIExtDataEngineContext* in_context)
    {
        const quarn_uint32 nullsLow = 1;
        if (nullptr == in_context)
        {
            return nullsLow;
        }
        const Support::AttributeData* value = in_context->GetConnectionProperty(DSI::DSI_CONN_NULL_COLLATION);
        if (nullptr == value)
        {
            return nullsLow;
        }
        // The property may be held in different integer types, and each has its own getter. A type
        // not listed is read as a signed 32-bit value.
        switch (value->GetAttributeType())
        {
            case Support::ATTR_UINT16:
                return value->GetUInt16Value();
            case Support::ATTR_UINT32:
                return value->GetUInt32Value();
            default:
                return static_cast<quarn_uint32>(value->GetInt32Value());
        }
    }

    // Fills io_cell with the complete value of one column of the operand's current row. The NULL
    // mark is cleared first, as a cell reused from row to row may still carry it.
    void ReadWholeCell(ETRelationalExpr& in_operand, quarn_uint16 in_column, Support::SqlData* io_cell)
    {
        QUARN_ASSERT(io_cell);
        io_cell->SetNull(false);
        // Asks for everything from offset 0. The source may still report more to come, and that
        // flag tells CompleteValue whether to go on.
        ETDataRequest request(io_cell, 0, DSI::RETRIEVE_ALL_DATA);
        const bool more = in_operand.RetrieveData(in_column, request);
        // A source that hands out long values in pieces: gather the rest.
        ETRelationalRetriever::CompleteValue(in_operand, in_column, request, more, false);
    }

namespace ETSortSupportDetail
{
    bool IsKey(const ETSortSpecs& in_sortSpecs, quarn_uint16 in_column)
    {
        for (const AESortSpec& spec : in_sortSpecs)
        {
            if (spec.m_column == in_column)
            {
                return true;
            }
        }
        return false;
    }

    // The caller takes over the new object; the callers here put it into an AutoPtr at once.
    Support::SqlTypeMetadata* NewType(quarn_int16 in_sqlType)
    {
        return Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()
            ->CreateNewSqlTypeMetadata(in_sqlType);
    }
}

    // Plans the columns of the table that holds the rows of a sort: the source columns, some with
    // a changed type or length, then a row ordinal. The decisions are kept in m_keptAsLongData and
    // m_cellLengths, from which Build makes the columns, so MakeRoomFor can revise one decision
    // and build again.
    ETSortTableColumns::ETSortTableColumns(DSI::IColumns* in_columns, const ETSortSpecs& in_sortSpecs) :
        m_source(in_columns),
        m_sortSpecs(in_sortSpecs),
        m_ordinalColumn(0)
    {
        QUARN_ASSERT(in_columns);
        const quarn_uint16 count = in_columns->GetColumnCount();
        for (const AESortSpec& spec : in_sortSpecs)
        {
            // Checked before the specs are used, so that a sort column outside the source is
            // refused here.
            if (spec.m_column >= count)
            {
                QR_THROW_INVALID_ARGUMENT();
            }
        }
        m_keptAsLongData.assign(count, false);
        // A length of 0 means that the column keeps the length its source describes.
        m_cellLengths.assign(count, 0);
        for (quarn_uint16 index = 0; index < count; ++index)
        {
            DSI::IColumn* column = in_columns->GetColumn(index);
            const Support::SqlTypeMetadata* type = column->GetMetadata();
            // Fixed-size types and LOB types go into the table with the type they have.
            if (!type->IsCharacterOrBinaryType() || type->IsLOBType())
            {
                continue;
            }
            const quarn_uint32 width = DSI::RowProperties::GetMaxColumnWidth(column, LONG_DATA_WIDTH);
            // A key has to stay in its cell to be compared, so it is not moved to long data. If
            // its width is reported as 0, it starts at MIN_KEY_LENGTH and MakeRoomFor can enlarge
            // it later.
            if (ETSortSupportDetail::IsKey(in_sortSpecs, index))
            {
                m_cellLengths[index] = (0 == width) ? MIN_KEY_LENGTH : 0;
            }
            else
            {
                // Other columns become long data when the width is 0 or above LONG_DATA_WIDTH; a
                // width of exactly LONG_DATA_WIDTH stays in the cell.
                m_keptAsLongData[index] = (0 == width) || (LONG_DATA_WIDTH < width);
            }
        }
        // The ordinal follows the last source column and is added as the last sort key. Rows that
        // tie on the requested keys are then ordered by ordinal, which keeps their input order if
        // ordinals are written in that order.
        m_ordinalColumn = count;
        AESortSpec last;
        last.m_column = m_ordinalColumn;
        last.m_isAscending = true;
        m_sortSpecs.push_back(last);
        Build();
    }

    // Makes the whole column set anew from the source and the current decisions. The previous set
    // is replaced, so pointers taken from it must not be used after a rebuild.
    void ETSortTableColumns::Build()
    {
        m_columns = Support::MakeAutoPtr<DSI::DSIResultSetColumns>(true);
        for (quarn_uint16 index = 0; index < m_ordinalColumn; ++index)
        {
            DSI::IColumn* column = m_source->GetColumn(index);
            Support::SqlTypeMetadata* type = column->GetMetadata();
            // Type and description are cloned, so the changes below leave the source columns as
            // they were.
            Support::AutoPtr<Support::SqlTypeMetadata> metadata(type->Clone());
            Support::AutoPtr<DSI::DSIColumnMetadata> description(column->GetColumnMetadata()->Clone());
            if (m_keptAsLongData[index])
            {
                // Columns marked as long data are character or binary, so what is neither wide nor
                // other character data is binary here.
                const quarn_int16 longType = type->IsWideCharacterType()
                                                 ? static_cast<quarn_int16>(SQL_WLONGVARCHAR)
                                                 : (type->IsCharacterType() ? static_cast<quarn_int16>(SQL_LONGVARCHAR)
                                                                            : static_cast<quarn_int16>(SQL_LONGVARBINARY));
                metadata.Reset(ETSortSupportDetail::NewType(longType));
                // The new type was made from the SQL type alone, so the encoding has to be carried
                // over.
                metadata->SetEncoding(type->GetEncoding());
            }
            else if (0 != m_cellLengths[index])
            {
                description->m_columnLength = static_cast<quarn_unsigned_native>(m_cellLengths[index]);
            }
            m_columns->AddColumn(Support::AutoPtr<DSI::DSIColumn>(
                new DSI::DSIResultSetColumn(std::move(metadata), std::move(description))));
        }
        Support::AutoPtr<DSI::DSIColumnMetadata> ordinal(new DSI::DSIColumnMetadata());
        ordinal->m_name = quarn_wstring(u"ROW_ORDINAL");
        m_columns->AddColumn(Support::AutoPtr<DSI::DSIColumn>(new DSI::DSIResultSetColumn(
            Support::AutoPtr<Support::SqlTypeMetadata>(ETSortSupportDetail::NewType(SQL_BIGINT)), std::move(ordinal))));
        Support::SqlDataFactory factory;
        // The ordinal cell is made from the metadata of the new ordinal column, so it is replaced
        // along with the columns.
        m_ordinal = factory.CreateNewSqlData(m_columns->GetColumn(m_ordinalColumn)->GetMetadata());
    }

    // Called when a value of in_length bytes does not fit its cell. True means the columns were
    // rebuilt and a table using the old ones no longer matches; false means nothing was changed.
    bool ETSortTableColumns::MakeRoomFor(quarn_uint16 in_column, quarn_uint64 in_length)
    {
        // The ordinal cannot grow, and a column already kept as long data has no further step to
        // take.
        if ((in_column >= m_ordinalColumn) || m_keptAsLongData[in_column])
        {
            return false;
        }
        DSI::IColumn* column = m_source->GetColumn(in_column);
        if (!column->GetMetadata()->IsCharacterOrBinaryType())
        {
            return false;
        }
        if (!ETSortSupportDetail::IsKey(m_sortSpecs, in_column))
        {
            // A column that is not a key leaves the cell for good, whatever the length of this
            // value.
            m_keptAsLongData[in_column] = true;
        }
        else
        {
            // Twice the value's bytes, as characters of the column: room for
            // it in any encoding, and for somewhat longer ones after it.
            const quarn_uint64 length = 2 * in_length;
            // Growth must exceed both the earlier length and the source's size, and stay within
            // MAX_CELL_LENGTH. With an earlier length of 4000 and a column size of 255, a value of
            // 3000 bytes raises the length to 6000; one of 2500 bytes then asks for 5000 and is
            // refused.
            if ((length <= m_cellLengths[in_column]) || (length <= column->GetColumnSize()) ||
                (MAX_CELL_LENGTH < length))
            {
                return false;
            }
            m_cellLengths[in_column] = length;
        }
        Build();
        return true;
    }

    ETSortTableColumns::~ETSortTableColumns() = default;

    bool ETSortTableColumns::IsKeptAsLongData(quarn_uint16 in_column) const
    {
        // The size check also gives false for the ordinal, whose index is one past the flags.
        return (in_column < m_keptAsLongData.size()) && m_keptAsLongData[in_column];
    }

    // Writes the eight bytes of the BIGINT cell directly. The one cell is reused for each row.
    void ETSortTableColumns::WriteOrdinal(DSI::ITemporaryTable& io_table, quarn_uint64 in_row)
    {
        const quarn_int64 row = static_cast<quarn_int64>(in_row);
        std::memcpy(m_ordinal->GetBuffer(), &row, sizeof(row));
        m_ordinal->SetNull(false);
        io_table.WriteData(m_ordinalColumn, m_ordinal.Get(), 0);
    }

    // Copies a stored cell into the caller's request. The result is that of SatisfyWith for
    // character and binary data, which may be handed out in parts, and false for NULL and
    // fixed-size values, which are delivered at once.
    bool DeliverCell(const Support::SqlData* in_cell, ETDataRequest& io_request)
    {
        QUARN_ASSERT(in_cell);
        Support::SqlData* target = io_request.GetSqlData();
        if (in_cell->IsNull())
        {
            target->SetNull(true);
            return false;
        }
        if (target->GetMetadata()->IsCharacterOrBinaryType())
        {
            return io_request.SatisfyWith(in_cell);
        }
        // The copy below takes its size from the source cell, so the target must have exactly that
        // length.
        QUARN_ASSERT(in_cell->GetLength() == target->GetLength());
        std::memcpy(target->GetBuffer(), in_cell->GetBuffer(), in_cell->GetLength());
        target->SetNull(false);
        return false;
    }
}
}
