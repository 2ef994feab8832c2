// Runs SQL text through the engine in process: the builder over in-memory
// tables, the optimizer, the materializer, then the rows of the execution
// tree. The tables hold INTEGER, SMALLINT and VARCHAR values (or NULL).
#pragma once

#include "../AEBuilder/AEBuilderTestSupport.h"

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <sql.h>
#include <sqlext.h>

#include "DSI/DSITypeUtilities.h"
#include "SQLEngine/AEBuilder/AEStatementBuilder.h"
#include "SQLEngine/AEOptimizer/AEQuarnOptimizer.h"
#include "SQLEngine/AETree/AEStatement.h"
#include "SQLEngine/DSIExt/DSIExtExecutorContext.h"
#include "SQLEngine/DSIExt/DSIExtSimpleResultSet.h"
#include "SQLEngine/ETree/ETDataRequest.h"
#include "SQLEngine/ETree/ETQuarnMaterializer.h"
#include "SQLEngine/ETree/ETQuery.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "Support/IWarningListener.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace QuarnSqlRunTest
{
    using namespace Quarn;
    using namespace Quarn::SQLEngine;
    using Quarn::Support::AutoPtr;
    using Quarn::Support::quarn_wstring;
    using Quarn::Support::SharedPtr;

    /// One cell: NULL, a number or a text.
    using Cell = std::variant<std::monostate, quarn_int64, std::u16string>;
    using Row = std::vector<Cell>;

    /// The text's UTF-8 bytes into a VARCHAR value (the piece asked for).
    inline bool OutputText(const quarn_wstring& in_text, Support::SqlData* io_data, quarn_signed_native in_offset,
                           quarn_signed_native in_maxSize)
    {
        return DSI::DSITypeUtilities::OutputVarBinaryData(in_text.GetAsAnsiString(Support::ENC_UTF8), io_data,
                                                          in_offset, in_maxSize);
    }

    struct ColumnSpec
    {
        std::u16string m_name;
        quarn_int16 m_sqlType;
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
                        spec.m_sqlType));
                if (type->IsCharacterType() || type->IsWideCharacterType())
                {
                    type->SetLengthOrIntervalPrecision(100);
                    metadata->m_columnLength = 100;
                }
                m_types.push_back(spec.m_sqlType);
                m_columnNames.push_back(QuarnAETreeTest::Narrow(metadata->m_name));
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
            ++m_cellsRead[m_columnNames.at(in_column)];
            const Cell& cell = m_rows.at(static_cast<size_t>(m_row)).at(in_column);
            if (std::holds_alternative<std::monostate>(cell))
            {
                io_data->SetNull(true);
                return false;
            }
            io_data->SetNull(false);
            switch (m_types[in_column])
            {
                case SQL_INTEGER:
                    *static_cast<quarn_int32*>(io_data->GetBuffer()) = static_cast<quarn_int32>(std::get<quarn_int64>(cell));
                    return false;
                case SQL_SMALLINT:
                    *static_cast<quarn_int16*>(io_data->GetBuffer()) = static_cast<quarn_int16>(std::get<quarn_int64>(cell));
                    return false;
                default:
                {
                    return OutputText(quarn_wstring(std::get<std::u16string>(cell).c_str()), io_data, in_offset,
                                      static_cast<quarn_signed_native>(in_maxSize));
                }
            }
        }

        bool WriteData(quarn_uint16, Support::SqlData*, quarn_signed_native, bool) override { return false; }
        void AppendRow() override {}
        void DeleteRow() override {}
        void OnStartRowUpdate() override {}
        void OnFinishRowUpdate() override {}

        int m_rewinds = 0;
        int m_passes = 0;
        quarn_int64 m_rowsRead = 0;
        /// The values read, by column name.
        std::map<std::string, quarn_int64> m_cellsRead;

    protected:
        ~MemoryTable() override = default;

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
        DSI::DSIResultSetColumns m_columns;
        quarn_wstring m_name;
        std::vector<Row> m_rows;
        std::vector<quarn_int16> m_types;
        std::vector<std::string> m_columnNames;
        quarn_int64 m_row = -1;
    };

    class CollectingListener : public Support::IWarningListener
    {
    public:
        void Post(const Support::PostedDiagnostic&) override { ++m_posts; }
        int m_posts = 0;
    };

    class RunExecutorContext : public DSIExtExecutorContext
    {
    public:
        explicit RunExecutorContext(SharedPtr<DSIExtDataEngineContext> in_context) :
            DSIExtExecutorContext(std::move(in_context), nullptr, nullptr)
        {
        }
        ~RunExecutorContext() override = default;
    };

    /// The engine over T (A INTEGER, B VARCHAR) and U (C SMALLINT), unless
    /// a test adds other tables first.
    class SqlRunFixture : public QuarnAEBuilderTest::BuilderFixture
    {
    protected:
        // Re-encoding and the LIKE matchers need the process's platform.
        static void SetUpTestSuite() { Support::Platform::InitializePlatform(false, Support::DriverType::DRIVER); }
        static void TearDownTestSuite() { Support::Platform::UninitializePlatform(); }

        void AddTable(const char16_t* in_name, const std::vector<ColumnSpec>& in_columns, std::vector<Row> in_rows)
        {
            MemoryTable* table = new MemoryTable(in_name, in_columns, std::move(in_rows));
            Engine().m_tables[QuarnAETreeTest::Narrow(quarn_wstring(in_name))] = SharedPtr<DSIExtResultSet>(table);
        }

        void AddDefaultTables()
        {
            AddTable(u"T", {{u"A", SQL_INTEGER}, {u"B", SQL_VARCHAR}},
                     {{quarn_int64(1), std::u16string(u"Gina")},
                      {quarn_int64(2), std::u16string(u"Bob")},
                      {quarn_int64(3), std::u16string(u"Gus")},
                      {quarn_int64(4), std::monostate()},
                      {std::monostate(), std::u16string(u"Al")}});
            AddTable(u"U", {{u"C", SQL_SMALLINT}}, {{quarn_int64(3)}, {quarn_int64(1)}, {std::monostate()}});
        }

        /// The built and optimized statement of the text (kept by the fixture).
        AEStatement* Build(const char16_t* in_sql)
        {
            AEStatementBuilder builder(&Engine());
            m_statements.push_back(builder.Build(Parse(in_sql)));
            AEStatement* statement = m_statements.back().Get();
            if (m_executor.IsNull())
            {
                m_executor = SharedPtr<RunExecutorContext>(new RunExecutorContext(Engine().GetContext()));
                m_executor->SetWarningListener(&m_listener);
            }
            AEQuarnOptimizer(m_executor.Get(), 1).Optimize(statement);
            return statement;
        }

        /// The execution tree of a built query, through in_materializer (or a
        /// plain one).
        AutoPtr<ETStatement> Materialize(AEStatement* in_statement, ETMaterializer* in_materializer = nullptr)
        {
            if (nullptr == in_materializer)
            {
                m_materializer = std::make_unique<ETQuarnMaterializer>(m_executor.Get());
                in_materializer = m_materializer.get();
            }
            return in_materializer->Materialize(in_statement);
        }

        /// Every row of the tree's first column, as text ("NULL" for NULL).
        static std::vector<std::string> FirstColumn(ETStatement* in_statement)
        {
            ETRelationalExpr* root = static_cast<ETQuery*>(in_statement)->GetRelationalExpr();
            root->Open(ETRelationalExpr::Context());
            DSI::IColumn* column = root->GetColumn(0);
            std::vector<std::string> values;
            ETDataRequest request(column->GetMetadata(), false);
            request.SetMaxSize(-1);
            ETMoveRequest next;
            next.m_direction = DSI::DSI_DIR_NEXT;
            while (root->Move(next))
            {
                Support::SqlData* data = request.GetSqlData();
                data->SetNull(false);
                root->RetrieveData(0, request);
                values.push_back(CellText(*data));
            }
            root->Close();
            return values;
        }

        /// A value read as text: "NULL", the characters, or the number of an
        /// integer type ("?" for the other types).
        static std::string CellText(const Support::SqlData& in_data)
        {
            if (in_data.IsNull())
            {
                return "NULL";
            }
            const Support::SqlTypeMetadata* type = in_data.GetMetadata();
            if (type->IsCharacterType())
            {
                return std::string(static_cast<const char*>(in_data.GetBuffer()), in_data.GetLength());
            }
            switch (type->GetSqlType())
            {
                case SQL_INTEGER:
                    return std::to_string(*static_cast<const quarn_int32*>(in_data.GetBuffer()));
                case SQL_SMALLINT:
                    return std::to_string(*static_cast<const quarn_int16*>(in_data.GetBuffer()));
                case SQL_BIGINT:
                    return std::to_string(*static_cast<const quarn_int64*>(in_data.GetBuffer()));
                case SQL_DOUBLE:
                {
                    char text[32];
                    std::snprintf(text, sizeof(text), "%g", *static_cast<const double*>(in_data.GetBuffer()));
                    return text;
                }
                default:
                    return "?" + std::to_string(type->GetSqlType());
            }
        }

        /// The first column of the text's rows through a plain materializer.
        std::vector<std::string> Run(const char16_t* in_sql)
        {
            AutoPtr<ETStatement> tree = Materialize(Build(in_sql));
            return FirstColumn(tree.Get());
        }

        CollectingListener m_listener;
        std::vector<AutoPtr<AEStatement>> m_statements;
        SharedPtr<RunExecutorContext> m_executor;
        std::unique_ptr<ETQuarnMaterializer> m_materializer;
    };
}
