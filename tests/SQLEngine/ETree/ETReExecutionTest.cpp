// Statements prepared on the engine-backed data engine and executed through
// its executor, as the ODBC layer does: a statement run again after its
// cursor closed gives its rows again, whatever failed on the same engine
// before it (a text marked for one direct execution among them); PIVOT runs
// over a table and its answers are worked out again from the plain rows.
#include "ETSqlRunSupport.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSITypeUtilities.h"
#include "DSI/Core/IColumns.h"
#include "DSI/Core/IParameterSet.h"
#include "DSI/Core/IQueryExecutor.h"
#include "DSI/Core/IResult.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/IWarningListener.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <utility>

namespace QuarnSqlRunTest
{
namespace
{
    /// The one set of a text without parameters; the iterator is its own se
    class OneEmptySet : public DSI::IParameterSet, public DSI::IParameterSetIter
    {
    public:
        void GetParameters(std::vector<DSI::IParameterSource*>& out_parameters) override { out_parameters.clear(); }
        quarn_uint16 GetParameterCount() override { return 0; }
        bool Next() override { return !std::exchange(m_moved, true); }
        DSI::IParameterSet* GetCurrentParameterSet() override { return this; }
        quarn_uint32 GetCurrentParameterSetNumber() override { return 1; }
        quarn_uint32 GetParameterSetCount() override { return 1; }
        bool IsEmpty() override { return false; }

    private:
        bool m_moved = false;
    };

    class OneStatus : public DSI::IParameterSetStatusSet
    {
    public:
        DSI::DSIParamSetStatus GetStatus(quarn_uint32) override { return m_status; }
        void SetStatus(quarn_uint32, DSI::DSIParamSetStatus in_status) override { m_status = in_status; }
        quarn_uint32 GetStatusSetCount() override { return 1; }
        bool IsEmpty() override { return false; }

    private:
        DSI::DSIParamSetStatus m_status = DSI::DSI_PARAM_SET_UNUSED;
    };

    /// The key and parameters of the first error an execution posted
    /// instead of throwing.
    class ExecutionFailed : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    class ErrorListener : public Support::IWarningListener
    {
    public:
        void Post(const Support::PostedDiagnostic& in_diagnostic) override
        {
            if (in_diagnostic.m_isError && m_firstError.empty())
            {
                m_firstError = QuarnAETreeTest::Narrow(in_diagnostic.m_messageKey);
                for (const quarn_wstring& parameter : in_diagnostic.m_parameters)
                {
                    m_details += QuarnAETreeTest::Narrow(parameter) + " ";
                }
            }
        }
        std::string m_firstError;
        std::string m_details;
    };

    class ETReExecutionTest : public SqlRunFixture
    {
    protected:
        void SetUp() override { AddDefaultTables(); }

        AutoPtr<DSI::IQueryExecutor> Prepare(const char16_t* in_sql) { return Engine().Prepare(quarn_wstring(in_sql)); }

        /// Runs the executor once and reads its rows, each as its cells
        /// joined by "|"; the cursor is closed afterwards, as SQLFreeStmt
        /// with SQL_CLOSE does (the tables stay the engine's, and a cursor
        /// left open would leave them where the read stopped).
        std::vector<std::string> Execute(DSI::IQueryExecutor& io_executor)
        {
            OneEmptySet inputs;
            OneEmptySet outputs;
            OneStatus statuses;
            ErrorListener listener;
            io_executor.Execute(&listener, &inputs, &outputs, &statuses);
            DSI::IResults* results = io_executor.GetResults();
            DSI::IResult* result = (nullptr == results) ? nullptr : results->GetCurrentResult();
            if ((DSI::DSI_PARAM_SET_ERROR == statuses.GetStatus(1)) || (nullptr == result))
            {
                // A failed set is posted, as the ODBC layer reads it.
                throw ExecutionFailed(listener.m_firstError + (listener.m_details.empty() ? "" : " " + listener.m_details));
            }
            // The ODBC layer opens the cursor this way before the first fetch.
            result->SetCursorType(SQL_CURSOR_FORWARD_ONLY);
            DSI::IColumns* columns = result->GetSelectColumns();
            std::vector<Quarn::Support::AutoPtr<ETDataRequest>> cells;
            for (quarn_uint16 i = 0; i < columns->GetColumnCount(); ++i)
            {
                cells.push_back(Quarn::Support::MakeAutoPtr<ETDataRequest>(columns->GetColumn(i)->GetMetadata(), false));
            }
            // A failed read closes the cursor too, as the ODBC layer's move
            // to the allocated state does.
            struct Closer
            {
                DSI::IResult* m_result;
                ~Closer() { m_result->CloseCursor(); }
            } closer{result};
            std::vector<std::string> rows;
            while (result->Move(DSI::DSI_DIR_NEXT, 0))
            {
                std::string row;
                for (quarn_uint16 i = 0; i < cells.size(); ++i)
                {
                    Support::SqlData* data = cells[i]->GetSqlData();
                    data->SetNull(false);
                    result->RetrieveData(i, data, static_cast<quarn_signed_native>(0),
                                         static_cast<quarn_unsigned_native>(DSI::RETRIEVE_ALL_DATA));
                    row += (0 == i ? "" : "|") + CellText(*data);
                }
                rows.push_back(row);
            }
            return rows;
        }

        static std::vector<std::string> Sorted(std::vector<std::string> in_rows)
        {
            std::sort(in_rows.begin(), in_rows.end());
            return in_rows;
        }

        /// The message key of what the call throws, "no error" when it throws nothing.
        static std::string KeyOf(const std::function<void()>& in_call)
        {
            try
            {
                in_call();
            }
            catch (const Support::ErrorException& e)
            {
                return QuarnAETreeTest::Narrow(e.GetMessageKeyOrText());
            }
            catch (const ExecutionFailed& e)
            {
                // The key, without the parameters that follow it.
                const std::string text = e.what();
                return text.substr(0, text.find(' '));
            }
            return "no error";
        }
    };

    TEST_F(ETReExecutionTest, APreparedStatementRunsAgainAfterEveryKindOfFailureBeforeIt)
    {
        struct Case
        {
            const char* m_what;
            bool m_direct;
            std::function<void()> m_failure;
        };
        const Case failures[] = {
            {"nothing failed", false, [] {}},
            {"a direct execution that ran", true, [this] { Execute(*Prepare(u"SELECT A FROM T")); }},
            {"a direct text the parser refused", true,
             [this] { EXPECT_EQ("ParsingFailure", KeyOf([&] { Prepare(u"SELECT FROM"); })); }},
            {"a direct text the builder refused", true,
             [this] { EXPECT_EQ("ColumnNotFound", KeyOf([&] { Prepare(u"SELECT NOSUCH FROM T"); })); }},
            {"a direct execution that failed while reading", true,
             [this] {
                 AutoPtr<DSI::IQueryExecutor> failing = Prepare(u"SELECT (SELECT A FROM T) FROM U");
                 EXPECT_EQ("InvalidValueSubQuery", KeyOf([&] { Execute(*failing); }));
             }},
            {"a prepared execution that failed while opening, twice", false,
             [this] {
                 // Its sub-query reads two of U's three rows, then stops: the
                 // second run must not start where the first one stopped.
                 AutoPtr<DSI::IQueryExecutor> failing = Prepare(u"SELECT (SELECT C FROM U) FROM T");
                 EXPECT_EQ("InvalidValueSubQuery", KeyOf([&] { Execute(*failing); }));
                 EXPECT_EQ("InvalidValueSubQuery", KeyOf([&] { Execute(*failing); }));
             }},
            {"a prepared text the parser refused", false,
             [this] { EXPECT_EQ("ParsingFailure", KeyOf([&] { Prepare(u"SELECT FROM"); })); }},
        };
        const struct
        {
            const char16_t* m_sql;
            std::vector<std::string> m_rows;
        } statements[] = {
            {u"SELECT B FROM T GROUP BY B", {"Al", "Bob", "Gina", "Gus", "NULL"}},
            {u"SELECT T.B, COUNT(*) FROM T JOIN U ON T.A = U.C GROUP BY T.B", {"Gina|1", "Gus|1"}},
            {u"SELECT DISTINCT U.C FROM T, U WHERE U.C < T.A", {"1", "3"}},
        };
        for (const Case& failure : failures)
        {
            for (const auto& statement : statements)
            {
                SCOPED_TRACE(std::string(failure.m_what) + ": " + QuarnAETreeTest::Narrow(quarn_wstring(statement.m_sql)));
                if (failure.m_direct)
                {
                    Engine().SetDirectExecution();
                }
                failure.m_failure();
                AutoPtr<DSI::IQueryExecutor> executor = Prepare(statement.m_sql);
                EXPECT_EQ(statement.m_rows, Sorted(Execute(*executor)));
                EXPECT_EQ(statement.m_rows, Sorted(Execute(*executor)));
                EXPECT_EQ(statement.m_rows, Sorted(Execute(*executor)));
            }
        }
    }

    TEST_F(ETReExecutionTest, PivotCountsSumsAndExtremesPerInEntryOverTheOtherColumnsGroups)
    {
        AddTable(u"ORDERS", {{u"CUSTOMER", SQL_INTEGER}, {u"STATUS", SQL_VARCHAR}, {u"TOTAL", SQL_INTEGER}},
                 {{quarn_int64(1), std::u16string(u"open"), quarn_int64(10)},
                  {quarn_int64(1), std::u16string(u"open"), quarn_int64(5)},
                  {quarn_int64(1), std::u16string(u"shipped"), quarn_int64(7)},
                  {quarn_int64(2), std::u16string(u"shipped"), quarn_int64(3)},
                  {quarn_int64(2), std::monostate(), quarn_int64(4)},
                  {quarn_int64(3), std::u16string(u"open"), std::monostate()}});
        const struct
        {
            const char16_t* m_sql;
            std::vector<std::string> m_rows;
        } cases[] = {
            // The group is what is left of the table: the measure's column
            // and the FOR column are not in i
            {u"SELECT * FROM (SELECT CUSTOMER, STATUS FROM ORDERS) o PIVOT (COUNT(*) FOR STATUS IN ('open', 'shipped'))",
             {"1|2|1", "2|0|1", "3|1|0"}},
            {u"SELECT * FROM (SELECT CUSTOMER, STATUS, TOTAL FROM ORDERS) o PIVOT (SUM(TOTAL) FOR STATUS IN ('open'))",
             {"1|15", "2|NULL", "3|NULL"}},
            {u"SELECT * FROM (SELECT CUSTOMER, STATUS, TOTAL FROM ORDERS) o "
             u"PIVOT (MAX(TOTAL) FOR STATUS IN ('open' AS o, 'shipped' AS s))",
             {"1|10|7", "2|NULL|3", "3|NULL|NULL"}},
            // Straight over the table every column but the FOR column groups.
            {u"SELECT * FROM ORDERS PIVOT (COUNT(*) FOR STATUS IN ('open'))",
             {"1|10|1", "1|5|1", "1|7|0", "2|3|0", "2|4|0", "3|NULL|1"}},
            {u"SELECT CUSTOMER FROM ORDERS PIVOT (SUM(TOTAL) FOR STATUS IN ('open')) p WHERE p.CUSTOMER > 1",
             {"2", "3"}},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(QuarnAETreeTest::Narrow(quarn_wstring(c.m_sql)));
            AutoPtr<DSI::IQueryExecutor> executor = Prepare(c.m_sql);
            EXPECT_EQ(c.m_rows, Sorted(Execute(*executor)));
            EXPECT_EQ(c.m_rows, Sorted(Execute(*executor)));
        }
    }

    TEST_F(ETReExecutionTest, MistakesOfTheStatementAreRefusedUnderKeysThatNameThem)
    {
        const char16_t* const statements[][2] = {
            {u"SELECT *", u"SelectStarWithoutTable"},
            {u"SELECT 0 AS \"\" FROM T", u"EmptyQuotedIdentifier"},
            {u"SELECT [] FROM T", u"EmptyQuotedIdentifier"},
            {u"SELECT A FROM T WHERE DEFAULT = 1", u"DefaultWithoutTargetColumn"},
            {u"SELECT * FROM T PIVOT (B FOR A IN (1))", u"PivotMeasureNotAggregate"},
            {u"SELECT * FROM T PIVOT (COUNT(*) + 1 FOR A IN (1))", u"PivotMeasureNotAggregate"},
        };
        for (const auto& statement : statements)
        {
            EXPECT_EQ(QuarnAETreeTest::Narrow(quarn_wstring(statement[1])),
                      KeyOf([&] { Execute(*Prepare(statement[0])); }))
                << QuarnAETreeTest::Narrow(quarn_wstring(statement[0]));
        }
    }

    TEST_F(ETReExecutionTest, ASubQueryOverAValuesListTakesNoFilterAndRuns)
    {
        const struct
        {
            const char16_t* m_sql;
            std::vector<std::string> m_rows;
        } cases[] = {
            {u"SELECT X AS Z, X + 1 FROM (VALUES (1)) V(X)", {"1|2"}},
            {u"SELECT Z FROM (SELECT X AS Z, X + 1 AS Y FROM (VALUES (1)) V(X)) W WHERE Z = 1", {"1"}},
            {u"SELECT X FROM (VALUES (1), (2)) V(X) WHERE X > 1", {"2"}},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(QuarnAETreeTest::Narrow(quarn_wstring(c.m_sql)));
            EXPECT_EQ(c.m_rows, Sorted(Execute(*Prepare(c.m_sql))));
        }
    }
}
}
