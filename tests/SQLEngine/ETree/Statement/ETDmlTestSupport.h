// What the tests of the DML executors and statement nodes build their trees
// from: a recording table (a memory table that logs every DML call with its
// arguments, keeps the rows written to it, fails at a chosen call and
// reports truncation on request), conditions and values over its rows, and
// sources materialized by the SQL runner.
#pragma once

#include "../ETSqlRunSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "DSI/TemporaryTable/DSIColumnsView.h"
#include "DSI/Core/DSIConnProperties.h"
#include "DSI/Core/DSIDriver.h"
#include "DSI/Startup/DSIDriverSingleton.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/AENodeType.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/Boolean/ETBooleanTrue.h"
#include "SQLEngine/ETree/Value/ETColumnRef.h"
#include "SQLEngine/ETree/Statement/ETDoInsert.h"
#include "SQLEngine/ETree/Statement/ETDoInsertDefaults.h"
#include "SQLEngine/ETree/Statement/ETDoSearchedDelete.h"
#include "SQLEngine/ETree/Statement/ETDoSearchedUpdate.h"
#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"
#include "SQLEngine/ETree/Statement/ETSetClause.h"
#include "SQLEngine/ETree/Statement/ETSetClauseList.h"
#include "SQLEngine/ETree/Relational/ETTable.h"
#include "SQLEngine/ETree/Relational/ETTableConstructor.h"
#include "SQLEngine/ETree/Statement/ETValueList.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"

namespace QuarnDmlTest
{
    using namespace QuarnSqlRunTest;

    /// The data chunk size the driver sets by default.
    constexpr quarn_int32 CHUNK = 65532;

    /// A cell as the tests compare it: "NULL", the number, or the text.
    inline std::string CellString(const Cell& in_cell)
    {
        if (std::holds_alternative<std::monostate>(in_cell))
        {
            return "NULL";
        }
        if (const quarn_int64* number = std::get_if<quarn_int64>(&in_cell))
        {
            return std::to_string(*number);
        }
        if (const double* real = std::get_if<double>(&in_cell))
        {
            char text[32];
            std::snprintf(text, sizeof(text), "%g", *real);
            return text;
        }
        if (const std::u16string* wide = std::get_if<std::u16string>(&in_cell))
        {
            return quarn_wstring(wide->c_str()).GetAsAnsiString(Support::ENC_UTF8);
        }
        return std::get<std::string>(in_cell);
    }

    /// The error a recording table raises at its chosen call.
    inline void ThrowRecordedFailure()
    {
        throw QRSqlEngineException(Support::DIAG_GENERAL_ERROR, quarn_wstring(u"RecordedFailure"));
    }

    /// A memory table that logs each DML call ("Start(kind,estimate,[cols])",
    /// "Append", "StartRow", "Write(c,@offset,length)", "Write(c,default)",
    /// "Write(c,NULL)", "FinishRow", "Delete", "Finish"), its opens, closes
    /// and rewinds ("Open", "Close", "Reset"), and keeps its rows: a row is
    /// written at FinishRow, as the Cassandra table queues it only then, and a
    /// row begun and not finished is never written.
    class RecordingTable : public MemoryTable
    {
    public:
        RecordingTable(const std::vector<ColumnSpec>& in_columns, std::vector<Row> in_rows) :
            MemoryTable(u"R", in_columns, std::move(in_rows)), m_defaults(in_columns.size())
        {
            for (const ColumnSpec& spec : in_columns)
            {
                m_types.push_back(spec.m_sqlType);
            }
            m_deleted.assign(MutableRows().size(), false);
        }

        /// The call named in_call (as logged, without arguments) fails at its
        /// in_occurrence-th time, counted from 1.
        void FailAt(const std::string& in_call, int in_occurrence)
        {
            m_failCall = in_call;
            m_failOccurrence = in_occurrence;
        }

        /// Every row as stored, deleted ones too.
        const std::vector<Row>& StoredRows() { return MutableRows(); }

        /// The rows not deleted, each as its cells joined by "|".
        std::vector<std::string> RowsText()
        {
            std::vector<std::string> rows;
            for (size_t i = 0; i < MutableRows().size(); ++i)
            {
                if (!m_deleted[i])
                {
                    rows.push_back(RowText(MutableRows()[i]));
                }
            }
            return rows;
        }

        /// How often the entry was logged.
        size_t CountOf(const std::string& in_entry) const
        {
            return static_cast<size_t>(std::count(m_log.begin(), m_log.end(), in_entry));
        }

        /// The entries of the log that start with in_prefix.
        std::vector<std::string> LogOf(const std::string& in_prefix) const
        {
            std::vector<std::string> entries;
            for (const std::string& entry : m_log)
            {
                if (0 == entry.compare(0, in_prefix.size(), in_prefix))
                {
                    entries.push_back(entry);
                }
            }
            return entries;
        }

        static std::string RowText(const Row& in_row)
        {
            std::string text;
            for (size_t c = 0; c < in_row.size(); ++c)
            {
                text += (0 == c ? "" : "|") + CellString(in_row[c]);
            }
            return text;
        }

        void SetCursorType(quarn_int32 in_cursorType) override
        {
            m_log.push_back("Open");
            MemoryTable::SetCursorType(in_cursorType);
        }

        void CloseCursor() override
        {
            m_log.push_back("Close");
            MemoryTable::CloseCursor();
        }

        void Reset() override
        {
            m_log.push_back("Reset");
            MemoryTable::Reset();
        }

        void OnStartDMLBatch(quarn_int32 in_kind, quarn_signed_native in_rowCount,
                             const std::vector<quarn_uint16>& in_requestedColumns) override
        {
            std::string columns;
            for (const quarn_uint16 column : in_requestedColumns)
            {
                columns += (columns.empty() ? "" : ",") + std::to_string(column);
            }
            Record("Start", "(" + std::to_string(in_kind) + "," + std::to_string(in_rowCount) + ",[" + columns + "])");
            m_requested = in_requestedColumns;
            m_changed.clear();
        }

        void AppendRow() override
        {
            Record("Append");
            m_pending = Row(m_types.size());
            m_isAppending = true;
        }

        void OnStartRowUpdate() override
        {
            Record("StartRow");
            m_pending = MutableRows().at(static_cast<size_t>(CurrentRowIndex()));
            m_isAppending = false;
        }

        bool WriteData(quarn_uint16 in_column, Support::SqlData* in_value, quarn_signed_native in_offset,
                       bool in_isDefault) override
        {
            Cell& cell = m_pending.at(in_column);
            const std::string column = std::to_string(in_column);
            if (in_isDefault)
            {
                Record("Write", "(" + column + ",default)");
                cell = m_defaults[in_column];
            }
            else if (in_value->IsNull())
            {
                Record("Write", "(" + column + ",NULL)");
                cell = std::monostate();
            }
            else
            {
                Record("Write", "(" + column + ",@" + std::to_string(in_offset) + "," +
                                    std::to_string(in_value->GetLength()) + ")");
                Store(cell, in_column, *in_value, in_offset);
            }
            return m_truncatedColumn == in_column;
        }

        void OnFinishRowUpdate() override
        {
            Record("FinishRow");
            if (m_isAppending)
            {
                MutableRows().push_back(m_pending);
                m_deleted.push_back(false);
                m_changed.push_back(MutableRows().size() - 1);
            }
            else
            {
                const size_t row = static_cast<size_t>(CurrentRowIndex());
                MutableRows()[row] = m_pending;
                m_changed.push_back(row);
            }
        }

        void DeleteRow() override
        {
            Record("Delete");
            const size_t row = static_cast<size_t>(CurrentRowIndex());
            m_deleted.at(row) = true;
            m_changed.push_back(row);
        }

        /// With columns requested: a memory table of those columns of the
        /// rows the batch changed (a deleted row as it was).
        void OnFinishDMLBatch(Quarn::Support::AutoPtr<DSI::IResult>& out_result) override
        {
            Record("Finish");
            out_result.Reset();
            if (m_requested.empty())
            {
                return;
            }
            std::vector<ColumnSpec> specs;
            for (const quarn_uint16 column : m_requested)
            {
                specs.push_back({u"C" + std::u16string(1, static_cast<char16_t>(u'0' + column)), m_types[column]});
            }
            std::vector<Row> rows;
            for (const size_t changed : m_changed)
            {
                Row row;
                for (const quarn_uint16 column : m_requested)
                {
                    row.push_back(MutableRows()[changed][column]);
                }
                rows.push_back(row);
            }
            m_results.push_back(RowsTexts(rows));
            out_result.Reset(new MemoryTable(u"M", specs, std::move(rows)));
        }

        std::vector<std::string> m_log;
        /// What a default write stores, per column (NULL unless set).
        std::vector<Cell> m_defaults;
        /// The column whose writes report truncation (none: 65535).
        quarn_uint16 m_truncatedColumn = 0xFFFF;
        /// Called with each DML entry as it is logged.
        std::function<void(const std::string&)> m_onRecord;
        /// The rows of each result handed back, as RowsText shows them.
        std::vector<std::vector<std::string>> m_results;

    protected:
        ~RecordingTable() override = default;

        bool MoveToNextRow() override
        {
            while (MemoryTable::MoveToNextRow())
            {
                if (!m_deleted[static_cast<size_t>(CurrentRowIndex())])
                {
                    return true;
                }
            }
            return false;
        }

    private:
        static std::vector<std::string> RowsTexts(const std::vector<Row>& in_rows)
        {
            std::vector<std::string> texts;
            for (const Row& row : in_rows)
            {
                texts.push_back(RowText(row));
            }
            return texts;
        }

        void Record(const std::string& in_call, const std::string& in_arguments = "")
        {
            m_log.push_back(in_call + in_arguments);
            if (m_onRecord)
            {
                m_onRecord(m_log.back());
            }
            if ((in_call == m_failCall) && (++m_calls[in_call] == m_failOccurrence))
            {
                ThrowRecordedFailure();
            }
        }

        /// One written piece into the cell: text and bytes at their offset,
        /// numbers by the column's type.
        void Store(Cell& io_cell, quarn_uint16 in_column, const Support::SqlData& in_value, quarn_signed_native in_offset)
        {
            const void* buffer = in_value.GetBuffer();
            switch (m_types[in_column])
            {
                case SQL_INTEGER:
                    io_cell = quarn_int64(*static_cast<const quarn_int32*>(buffer));
                    return;
                case SQL_SMALLINT:
                    io_cell = quarn_int64(*static_cast<const quarn_int16*>(buffer));
                    return;
                case SQL_BIGINT:
                    io_cell = *static_cast<const quarn_int64*>(buffer);
                    return;
                case SQL_DOUBLE:
                    io_cell = *static_cast<const double*>(buffer);
                    return;
                default:
                {
                    std::string* bytes = std::get_if<std::string>(&io_cell);
                    if (nullptr == bytes)
                    {
                        io_cell = std::string();
                        bytes = &std::get<std::string>(io_cell);
                    }
                    bytes->resize(static_cast<size_t>(in_offset));
                    bytes->append(static_cast<const char*>(buffer), in_value.GetLength());
                }
            }
        }

        std::vector<quarn_int16> m_types;
        std::vector<bool> m_deleted;
        Row m_pending;
        bool m_isAppending = false;
        std::vector<quarn_uint16> m_requested;
        std::vector<size_t> m_changed;
        std::string m_failCall;
        int m_failOccurrence = 0;
        std::map<std::string, int> m_calls;
    };

    /// A condition on one INTEGER column of the current row of a relation:
    /// TRUE when the value is above the bound, FALSE when not, UNKNOWN for NULL.
    class AboveCondition : public ETBooleanExpr
    {
    public:
        AboveCondition(ETRelationalExpr* in_relation, quarn_uint16 in_column, quarn_int32 in_bound) :
            m_relation(in_relation), m_column(in_column), m_bound(in_bound),
            m_type(Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                SQL_INTEGER, false)),
            m_request(m_type.Get(), false)
        {
            m_request.SetMaxSize(-1);
        }

        void AcceptVisitor(ETNodeVisitor*) override {}
        ETNodeType GetNodeType() const override { return ET_NT_COMPARISON; }
        quarn_size_t GetChildCount() const override { return 0; }
        ETNode* GetChild(quarn_size_t) const override { return nullptr; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"AboveCondition"); }
        void Open() override { m_isOpen = true; ++m_opens; }
        void Close() override { m_isOpen = false; }
        bool IsOpen() const override { return m_isOpen; }

        ETBoolean Evaluate() override
        {
            EXPECT_TRUE(m_isOpen);
            ++m_evaluations;
            m_request.GetSqlData()->SetNull(false);
            m_relation->RetrieveData(m_column, m_request);
            if (m_request.GetSqlData()->IsNull())
            {
                return ET_UNKNOWN;
            }
            return (*static_cast<const quarn_int32*>(m_request.GetSqlData()->GetBuffer()) > m_bound) ? ET_TRUE : ET_FALSE;
        }

        int m_opens = 0;
        int m_evaluations = 0;

    private:
        ETRelationalExpr* m_relation;
        quarn_uint16 m_column;
        quarn_int32 m_bound;
        AutoPtr<Support::SqlTypeMetadata> m_type;
        ETDataRequest m_request;
        bool m_isOpen = false;
    };

    /// A value of given bytes (a text), delivered in the pieces asked for;
    /// it counts its opens and closes.
    class BytesValue : public ETValueExpr
    {
    public:
        explicit BytesValue(std::string in_bytes) : m_bytes(std::move(in_bytes)) {}

        void AcceptVisitor(ETNodeVisitor*) override {}
        ETNodeType GetNodeType() const override { return ET_NT_LITERAL; }
        quarn_size_t GetChildCount() const override { return 0; }
        ETNode* GetChild(quarn_size_t) const override { return nullptr; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"BytesValue"); }
        void Open() override { ++m_opens; }
        void Close() override { ++m_closes; }
        bool IsOpen() const override { return m_opens > m_closes; }

        bool RetrieveData(ETDataRequest& io_request) override
        {
            return io_request.SatisfyWith(m_bytes.data(), static_cast<quarn_uint32>(m_bytes.size()));
        }

        int m_opens = 0;
        int m_closes = 0;

    private:
        std::string m_bytes;
    };

    /// A relational node over the root of a materialized query, which it owns.
    class QuerySource : public ETRelationalExpr
    {
    public:
        explicit QuerySource(AutoPtr<ETStatement> in_query) : m_query(std::move(in_query))
        {
            m_root = static_cast<ETQuery*>(m_query.Get())->GetRelationalExpr();
        }

        void AcceptVisitor(ETNodeVisitor* in_visitor) override { m_root->AcceptVisitor(in_visitor); }
        ETNodeType GetNodeType() const override { return m_root->GetNodeType(); }
        quarn_size_t GetChildCount() const override { return 0; }
        ETNode* GetChild(quarn_size_t) const override { return nullptr; }
        quarn_wstring GetLogString() const override { return m_root->GetLogString(); }
        void Open(const Context& in_context) override { m_root->Open(in_context); }
        void Close() override { m_root->Close(); }
        bool IsOpen() const override { return m_root->IsOpen(); }
        void Reset() override { m_root->Reset(); }
        DSI::IColumn* GetColumn(quarn_uint16 in_column) override { return m_root->GetColumn(in_column); }
        DSI::IColumns* GetColumns() override { return m_root->GetColumns(); }
        quarn_uint16 GetColumnCount() const override { return m_root->GetColumnCount(); }
        bool GetRowCount(quarn_uint64& out_rowCount) override
        {
            if (!m_hasCountOverride)
            {
                return m_root->GetRowCount(out_rowCount);
            }
            out_rowCount = m_count;
            return m_isCountKnown;
        }
        bool IsOffsetSupported() const override { return m_root->IsOffsetSupported(); }

        /// The row count the node reports from now on, instead of the query's.
        void ReportCount(bool in_isKnown, quarn_uint64 in_count)
        {
            m_hasCountOverride = true;
            m_isCountKnown = in_isKnown;
            m_count = in_count;
        }
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override
        {
            return m_root->RetrieveData(in_column, io_request);
        }
        bool MarkCell(quarn_uint16 in_column) override { return m_root->MarkCell(in_column); }
        quarn_uint16 GetBookmarkSize() const override { return m_root->GetBookmarkSize(); }
        void GetBookmark(quarn_uint8* out_bookmark) override { m_root->GetBookmark(out_bookmark); }
        void GotoBookmark(const quarn_uint8* in_bookmark) override { m_root->GotoBookmark(in_bookmark); }

    protected:
        bool DoMove(const ETMoveRequest& in_request) override { return m_root->Move(in_request); }

    private:
        AutoPtr<ETStatement> m_query;
        ETRelationalExpr* m_root;
        bool m_hasCountOverride = false;
        bool m_isCountKnown = false;
        quarn_uint64 m_count = 0;
    };

    /// A driver installed while it lives, so the data chunk size limit is
    /// that of a running driver (by default the driver's own).
    class InstalledDriver : public DSI::DSIDriver
    {
    public:
        explicit InstalledDriver(quarn_int32 in_chunkSize = CHUNK)
        {
            SetProperty(DSI::DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_CHUNK_SIZE,
                        Support::AttributeData::MakeNewInt32AttributeData(in_chunkSize));
            DSI::DSIDriverSingleton::SetInstance(this, nullptr);
        }
        ~InstalledDriver() override { DSI::DSIDriverSingleton::SetInstance(nullptr, nullptr); }
        DSI::IEnvironment* CreateEnvironment() override { return nullptr; }
    };

    /// The message key, row and column of an engine error.
    struct ErrorInfo
    {
        std::string m_key;
        quarn_signed_native m_row = 0;
        quarn_int32 m_column = 0;
    };

    inline ErrorInfo ErrorOf(const std::function<void()>& in_call)
    {
        try
        {
            in_call();
        }
        catch (const Support::ErrorException& e)
        {
            return {e.GetMessageKeyOrText().GetAsAnsiString(Support::ENC_UTF8), e.GetRowNumber(), e.GetColumnNumber()};
        }
        ADD_FAILURE() << "nothing was thrown";
        return {};
    }

    /// Runs an executor through one execution of in_numParamSets sets; the
    /// count after each set.
    template <typename Executor>
    std::vector<quarn_int64> RunSets(Executor& io_executor, quarn_uint32 in_numParamSets)
    {
        std::vector<quarn_int64> counts;
        AutoPtr<DSI::IResult> result;
        io_executor.DoBeginExecution(in_numParamSets);
        for (quarn_uint32 set = 0; set < in_numParamSets; ++set)
        {
            io_executor.DoExecuteCurrentParamSet(result);
            counts.push_back(io_executor.GetRowCount());
        }
        io_executor.DoEndExecution(result);
        return counts;
    }

    /// The SQL runner with recording tables as targets: T (A INTEGER, B
    /// VARCHAR) and U (C SMALLINT) are there for the sources.
    class DmlFixture : public SqlRunFixture
    {
    protected:
        void SetUp() override
        {
            AddDefaultTables();
            // INSERT texts build only on a writable connection.
            SetConnection(DSI::DSI_CONN_ACCESS_MODE, Support::AttributeData::MakeNewUInt32AttributeData(0));
            SetConnection(DSI::DSI_CONN_DATA_SOURCE_READ_ONLY,
                          Support::AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"N")));
            // The executor context exists from the first build.
            Build(u"SELECT A FROM T");
        }

        /// A recording target, with a reference the fixture keeps; m_target
        /// is the last one made.
        RecordingTable* Target(const std::vector<ColumnSpec>& in_columns, std::vector<Row> in_rows = {})
        {
            m_table = SharedPtr<RecordingTable>(new RecordingTable(in_columns, std::move(in_rows)));
            return m_table.Get();
        }

        /// The execution-tree node of the last target (m_targetNode keeps it).
        AutoPtr<ETTable> TableNode()
        {
            AutoPtr<ETTable> node(new ETTable(SharedPtr<DSIExtSimpleResultSet>(m_table.Get()), false));
            m_targetNode = node.Get();
            return node;
        }

        /// The last target's columns, as the executors take them.
        AutoPtr<DSI::IColumns> TableColumns()
        {
            std::vector<quarn_uint16> all;
            for (quarn_uint16 c = 0; c < m_table->GetSelectColumns()->GetColumnCount(); ++c)
            {
                all.push_back(c);
            }
            return AutoPtr<DSI::IColumns>(new DSI::DSIColumnsView(all, m_table->GetSelectColumns()));
        }

        /// Column references to the target's columns, in the order given.
        AutoPtr<ETValueList> ColumnList(const std::vector<quarn_uint16>& in_columns)
        {
            AutoPtr<ETValueList> list(new ETValueList());
            for (const quarn_uint16 column : in_columns)
            {
                list->AppendNode(SharedPtr<ETValueExpr>(new ETColumnRef(m_targetNode, column, false)));
            }
            return list;
        }

        /// The algebraic list of the target's columns that a modified-rows
        /// statement names (the fixture keeps its table node).
        AEValueList* ModifiedRowsColumns(const std::vector<quarn_uint16>& in_columns)
        {
            m_aeColumns = SharedPtr<AEValueList>();
            m_aeTable.Reset(new AETable(SharedPtr<DSIExtResultSet>(m_table.Get())));
            m_aeColumns = SharedPtr<AEValueList>(new AEValueList());
            for (const quarn_uint16 column : in_columns)
            {
                m_aeColumns->AddNode(SharedPtr<AEValueExpr>(new AEColumn(m_aeTable.Get(), column)));
            }
            return m_aeColumns.Get();
        }

        /// The rows of a query's text, as a source (materialized by the runner).
        AutoPtr<ETRelationalExpr> Source(const char16_t* in_sql)
        {
            return AutoPtr<ETRelationalExpr>(new QuerySource(Materialize(Build(in_sql))));
        }

        /// The VALUES rows of an INSERT's text as the table constructor the
        /// DML materializer makes of them, its columns those of the last
        /// target's in_columns; each value is materialized by the runner.
        AutoPtr<ETRelationalExpr> ValuesSource(const char16_t* in_sql, const std::vector<quarn_uint16>& in_columns)
        {
            AEStatement* statement = Build(in_sql);
            EXPECT_EQ(AE_NT_STMT_INSERT, statement->GetNodeType());
            if (!m_materializer)
            {
                m_materializer = Quarn::Support::MakeAutoPtr<ETQuarnMaterializer>(m_executor.Get());
            }
            AENode* rows = statement->GetChild(1);
            ETTableConstructor* values = new ETTableConstructor(
                AutoPtr<DSI::IColumns>(new DSI::DSIColumnsView(in_columns, m_table->GetSelectColumns())));
            AutoPtr<ETRelationalExpr> source(values);
            for (quarn_uint32 i = 0; i < rows->GetChildCount(); ++i)
            {
                values->AddRow(rows->GetChild(i)->GetAsValueList(), m_materializer.Get());
            }
            return source;
        }

        AutoPtr<ETMemoryManager> Memory()
        {
            return AutoPtr<ETMemoryManager>(new ETMemoryManager(
                m_executor.Get(), Quarn::Support::AutoPtr<MemScopeManager>(new MemScopeManager({}, {}))));
        }

        /// A SET clause of given bytes for a column (m_values keeps the value).
        SharedPtr<ETSetClause> SetBytes(quarn_uint16 in_column, std::string in_bytes)
        {
            BytesValue* value = new BytesValue(std::move(in_bytes));
            m_values.push_back(value);
            return SharedPtr<ETSetClause>(new ETSetClause(in_column, SharedPtr<ETValueExpr>(value)));
        }

        /// A SET clause of a column of the target's current row.
        SharedPtr<ETSetClause> SetFromColumn(quarn_uint16 in_column, quarn_uint16 in_from)
        {
            return SharedPtr<ETSetClause>(
                new ETSetClause(in_column, SharedPtr<ETValueExpr>(new ETColumnRef(m_targetNode, in_from, false))));
        }

        AutoPtr<ETSetClauseList> Clauses(std::vector<SharedPtr<ETSetClause>> in_clauses)
        {
            AutoPtr<ETSetClauseList> list(new ETSetClauseList());
            for (SharedPtr<ETSetClause>& clause : in_clauses)
            {
                list->AppendNode(std::move(clause));
            }
            return list;
        }

        /// The record of an INSERT into the last target; no column list when
        /// in_columns is empty.
        ETDoInsert::Args InsertArgs(AutoPtr<ETRelationalExpr> in_source, const std::vector<quarn_uint16>& in_columns = {},
                                    bool in_coalesce = true, std::vector<quarn_uint16> in_requested = {})
        {
            ETDoInsert::Args args;
            args.m_tableOperand = TableNode();
            args.m_tableColumns = TableColumns();
            if (!in_columns.empty())
            {
                args.m_insertColumns = ColumnList(in_columns);
            }
            args.m_relExprOperand = std::move(in_source);
            args.m_memoryManager = Memory();
            args.m_cancelFlag = &m_canceled;
            args.m_coalesceParameterSets = in_coalesce;
            args.m_requestedColumns = std::move(in_requested);
            return args;
        }

        ETDoInsertDefaults::Args InsertDefaultsArgs(bool in_coalesce = true, std::vector<quarn_uint16> in_requested = {})
        {
            ETDoInsertDefaults::Args args;
            args.m_tableOperand = TableNode();
            args.m_coalesceParameterSets = in_coalesce;
            args.m_requestedColumns = std::move(in_requested);
            return args;
        }

        /// The record of a DELETE from the last target; a null condition is
        /// the constant-true one. The table node is made first, so a condition
        /// over m_targetNode can be built before the call.
        ETDoSearchedDelete::Args DeleteArgs(AutoPtr<ETTable> in_table, AutoPtr<ETBooleanExpr> in_condition,
                                            bool in_coalesce = true, std::vector<quarn_uint16> in_requested = {})
        {
            ETDoSearchedDelete::Args args;
            args.m_tableOperand = std::move(in_table);
            args.m_condition = in_condition.IsNull() ? AutoPtr<ETBooleanExpr>(new ETBooleanTrue()) : std::move(in_condition);
            args.m_memoryManager = Memory();
            args.m_cancelFlag = &m_canceled;
            args.m_coalesceParameterSets = in_coalesce;
            args.m_requestedColumns = std::move(in_requested);
            return args;
        }

        ETDoSearchedUpdate::Args UpdateArgs(AutoPtr<ETTable> in_table, AutoPtr<ETSetClauseList> in_clauses,
                                            AutoPtr<ETBooleanExpr> in_condition, bool in_isUpsert = false,
                                            bool in_coalesce = true, std::vector<quarn_uint16> in_requested = {})
        {
            ETDoSearchedUpdate::Args args;
            args.m_tableOperand = std::move(in_table);
            args.m_tableColumns = TableColumns();
            args.m_setClauses = std::move(in_clauses);
            args.m_condition = in_condition.IsNull() ? AutoPtr<ETBooleanExpr>(new ETBooleanTrue()) : std::move(in_condition);
            args.m_memoryManager = Memory();
            args.m_cancelFlag = &m_canceled;
            args.m_isUpsert = in_isUpsert;
            args.m_coalesceParameterSets = in_coalesce;
            args.m_requestedColumns = std::move(in_requested);
            return args;
        }

        /// The condition "column > bound" over the last table node.
        AutoPtr<ETBooleanExpr> Above(quarn_uint16 in_column, quarn_int32 in_bound)
        {
            return AutoPtr<ETBooleanExpr>(new AboveCondition(m_targetNode, in_column, in_bound));
        }

        std::atomic<bool> m_canceled{false};
        SharedPtr<RecordingTable> m_table;
        ETTable* m_targetNode = nullptr;
        AutoPtr<AETable> m_aeTable;
        SharedPtr<AEValueList> m_aeColumns;
        std::vector<BytesValue*> m_values;
    };
}
