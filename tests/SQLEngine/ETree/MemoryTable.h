// A table of typed rows held in memory, for the tests and fuzz targets that
// run SQL text through the engine: integers of every width, doubles,
// decimals, dates, times and timestamps (written as text), booleans, narrow
// and wide text, NULL in any column, and values of any other type given as
// the bytes its SqlData holds.
#pragma once

#include <cstring>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "DSI/Core/DSITypeUtilities.h"
#include "SQLEngine/Core/DSIExtSimpleResultSet.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <sqlext.h>

namespace QuarnSqlRunTest
{
    using namespace Quarn;
    using namespace Quarn::SQLEngine;
    using Quarn::Support::AutoPtr;
    using Quarn::Support::quarn_wstring;
    using Quarn::Support::SharedPtr;

    /// One cell: NULL, a whole number, a double, a text (the text form of a
    /// decimal, date, time or timestamp column too), or a value of the
    /// column's type as the bytes of its SqlData (wide text as UTF-16LE bytes).
    using Cell = std::variant<std::monostate, quarn_int64, std::u16string, double, std::string>;
    using Row = std::vector<Cell>;

    /// The text's UTF-8 bytes into a VARCHAR value (the piece asked for).
    inline bool OutputText(const quarn_wstring& in_text, Support::SqlData* io_data, quarn_signed_native in_offset,
                           quarn_signed_native in_maxSize)
    {
        return DSI::DSITypeUtilities::OutputVarBinaryData(in_text.GetAsAnsiString(Support::ENC_UTF8), io_data,
                                                          in_offset, in_maxSize);
    }

    /// The length a text column declares.
    constexpr quarn_uint32 MEMORY_TEXT_LENGTH = 100;

    struct ColumnSpec
    {
        std::u16string m_name;
        quarn_int16 m_sqlType;
        bool m_isUnsigned = false;
        /// Of a DECIMAL or NUMERIC column (0: the defaults).
        quarn_int16 m_precision = 0;
        quarn_int16 m_scale = 0;
    };

    /// A table of rows held in memory; it counts how often it is read from the
    /// start (rewinds) and how often its first row is read (passes).
    class MemoryTable : public DSIExtSimpleResultSet
    {
    public:
        MemoryTable(const char16_t* in_name, const std::vector<ColumnSpec>& in_columns, std::vector<Row> in_rows) :
            m_columns(true), m_name(in_name), m_rows(std::move(in_rows))
        {
            for (const ColumnSpec& spec : in_columns)
            {
                AutoPtr<DSI::DSIColumnMetadata> metadata(new DSI::DSIColumnMetadata());
                metadata->m_name = quarn_wstring(spec.m_name.c_str());
                metadata->m_label = metadata->m_name;
                metadata->m_tableName = m_name;
                metadata->m_unnamed = false;
                AutoPtr<Support::SqlTypeMetadata> type(
                    Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                        spec.m_sqlType, spec.m_isUnsigned));
                if (type->IsCharacterOrBinaryType())
                {
                    type->SetLengthOrIntervalPrecision(MEMORY_TEXT_LENGTH);
                    metadata->m_columnLength = MEMORY_TEXT_LENGTH;
                }
                if (0 != spec.m_precision)
                {
                    type->SetPrecision(spec.m_precision);
                    type->SetScale(spec.m_scale);
                }
                m_types.push_back(spec.m_sqlType);
                m_columnNames.push_back(metadata->m_name.GetAsAnsiString(Support::ENC_UTF8));
                m_cellsRead.push_back(0);
                m_columns.AddColumn(AutoPtr<DSI::DSIColumn>(new DSI::DSIColumn(std::move(type), std::move(metadata))));
            }
        }

        void GetCatalogName(quarn_wstring& out_name) override { out_name = quarn_wstring(u""); }
        void GetSchemaName(quarn_wstring& out_name) override { out_name = quarn_wstring(u""); }
        void GetTableName(quarn_wstring& out_name) override { out_name = m_name; }
        bool HasRowCount() override { return true; }
        quarn_unsigned_native GetRowCount() override { return m_rows.size(); }
        DSI::IColumns* GetSelectColumns() override { return &m_columns; }
        quarn_uint16 GetBookmarkSize() override { return 0; }

        bool RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native in_offset,
                          quarn_unsigned_native in_maxSize) override
        {
            ++m_cellsRead.at(in_column);
            const Cell& cell = m_rows.at(static_cast<size_t>(m_row)).at(in_column);
            if (std::holds_alternative<std::monostate>(cell))
            {
                io_data->SetNull(true);
                return false;
            }
            io_data->SetNull(false);
            if (const std::string* bytes = std::get_if<std::string>(&cell))
            {
                if (io_data->GetMetadata()->IsCharacterOrBinaryType())
                {
                    return DSI::DSITypeUtilities::OutputVarBinaryData(*bytes, io_data, in_offset,
                                                                      static_cast<quarn_signed_native>(in_maxSize));
                }
                std::memcpy(io_data->GetBuffer(), bytes->data(), bytes->size());
                return false;
            }
            switch (m_types[in_column])
            {
                case SQL_BIT:
                case SQL_TINYINT:
                    return Put(io_data, static_cast<quarn_int8>(std::get<quarn_int64>(cell)));
                case SQL_SMALLINT:
                    return Put(io_data, static_cast<quarn_int16>(std::get<quarn_int64>(cell)));
                case SQL_INTEGER:
                    return Put(io_data, static_cast<quarn_int32>(std::get<quarn_int64>(cell)));
                case SQL_BIGINT:
                    return Put(io_data, std::get<quarn_int64>(cell));
                case SQL_REAL:
                    return Put(io_data, static_cast<float>(std::get<double>(cell)));
                case SQL_FLOAT:
                case SQL_DOUBLE:
                    return Put(io_data, std::get<double>(cell));
                case SQL_DECIMAL:
                case SQL_NUMERIC:
                    return Put(io_data, Support::TDWExactNumericType(TextOf(cell), true));
                case SQL_TYPE_DATE:
                    return Put(io_data, Support::TDWDate(TextOf(cell), true));
                case SQL_TYPE_TIME:
                    return Put(io_data, Support::TDWTime(TextOf(cell), true));
                case SQL_TYPE_TIMESTAMP:
                    return Put(io_data, Support::TDWTimestamp(TextOf(cell), true));
                case SQL_WVARCHAR:
                case SQL_WCHAR:
                case SQL_WLONGVARCHAR:
                {
                    const quarn_wstring text = TextOf(cell);
                    return DSI::DSITypeUtilities::OutputWVarCharStringData(&text, io_data, in_offset,
                                                                          static_cast<quarn_signed_native>(in_maxSize));
                }
                default:
                    return OutputText(TextOf(cell), io_data, in_offset, static_cast<quarn_signed_native>(in_maxSize));
            }
        }

        /// The value of a column of the row at a position (from 0), read as
        /// the current row's would be; the current row stays where it was.
        bool RetrieveAt(quarn_int64 in_row, quarn_uint16 in_column, Support::SqlData* io_data,
                        quarn_signed_native in_offset, quarn_unsigned_native in_maxSize)
        {
            const quarn_int64 current = m_row;
            m_row = in_row;
            try
            {
                const bool more = RetrieveData(in_column, io_data, in_offset, in_maxSize);
                m_row = current;
                return more;
            }
            catch (...)
            {
                m_row = current;
                throw;
            }
        }

        const std::vector<Row>& GetRows() const { return m_rows; }
        const std::vector<quarn_int16>& GetColumnTypes() const { return m_types; }

        bool WriteData(quarn_uint16, Support::SqlData*, quarn_signed_native, bool) override { return false; }
        void AppendRow() override {}
        void DeleteRow() override {}
        void OnStartRowUpdate() override {}
        void OnFinishRowUpdate() override {}

        int m_rewinds = 0;
        int m_passes = 0;
        quarn_int64 m_rowsRead = 0;
        /// The values read, per column.
        std::vector<quarn_int64> m_cellsRead;

        /// The names of the columns with a value read, in column order.
        std::vector<std::string> ColumnsRead() const
        {
            std::vector<std::string> names;
            for (size_t column = 0; column < m_cellsRead.size(); ++column)
            {
                if (0 != m_cellsRead[column])
                {
                    names.push_back(m_columnNames[column]);
                }
            }
            return names;
        }

    protected:
        ~MemoryTable() override = default;

        /// The rows and the current row's index (-1 before the first), for a
        /// table that changes its rows.
        std::vector<Row>& MutableRows() { return m_rows; }
        quarn_int64 CurrentRowIndex() const { return m_row; }
        void SetCurrentRowIndex(quarn_int64 in_row) { m_row = in_row; }

        // A closed cursor starts again from the first row.
        void DoCloseCursor() override { m_row = -1; }
        void MoveToBeforeFirstRow() override
        {
            ++m_rewinds;
            m_row = -1;
        }
        bool MoveToNextRow() override
        {
            if (m_row + 1 >= static_cast<quarn_int64>(m_rows.size()))
            {
                m_row = static_cast<quarn_int64>(m_rows.size());
                return false;
            }
            ++m_row;
            m_passes += (0 == m_row) ? 1 : 0;
            ++m_rowsRead;
            return true;
        }

    private:
        /// A fixed-size value into the value's buffer, which holds one of its
        /// type (the signed and unsigned integers of a width share theirs).
        template <typename T>
        static bool Put(Support::SqlData* io_data, const T& in_value)
        {
            *static_cast<T*>(io_data->GetBuffer()) = in_value;
            return false;
        }

        static quarn_wstring TextOf(const Cell& in_cell) { return quarn_wstring(std::get<std::u16string>(in_cell).c_str()); }

        DSI::DSIResultSetColumns m_columns;
        quarn_wstring m_name;
        std::vector<Row> m_rows;
        std::vector<quarn_int16> m_types;
        std::vector<std::string> m_columnNames;
        quarn_int64 m_row = -1;
    };
}
