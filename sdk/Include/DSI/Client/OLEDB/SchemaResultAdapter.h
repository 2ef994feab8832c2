// SchemaResultAdapter: the base of the adapters that make a catalog result
// look like an OLE DB schema rowset for an OLE DB client. An adapter owns the
// catalog result it wraps, forwards what it does not change, and converts
// values and column types of a few columns on the fly. WrapMetadataResult is
// the one entry of the data engine: it picks the adapter of a metadata table.
//
// Each adapter describes itself by a shape, constant data: the columns it
// shows with another name, type or nullability, the columns whose text
// becomes a boolean, the SQL type column that becomes an OLE DB type, and the
// columns it converts itself. The base reads every converted value whole into
// a cached value of its own, made once per result.
#pragma once

#include "DSI/Client/DSIMetadataTypes.h"
#include "DSI/Core/IResult.h"
#include "Support/AutoPtr.h"
#include "Support/Variant.h"

#include <map>
#include <vector>

namespace Quarn
{
namespace Support
{
    class SqlTypeMetadata;
}

namespace DSI
{
    class ColumnsMetadataAdapter;

    class SchemaResultAdapter : public IResult
    {
    public:
        ~SchemaResultAdapter() override;

        SchemaResultAdapter(const SchemaResultAdapter&) = delete;
        SchemaResultAdapter& operator=(const SchemaResultAdapter&) = delete;

        /// The result of a catalog request as an OLE DB client sees it: for
        /// table privileges, columns, column privileges, foreign keys, primary
        /// keys, procedures, procedure columns and provider types the adapter
        /// of the table over the result; for every other table the result
        /// itself. The restrictions are the request's own; those of the
        /// provider types (0 the OLE DB data type, 1 the best match) are
        /// present when they are not null.
        static Support::AutoPtr<IResult> WrapMetadataResult(DSIMetadataTableId in_metadataTableId,
                                                            const std::vector<Support::Variant>& in_restrictions,
                                                            Support::AutoPtr<IResult> in_result);

        /// Not supported: the invalid-operation error.
        quarn_unsigned_native BulkFetch(quarn_unsigned_native in_rowsetSize, IBulkBindings* in_bindings) override;

        void CloseCursor() override;

        /// Forwarded; marking the SQL type column of the shape as needed marks
        /// its unsigned-attribute column too, since the OLE DB type is made of both.
        bool SetDataNeeded(quarn_uint16 in_column, bool in_needed) override;

        bool GetDataNeeded(quarn_uint16 in_column) override;

        using IResult::RetrieveData;
        /// The converted columns of the shape; every other column forwarded.
        bool RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native in_offset,
                          quarn_unsigned_native in_maxSize) override;

        void MarkCell(const void* in_cellMark) override;
        DSIResultType GetResultType() override;
        bool HasRowCount() override;
        bool TryGetRowCount(quarn_uint64& out_rowCount) override;

        /// The adapter's column list where the shape has one, else the wrapped one.
        IColumns* GetSelectColumns() override;

        bool IsBulkFetchSupported(const std::vector<quarn_uint16>&) override { return false; }
        void SetCursorType(quarn_int32 in_cursorType) override;
        void SetFetchRowsetSize(quarn_unsigned_native in_rowsetSize) override;
        bool Move(quarn_int32 in_direction, quarn_signed_native in_offset) override;

        /// Takes the result over (deleting one held before) and prepares the
        /// column list and cached values for it. When the preparation fails,
        /// the adapter keeps what it had and the result is deleted.
        virtual void SetResult(Support::AutoPtr<IResult> in_result);

    protected:
        /// The SQL types of the replacement columns.
        static constexpr quarn_int16 BIT_TYPE = -7;
        static constexpr quarn_int16 INTEGER_TYPE = 4;
        static constexpr quarn_int16 SMALLINT_TYPE = 5;
        static constexpr quarn_int16 WVARCHAR_TYPE = -9;

        /// Marks a shape without an OLE DB type column.
        static constexpr quarn_uint16 NO_COLUMN = 0xFFFF;

        /// One column of the wrapped list that the adapter shows differently.
        struct ReplacementColumn
        {
            quarn_uint16 m_column;
            const char16_t* m_name;
            quarn_int16 m_sqlType;
            bool m_isUnsigned;
            quarn_int32 m_nullable;
        };

        /// What an adapter changes.
        struct Shape
        {
            /// False: the wrapped column list is shown unchanged.
            bool m_hasColumnsAdapter = true;
            std::vector<ReplacementColumn> m_replacements;
            /// Text "YES" to boolean.
            std::vector<quarn_uint16> m_yesColumns;
            /// The SQL type column shown as the OLE DB type, and the column of
            /// its unsigned attribute.
            quarn_uint16 m_sqlTypeColumn = NO_COLUMN;
            quarn_uint16 m_unsignedColumn = NO_COLUMN;
            /// Columns the derived adapter converts itself, through FetchWhole.
            std::vector<quarn_uint16> m_ownColumns;
        };

        explicit SchemaResultAdapter(const Shape& in_shape);

        /// The wrapped result; an adapter is used only after SetResult.
        IResult* GetResult() const;

        /// The column list of the shape over a result's columns (null when
        /// the shape has none).
        Support::AutoPtr<ColumnsMetadataAdapter> MakeColumnsAdapter(IResult* in_result) const;

        /// Installs a prepared result with its column list (and nothing to
        /// convert); the previous result goes after everything that refers to it.
        void CommitResult(Support::AutoPtr<IResult> in_result, Support::AutoPtr<ColumnsMetadataAdapter> in_columns);

        /// The cached value of a converted column, filled with the wrapped
        /// value of the current row, read whole.
        Support::SqlData* FetchWhole(quarn_uint16 in_column);

        /// A whole integer value of any width the standard integer and bit
        /// types have, by its type; a value of another type is an internal fault.
        static quarn_int64 ReadInteger(const Support::SqlData& in_data);

        /// The byte width of a value of an integer or bit type, 0 for other types.
        static quarn_uint32 GetIntegerWidth(const Support::SqlTypeMetadata& in_metadata);

        /// Writes an integer (or a boolean as 0 or 1) into an output of an
        /// integer or bit type, in the output's width.
        static void StoreInteger(Support::SqlData* io_data, quarn_int64 in_value);

    private:
        enum Conversion
        {
            YES_TO_BOOLEAN,
            SQL_TO_OLE_DB_TYPE,
            RESIZED_INTEGER,
            OWN_CONVERSION
        };

        typedef std::map<quarn_uint16, Support::AutoPtr<Support::SqlData>> CachedValues;

        void Commit(Support::AutoPtr<IResult> in_result, Support::AutoPtr<ColumnsMetadataAdapter> in_columns,
                    CachedValues in_cachedValues, std::map<quarn_uint16, Conversion> in_conversions);

        void OutputYesAsBoolean(quarn_uint16 in_column, Support::SqlData* io_data);
        void OutputOleDbType(Support::SqlData* io_data);
        void OutputResizedInteger(quarn_uint16 in_column, Support::SqlData* io_data);

        const Shape& m_shape;

        // In this order, so that the cached values and the column list go
        // before the result whose metadata they refer to.
        Support::AutoPtr<IResult> m_result;
        Support::AutoPtr<ColumnsMetadataAdapter> m_columns;
        CachedValues m_cachedValues;
        std::map<quarn_uint16, Conversion> m_conversions;
    };
}
}
