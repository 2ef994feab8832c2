// Runs SQL text through the engine in process: the builder over in-memory
// tables (MemoryTable.h), the optimizer, the materializer, then the rows of
// the execution tree.
#pragma once

#include "../AEBuilder/AEBuilderTestSupport.h"
#include "MemoryTable.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <sql.h>
#include <sqlext.h>

#include "DSI/Core/DSITypeUtilities.h"
#include "SQLEngine/AEBuilder/AEStatementBuilder.h"
#include "SQLEngine/AEOptimizer/AEQuarnOptimizer.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/Core/DSIExtSimpleResultSet.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/Materializer/ETQuarnMaterializer.h"
#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"
#include "SQLEngine/ETree/Statement/ETQuery.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/Statement/ETRowCountStatement.h"
#include "Support/AutoPtr.h"
#include "Support/IWarningListener.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

namespace QuarnSqlRunTest
{
    // The names this namespace uses come with MemoryTable.h.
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

        /// T's five rows: A 1-4 and NULL; B a name, NULL beside 4.
        static std::vector<Row> DefaultRows()
        {
            return {{quarn_int64(1), std::u16string(u"Gina")},
                    {quarn_int64(2), std::u16string(u"Bob")},
                    {quarn_int64(3), std::u16string(u"Gus")},
                    {quarn_int64(4), std::monostate()},
                    {std::monostate(), std::u16string(u"Al")}};
        }

        /// Tables <in_prefix>0 ... <in_prefix><in_count - 1>, each a copy of
        /// T: a query that reads T many times (a chain of joins) reads a
        /// table of its own each time, as the in-memory tables have one
        /// cursor each.
        void AddCopiesOfDefaultTable(const std::string& in_prefix, int in_count)
        {
            for (int k = 0; k < in_count; ++k)
            {
                const std::string name = in_prefix + std::to_string(k);
                const std::u16string wide(name.begin(), name.end());
                AddTable(wide.c_str(), {{u"A", SQL_INTEGER}, {u"B", SQL_VARCHAR}}, DefaultRows());
            }
        }

        void AddDefaultTables()
        {
            AddTable(u"T", {{u"A", SQL_INTEGER}, {u"B", SQL_VARCHAR}}, DefaultRows());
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
                m_materializer = Quarn::Support::MakeAutoPtr<ETQuarnMaterializer>(m_executor.Get());
                in_materializer = m_materializer.Get();
            }
            return in_materializer->Materialize(in_statement);
        }

        /// Runs a row-count statement once; the count of its one set.
        static quarn_uint64 RunCount(ETStatement* in_statement)
        {
            ETRowCountStatement* statement = in_statement->GetAsRowCountStatement();
            statement->BeginExecution(1);
            statement->ExecuteCurrentParamSet();
            quarn_uint64 count = 0;
            EXPECT_TRUE(statement->GetRowCount(count));
            statement->EndExecution();
            return count;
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
            try
            {
                while (root->Move(next))
                {
                    Support::SqlData* data = request.GetSqlData();
                    data->SetNull(false);
                    root->RetrieveData(0, request);
                    values.push_back(CellText(*data));
                }
            }
            catch (...)
            {
                // As a statement closes its cursor after an error, so that
                // the next query reads the tables from their first row.
                root->Close();
                throw;
            }
            root->Close();
            return values;
        }

        /// A value read as text: "NULL", the characters (narrow or wide, as
        /// UTF-8), "#" and the length of binary data, the number of an
        /// integer, double or exact numeric type, a date ("?" for the other
        /// types).
        static std::string CellText(const Support::SqlData& in_data)
        {
            if (in_data.IsNull())
            {
                return "NULL";
            }
            const Support::SqlTypeMetadata* type = in_data.GetMetadata();
            if (type->IsWideCharacterType())
            {
                return quarn_wstring(static_cast<const char16_t*>(in_data.GetBuffer()),
                                     static_cast<quarn_int32>(in_data.GetLength() / sizeof(char16_t)))
                    .GetAsAnsiString(Support::ENC_UTF8);
            }
            if (type->IsBinaryType())
            {
                return "#" + std::to_string(in_data.GetLength());
            }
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
                case SQL_NUMERIC:
                case SQL_DECIMAL:
                    return static_cast<const Support::TDWExactNumericType*>(in_data.GetBuffer())->ToString(true);
                case SQL_TYPE_DATE:
                    return static_cast<const Support::TDWDate*>(in_data.GetBuffer())->ToString();
                default:
                    return "?" + std::to_string(type->GetSqlType());
            }
        }

        /// Every row of a relation, its cells as CellText joined by ",", each
        /// read whole in the type of its column.
        static std::vector<std::string> AllRows(ETRelationalExpr& in_relation)
        {
            std::vector<std::string> rows;
            ETMoveRequest next;
            next.m_direction = DSI::DSI_DIR_NEXT;
            while (in_relation.Move(next))
            {
                std::string row;
                for (quarn_uint16 c = 0; c < in_relation.GetColumnCount(); ++c)
                {
                    ETDataRequest request(in_relation.GetColumn(c)->GetMetadata(), false);
                    request.SetMaxSize(DSI::RETRIEVE_ALL_DATA);
                    in_relation.RetrieveData(c, request);
                    row += (0 == c ? "" : ",") + CellText(*request.GetSqlData());
                }
                rows.push_back(row);
            }
            return rows;
        }

        /// Every row of a materialized query in the order it gives them,
        /// read with the tree's memory reserved as a result set reserves it.
        static std::vector<std::string> ReservedRows(ETStatement* in_tree)
        {
            ETQuery* query = static_cast<ETQuery*>(in_tree);
            query->GetMemoryManager()->Allocate();
            ETRelationalExpr* root = query->GetRelationalExpr();
            std::vector<std::string> rows;
            try
            {
                root->Open(ETRelationalExpr::Context());
                ETRelationalExpr::Closer closer(*root);
                rows = AllRows(*root);
            }
            catch (...)
            {
                query->GetMemoryManager()->Deallocate();
                throw;
            }
            query->GetMemoryManager()->Deallocate();
            return rows;
        }

        /// Every row of the text's query through a plain materializer.
        std::vector<std::string> RunRows(const char16_t* in_sql)
        {
            AutoPtr<ETStatement> tree = Materialize(Build(in_sql));
            ETRelationalExpr* root = static_cast<ETQuery*>(tree.Get())->GetRelationalExpr();
            root->Open(ETRelationalExpr::Context());
            ETRelationalExpr::Closer closer(*root);
            return AllRows(*root);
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
        Quarn::Support::AutoPtr<ETQuarnMaterializer> m_materializer;
    };
}
