// Fixtures of the relational operators: a data-store table of BIGINT rows, a
// row cache over a reader, value nodes that give a fixed value (or fail), and
// a condition that answers from a list.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <sql.h>
#include <sqlext.h>

#include "DSI/Client/DSIColumn.h"
#include "DSI/TemporaryTable/DSIColumnsView.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/DSIExtSimpleResultSet.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/Relational/ETTable.h"
#include "SQLEngine/ETree/Relational/ETCachedTable.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace QuarnRelationalTest
{
    using namespace Quarn;
    using namespace Quarn::SQLEngine;

    /// Installs the process's type factory for the test's lifetime when none is there.
    class TypeFactoryGuard
    {
    public:
        // The factory is one per process, so the guard checks first and leaves an instance that is
        // already there alone. m_installed records which of the two happened, and the destructor
        // depends on it.
        TypeFactoryGuard()
        {
            if (!Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::HasInstance())
            {
                Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::SetInstance(
                    new Support::SqlTypeMetadataFactory(Support::ENC_UTF8, Support::ENC_UTF16_LE));
                m_installed = true;
            }
        }
        ~TypeFactoryGuard()
        {
            // Deletes the factory just when this guard put it there. With two guards nested, the
            // inner one finds an instance, keeps m_installed false and leaves the factory to the
            // outer one.
            if (m_installed)
            {
                Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::DeleteInstance();
            }
        }

        // Hands back a raw pointer that the caller has to own; the callers in this header put it
        // into an AutoPtr at once. It goes through the process's factory, so a guard or another
        // owner must have installed one before a FakeTable is built or ReadColumn is called.
        static Support::SqlTypeMetadata* NewType(quarn_int16 in_sqlType)
        {
            return Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                in_sqlType, false);
        }

    private:
        bool m_installed = false;
    };

    /// A BIGINT value of a typed value.
    inline quarn_int64 BigIntOf(const Support::SqlData* in_data)
    {
        // Reads the buffer as a 64-bit integer without looking at the type or the null flag.
        // Callers must pass BIGINT data and test IsNull() first where a NULL can occur, as
        // ReadColumn does.
        return *static_cast<const quarn_int64*>(in_data->GetBuffer());
    }

    /// A table of BIGINT columns; the value of (row r, column c) is
    /// r * 10 + c, or what the row list holds.  It counts what it is asked.
    class FakeTable : public DSIExtSimpleResultSet
    {
    public:
        // FakeTable(2, 3) has the columns c0 and c1 and the rows 0 to 2. Its last value, row 2 of
        // c1, reads as 2 * 10 + 1 = 21. With more than ten columns values repeat: row 0, column 10
        // and row 1, column 0 both give 10.
        FakeTable(quarn_uint16 in_columns, quarn_int64 in_rows) : m_columns(true), m_rowCount(in_rows)
        {
            for (quarn_uint16 c = 0; c < in_columns; ++c)
            {
                Support::AutoPtr<DSI::DSIColumnMetadata> metadata(new DSI::DSIColumnMetadata());
                // Name and flag are set before the metadata is moved into the column below; after
                // the move the local pointer no longer owns it.
                metadata->m_name = quarn_wstring(u"c") + Support::NumberConverter::ConvertUInt16ToWString(c);
                metadata->m_unnamed = false;
                m_columns.AddColumn(Support::AutoPtr<DSI::DSIColumn>(new DSI::DSIColumn(
                    Support::AutoPtr<Support::SqlTypeMetadata>(TypeFactoryGuard::NewType(SQL_BIGINT)),
                    std::move(metadata))));
                SetDataNeeded(c, true);
            }
        }

        void GetCatalogName(quarn_wstring& out_name) override { out_name = m_catalog; }
        void GetSchemaName(quarn_wstring& out_name) override { out_name = m_schema; }
        void GetTableName(quarn_wstring& out_name) override { out_name = m_table; }
        bool HasRowCount() override { return m_knowsRowCount; }
        // Gives the count even while m_knowsRowCount is false. A caller learns whether it may use
        // the number from HasRowCount() or from the result of TryGetRowCount().
        quarn_unsigned_native GetRowCount() override { return static_cast<quarn_unsigned_native>(m_rowCount); }
        bool TryGetRowCount(quarn_uint64& out_rowCount) override
        {
            // On false the caller's variable stays as it was.
            if (!m_knowsRowCount)
            {
                return false;
            }
            out_rowCount = static_cast<quarn_uint64>(m_rowCount);
            return true;
        }
        DSI::IColumns* GetSelectColumns() override { return &m_columns; }
        quarn_uint16 GetBookmarkSize() override { return m_bookmarkSize; }

        bool RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native, quarn_unsigned_native) override
        {
            // Counts each read that reaches the table, so a test can tell whether values came from
            // here or from a cache above it. The value is computed from m_row without a range
            // check, so a read needs a successful move before it.
            ++m_retrievals;
            *static_cast<quarn_int64*>(io_data->GetBuffer()) = m_row * 10 + in_column;
            // Data objects are reused from row to row, so the null flag left by an earlier value
            // has to be cleared.
            io_data->SetNull(false);
            return false;
        }

        void SetCursorType(quarn_int32 in_cursorType) override
        {
            // A call of SetCursorType counts as one opening of the table. It is passed on to the
            // base so that the base keeps its own cursor state.
            ++m_opens;
            DSIExtSimpleResultSet::SetCursorType(in_cursorType);
        }

        bool WriteData(quarn_uint16 in_column, Support::SqlData* in_value, quarn_signed_native, bool in_isDefault) override
        {
            // Logs which column was written, in call order, with -1 standing for a write of the
            // default. Writing column 0, then a default for column 1, gives {0, -1}; the value
            // itself is not kept.
            m_writes.push_back(in_isDefault ? -1 : static_cast<int>(in_column));
            (void)in_value;
            return false;
        }
        // The four row operations just log their names. They leave m_row and the row count alone,
        // so a table reads the same after an append or a delete.
        void AppendRow() override { m_calls.push_back("AppendRow"); }
        void DeleteRow() override { m_calls.push_back("DeleteRow"); }
        void OnStartRowUpdate() override { m_calls.push_back("OnStartRowUpdate"); }
        void OnFinishRowUpdate() override { m_calls.push_back("OnFinishRowUpdate"); }

        // Zero-based position: -1 before the first row, and equal to the row count once the table
        // has ended.
        quarn_int64 m_row = -1;
        quarn_int64 m_moves = 0;
        quarn_int64 m_retrievals = 0;
        int m_opens = 0;
        int m_closes = 0;
        int m_rewinds = 0;
        bool m_knowsRowCount = true;
        quarn_uint16 m_bookmarkSize = 0;
        quarn_wstring m_catalog;
        quarn_wstring m_schema;
        quarn_wstring m_table = quarn_wstring(u"orders");
        std::vector<int> m_writes;
        std::vector<std::string> m_calls;

    protected:
        // Protected, so a table cannot be a local variable or be deleted directly by a test.
        // MakeTable hands it to a SharedPtr instead.
        ~FakeTable() override = default;

        void DoCloseCursor() override { ++m_closes; }
        void MoveToBeforeFirstRow() override
        {
            ++m_rewinds;
            m_row = -1;
        }
        bool MoveToNextRow() override
        {
            // Counts attempts, not rows: reading a table of 3 rows to its end takes 4 moves, the
            // last of which fails.
            ++m_moves;
            // Past the end the position stays where it is, so further moves keep failing until
            // MoveToBeforeFirstRow resets it to -1.
            if (m_row >= m_rowCount)
            {
                return false;
            }
            ++m_row;
            // With 2 rows the position goes 0, 1, 2 and the results are true, true, false. With no
            // rows the first step goes from -1 to 0, and 0 < 0 is already false.
            return m_row < m_rowCount;
        }

    private:
        DSI::DSIResultSetColumns m_columns;
        quarn_int64 m_rowCount;
    };

    inline Support::SharedPtr<FakeTable> MakeTable(quarn_uint16 in_columns, quarn_int64 in_rows)
    {
        return Support::SharedPtr<FakeTable>(new FakeTable(in_columns, in_rows));
    }

    /// A cache that keeps BIGINT rows in memory, read from its reader a
    /// block of m_blockRows rows at a time.
    class MemoryTableCache : public ETTableCache
    {
    public:
        // Takes just the column count from the view and keeps a plain pointer to the reader, which
        // must therefore outlive the cache's last Fill. The reader is opened here, so Fill can
        // move it straight away.
        MemoryTableCache(DSI::DSIColumnsView* in_columns, ETRelationalExpr* in_reader, quarn_uint64 in_blockRows) :
            m_columnCount(in_columns->GetColumnCount()), m_reader(in_reader), m_blockRows(in_blockRows)
        {
            m_reader->Open(ETRelationalExpr::Context());
        }

        // Returns true after a whole block and false when the reader ends, keeping the rows read
        // before the end. With 5 rows and blocks of 2, three calls return true, true, false and
        // leave 2, 4 and 5 rows. With 4 rows the third call returns false and adds nothing.
        bool Fill() override
        {
            ++m_fills;
            Support::AutoPtr<Support::SqlTypeMetadata> type(TypeFactoryGuard::NewType(SQL_BIGINT));
            // One request serves all the cells of the block. That works because BigIntOf copies
            // the number out before the next retrieval overwrites the buffer.
            ETDataRequest request(type.Get(), false);
            for (quarn_uint64 i = 0; i < m_blockRows; ++i)
            {
                ETMoveRequest next;
                next.m_direction = DSI::DSI_DIR_NEXT;
                if (!m_reader->Move(next))
                {
                    return false;
                }
                std::vector<quarn_int64> row;
                for (quarn_uint16 c = 0; c < m_columnCount; ++c)
                {
                    // Translates the cache's column into the reader's. at() throws when a column
                    // has no mapping, so SetMappedIndex must have covered the columns before the
                    // first Fill.
                    m_reader->RetrieveData(m_tableColumns.at(c), request);
                    row.push_back(BigIntOf(request.GetSqlData()));
                }
                m_rows.push_back(row);
            }
            return true;
        }

        // Counts the rows loaded so far, so the number grows with each Fill that finds rows.
        quarn_uint64 GetRowCount() override { return m_rows.size(); }

        bool Move(quarn_int32 in_direction, quarn_signed_native in_offset) override
        {
            // Direction 0 goes to the first row and NEXT goes one row on. The remaining accepted
            // direction, 4, takes in_offset as a zero-based row position. From the initial -1 a
            // NEXT lands on row 0.
            if (0 == in_direction)
            {
                m_cursor = 0;
            }
            else if (DSI::DSI_DIR_NEXT == in_direction)
            {
                ++m_cursor;
            }
            else
            {
                // An EXPECT does not stop the function: another direction marks the test as failed
                // and is then handled like an absolute move.
                EXPECT_EQ(4, in_direction);
                m_cursor = in_offset;
            }
            // Tells whether the position lies among the rows loaded so far. The cursor is not
            // pulled back on false, so a position just past the loaded rows becomes readable once
            // a Fill adds that row.
            return (m_cursor >= 0) && (static_cast<quarn_uint64>(m_cursor) < m_rows.size());
        }

        bool RetrieveData(quarn_uint16 in_cacheColumn, Support::SqlData* io_data, quarn_signed_native, quarn_unsigned_native) override
        {
            *static_cast<quarn_int64*>(io_data->GetBuffer()) = m_rows.at(m_cursor).at(in_cacheColumn);
            io_data->SetNull(false);
            return false;
        }

        void SetMappedIndex(quarn_uint16 in_cacheColumn, quarn_uint16 in_tableColumn) override
        {
            // Grows the map and never shrinks it, so columns may be mapped in any order. Mapping
            // column 2 first makes three entries, of which 0 and 1 hold 0 until they are mapped
            // themselves.
            m_tableColumns.resize(std::max<size_t>(m_tableColumns.size(), in_cacheColumn + 1u));
            m_tableColumns[in_cacheColumn] = in_tableColumn;
        }

        quarn_uint16 m_columnCount;
        // Borrowed, not owned.
        ETRelationalExpr* m_reader;
        quarn_uint64 m_blockRows;
        std::vector<quarn_uint16> m_tableColumns;
        std::vector<std::vector<quarn_int64>> m_rows;
        quarn_signed_native m_cursor = -1;
        int m_fills = 0;
    };

    /// Installs a cache factory of memory caches for the fixture's lifetime.
    class CacheFactoryGuard
    {
    public:
        // The factory is shared by all cached tables, so the one in place before is kept and put
        // back by the destructor. The lambda holds this guard's address, so the guard must stay
        // where it is while installed. Nested guards must end in reverse order of creation.
        explicit CacheFactoryGuard(quarn_uint64 in_blockRows)
        {
            m_previous = ETCachedTable::SetCacheFactory(
                [this, in_blockRows](DSIExtExecutorContext*, DSI::DSIColumnsView* in_columns, ETRelationalExpr* in_reader,
                                     bool in_compress) {
                    m_compress = in_compress;
                    ++m_created;
                    MemoryTableCache* cache = new MemoryTableCache(in_columns, in_reader, in_blockRows);
                    // A borrowed pointer for the test's checks. The returned AutoPtr owns the
                    // cache, so m_last must not be used after that owner has destroyed it.
                    m_last = cache;
                    return Support::AutoPtr<ETTableCache>(cache);
                });
        }
        ~CacheFactoryGuard() { ETCachedTable::SetCacheFactory(m_previous); }

        ETCachedTable::CacheFactory m_previous;
        MemoryTableCache* m_last = nullptr;
        int m_created = 0;
        bool m_compress = false;
    };

    /// A value node with a fixed answer: a BIGINT, a DOUBLE, NULL, or an error.
    class FixedValue : public ETValueExpr
    {
    public:
        enum Kind
        {
            BIGINT_VALUE,
            DOUBLE_VALUE,
            NULL_VALUE,
            FAILING_VALUE
        };

        static Support::SharedPtr<ETValueExpr> BigInt(quarn_int64 in_value)
        {
            FixedValue* value = new FixedValue(BIGINT_VALUE);
            value->m_bigint = in_value;
            return Support::SharedPtr<ETValueExpr>(value);
        }
        static Support::SharedPtr<ETValueExpr> Double(double in_value)
        {
            FixedValue* value = new FixedValue(DOUBLE_VALUE);
            value->m_double = in_value;
            return Support::SharedPtr<ETValueExpr>(value);
        }
        static Support::SharedPtr<ETValueExpr> Null() { return Support::SharedPtr<ETValueExpr>(new FixedValue(NULL_VALUE)); }
        static Support::SharedPtr<ETValueExpr> Failing()
        {
            return Support::SharedPtr<ETValueExpr>(new FixedValue(FAILING_VALUE));
        }

        explicit FixedValue(Kind in_kind) : m_kind(in_kind) {}

        // The node passes for a literal, both to visitors and by its node type, so operators see
        // an ordinary leaf.
        void AcceptVisitor(ETNodeVisitor* in_visitor) override { in_visitor->VisitLiteral(this); }
        ETNodeType GetNodeType() const override { return ET_NT_LITERAL; }
        quarn_size_t GetChildCount() const override { return 0; }
        ETNode* GetChild(quarn_size_t) const override { QR_THROW_INVALID_ARGUMENT(); }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"FixedValue"); }
        void Close() override { m_isOpen = false; }
        bool IsOpen() const override { return m_isOpen; }
        void Open() override { m_isOpen = true; }

        bool RetrieveData(ETDataRequest& io_request) override
        {
            // Counted before the switch, so reads that give NULL or throw are included.
            ++m_reads;
            Support::SqlData* data = io_request.GetSqlData();
            switch (m_kind)
            {
                case BIGINT_VALUE:
                    // A BIGINT node also serves a request for DOUBLE, converting 3 to 3.0. For
                    // other request types it writes a 64-bit integer, so the buffer must have room
                    // for eight bytes.
                    if (SQL_DOUBLE == data->GetMetadata()->GetSqlType())
                    {
                        *static_cast<double*>(data->GetBuffer()) = static_cast<double>(m_bigint);
                    }
                    else
                    {
                        *static_cast<quarn_int64*>(data->GetBuffer()) = m_bigint;
                    }
                    break;
                // Writes a double without checking the request's type, so this kind needs a DOUBLE
                // request.
                case DOUBLE_VALUE:
                    *static_cast<double*>(data->GetBuffer()) = m_double;
                    break;
                case NULL_VALUE:
                    // A stale value under the null flag.
                    *static_cast<quarn_int64*>(data->GetBuffer()) = 7;
                    // Returns from here because the shared end of the function clears the null
                    // flag. The 7 left in the buffer exposes a consumer that reads the value
                    // without testing the flag.
                    data->SetNull(true);
                    return false;
                case FAILING_VALUE:
                    // The throw leaves the request's data and null flag as they were.
                    QR_THROW(QRSqlErrorException(QR_ERR_ARITHMETIC_OVERFLOW_ERROR));
            }
            data->SetNull(false);
            return false;
        }

        Kind m_kind;
        quarn_int64 m_bigint = 0;
        double m_double = 0.0;
        bool m_isOpen = false;
        int m_reads = 0;
    };

    /// Moves a relation forward until it ends; the rows' first column values.
    inline std::vector<quarn_int64> ReadColumn(ETRelationalExpr& io_relation, quarn_uint16 in_column = 0)
    {
        Support::AutoPtr<Support::SqlTypeMetadata> type(TypeFactoryGuard::NewType(SQL_BIGINT));
        ETDataRequest request(type.Get(), false);
        std::vector<quarn_int64> values;
        ETMoveRequest next;
        next.m_direction = DSI::DSI_DIR_NEXT;
        // Reads on from the relation's present position, so the relation must be open already, and
        // rows passed before the call are not in the result.
        while (io_relation.Move(next))
        {
            io_relation.RetrieveData(in_column, request);
            // A NULL is listed as -1, so tests should not use -1 as a real value in a column that
            // can be NULL.
            values.push_back(request.GetSqlData()->IsNull() ? -1 : BigIntOf(request.GetSqlData()));
        }
        return values;
    }

    inline ETMoveRequest MoveOf(quarn_int32 in_direction, quarn_signed_native in_offset = 0)
    {
        ETMoveRequest request;
        request.m_direction = in_direction;
        request.m_offset = in_offset;
        return request;
    }
}
