// What the sort buffers and the DISTINCT walk share: the connection's NULL
// ordering, and whole-value reads from a relational expression that may
// hand its values out in pieces.
#pragma once

#include <memory>

#include "DSI/Core/DSIResultSetColumns.h"
#include "SQLEngine/ETree/ETPushDownContainer.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace DSI
{
    class IColumns;
    class ITemporaryTable;
}
namespace Support
{
    class SqlData;
}
namespace SQLEngine
{
    class DSIExtDataEngineContext;
    class ETDataRequest;
    class ETRelationalExpr;

    /// The connection's DSI_CONN_NULL_COLLATION (NULLs low when unset).
    quarn_uint32 GetNullCollation(DSIExtDataEngineContext* in_context);

    /// Reads the whole value of the operand's column into the cell, long
    /// values in as many pieces as the operand hands out.
    void ReadWholeCell(ETRelationalExpr& in_operand, quarn_uint16 in_column, Support::SqlData* io_cell);

    /// The columns of a sorted temporary table that holds rows of a source's
    /// columns, and its sort keys. A text or binary column that is no sort
    /// key and whose cell would be wider than LONG_DATA_WIDTH bytes, or of
    /// no declared size, is kept as long data: its first bytes in the row,
    /// the whole value in the table's long-data cache, so that no value is
    /// refused for its length and rows stay narrow. Other columns keep cells
    /// of their declared size; a text or binary key of no declared size gets
    /// MIN_KEY_LENGTH. A value longer than its cell is refused
    /// ("TempTableCellOverflow"), never cut: a key is compared whole, so it
    /// is held whole in the row. A hidden last column numbers the rows as
    /// appended and is the last key, so rows equal on every key keep the
    /// order they came in. A table that meets a value too long for its cell
    /// can be made again over columns that give it room (MakeRoomFor).
    class ETSortTableColumns
    {
    public:
        static constexpr quarn_uint32 MIN_KEY_LENGTH = 256;
        /// The bytes of a long value that a temporary table keeps in the row.
        static constexpr quarn_uint32 LONG_DATA_WIDTH = 256;
        /// The longest cell a key is given room in.
        static constexpr quarn_uint64 MAX_CELL_LENGTH = 0x40000000ULL;

        /// The source columns are not owned; their count is the hidden column's index.
        ETSortTableColumns(DSI::IColumns* in_columns, const ETSortSpecs& in_sortSpecs);
        ~ETSortTableColumns();

        DSI::IColumns* GetColumns() const { return m_columns.Get(); }
        const ETSortSpecs& GetSortSpecs() const { return m_sortSpecs; }

        /// Whether the source's column is kept as long data though it is none.
        bool IsKeptAsLongData(quarn_uint16 in_column) const;

        /// After a value of in_length bytes did not fit the column's cell:
        /// a column that is no key is kept as long data from now on, a key
        /// gets a cell of twice that length (at most MAX_CELL_LENGTH), and
        /// the columns are made again (a table made over the old ones must
        /// be gone). False when nothing can give the value room.
        bool MakeRoomFor(quarn_uint16 in_column, quarn_uint64 in_length);

        /// Writes the number of the row just appended into its hidden cell.
        void WriteOrdinal(DSI::ITemporaryTable& io_table, quarn_uint64 in_row);

    private:
        void Build();

        DSI::IColumns* m_source;
        Support::AutoPtr<DSI::DSIResultSetColumns> m_columns;
        ETSortSpecs m_sortSpecs;
        std::vector<bool> m_keptAsLongData;
        /// The cell length (characters or bytes) of a column; 0 as declared.
        std::vector<quarn_uint64> m_cellLengths;
        quarn_uint16 m_ordinalColumn;
        Support::AutoPtr<Support::SqlData> m_ordinal;
    };

    /// Delivers the piece of a held value that the request asks for (its
    /// offset and maximum size); true when more remains.
    bool DeliverCell(const Support::SqlData* in_cell, ETDataRequest& io_request);
}
}
