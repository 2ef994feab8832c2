// Parameter descriptions the data engine gives and reads: with automatic
// population a prepare lets the test data store's executor ("DESCRIBE:")
// write the implementation parameter descriptor, which SQLNumParams,
// SQLDescribeParam and SQLGetDescField then answer; registrations out of
// turn, out of range or incomplete fail the call that made them.  Without
// it, an execution lets the executor read the application's descriptions
// only when one of them changed.
#include <string>
#include <vector>

#include "Connection/ConnectionFixture.h"
#include "ODBC/CInterface/CInterface.h"
#include "ODBC/CInterface/CInterfaceDescriptor.h"
#include "ODBC/CInterface/CInterfaceStatement.h"
#include "ODBC/CInterface/CInterfaceStatementData.h"

using namespace QuarnOdbcTest;

namespace ParameterDescriptionTestDetail
{
    namespace PdStmt = Quarn::ODBC::CInterfaceStatement;
    namespace PdData = Quarn::ODBC::CInterfaceStatementData;
    namespace PdDesc = Quarn::ODBC::CInterfaceDescriptor;

    class ParameterDescriptionTest : public ConnectionFixture
    {
    protected:
        void Connect(bool in_autoIpd)
        {
            StoreConfig().m_autoIpd = in_autoIpd;
            ASSERT_EQ(SQL_SUCCESS,
                      DriverConnect("DRIVER={Test};Host=h;UID=u;PWD=secret", SQL_DRIVER_NOPROMPT, nullptr, 512));
            ASSERT_EQ(SQL_SUCCESS, CI::SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &m_stmt));
            ASSERT_EQ(SQL_SUCCESS, PdStmt::SQLGetStmtAttrW(m_stmt, SQL_ATTR_IMP_PARAM_DESC, &m_ipd, 0, nullptr));
        }

        SQLRETURN Prepare(const std::string& in_text)
        {
            Wide text(in_text);
            return PdStmt::SQLPrepareW(m_stmt, text.Get(), SQL_NTS);
        }

        SQLSMALLINT Count()
        {
            SQLSMALLINT count = -1;
            EXPECT_EQ(SQL_SUCCESS, PdDesc::SQLGetDescFieldW(m_ipd, 0, SQL_DESC_COUNT, &count, 0, nullptr));
            return count;
        }

        SQLSMALLINT Field(SQLSMALLINT in_record, SQLSMALLINT in_field)
        {
            SQLSMALLINT value = -1;
            EXPECT_EQ(SQL_SUCCESS, PdDesc::SQLGetDescFieldW(m_ipd, in_record, in_field, &value, 0, nullptr));
            return value;
        }

        SQLRETURN BindText(SQLUSMALLINT in_parameter, char* in_buffer, SQLLEN* in_length)
        {
            return PdData::SQLBindParameter(m_stmt, in_parameter, SQL_PARAM_INPUT, SQL_C_DEFAULT, SQL_VARCHAR, 8, 0,
                                        in_buffer, 8, in_length);
        }

        /// The state, native code and text of the statement's first record.
        std::string FirstRecord()
        {
            const std::vector<DiagRecordView> records = Records(SQL_HANDLE_STMT, m_stmt);
            return records.empty() ? std::string()
                                   : records.front().m_state + " " + std::to_string(records.front().m_native) + " " +
                                         records.front().m_text;
        }

        /// The first record has the state and native code, and its text contains the fragment.
        void ExpectFirstRecord(const std::string& in_stateAndCode, const std::string& in_fragment)
        {
            const std::string record = FirstRecord();
            EXPECT_EQ(0u, record.rfind(in_stateAndCode, 0)) << record;
            EXPECT_NE(std::string::npos, record.find(in_fragment)) << record;
        }

        SQLHANDLE m_stmt = SQL_NULL_HANDLE;
        SQLHANDLE m_ipd = SQL_NULL_HANDLE;
    };
}

using namespace ParameterDescriptionTestDetail;

TEST_F(ParameterDescriptionTest, APrepareWithAutomaticPopulationReportsTheDataEnginesDescriptions)
{
    Connect(true);
    SQLULEN automatic = 0;
    ASSERT_EQ(SQL_SUCCESS, PdStmt::SQLGetStmtAttrW(m_stmt, SQL_ATTR_ENABLE_AUTO_IPD, &automatic, 0, nullptr));
    EXPECT_EQ(static_cast<SQLULEN>(SQL_TRUE), automatic);

    // What the application described before the prepare is replaced.
    ASSERT_EQ(SQL_SUCCESS, PdDesc::SQLSetDescRec(m_ipd, 5, SQL_DOUBLE, 0, 0, 0, 0, nullptr, nullptr, nullptr));
    ASSERT_EQ(SQL_SUCCESS, Prepare("DESCRIBE:4,12/20,91 COUNT:1")) << FirstRecord();
    EXPECT_EQ(3, Count());
    SQLSMALLINT parameters = -1;
    ASSERT_EQ(SQL_SUCCESS, PdStmt::SQLNumParams(m_stmt, &parameters));
    EXPECT_EQ(3, parameters);
    EXPECT_EQ(SQL_INTEGER, Field(1, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(SQL_VARCHAR, Field(2, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(SQL_TYPE_DATE, Field(3, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(SQL_DATETIME, Field(3, SQL_DESC_TYPE));
    EXPECT_EQ(SQL_CODE_DATE, Field(3, SQL_DESC_DATETIME_INTERVAL_CODE));
    EXPECT_EQ(SQL_PARAM_INPUT, Field(2, SQL_DESC_PARAMETER_TYPE));

    SQLSMALLINT type = -1;
    SQLULEN size = 0;
    SQLSMALLINT digits = -1;
    SQLSMALLINT nullable = -1;
    ASSERT_EQ(SQL_SUCCESS, PdDesc::SQLDescribeParam(m_stmt, 2, &type, &size, &digits, &nullable));
    EXPECT_EQ(SQL_VARCHAR, type);
    EXPECT_EQ(20u, size);
    EXPECT_EQ(SQL_NO_NULLS, nullable);
    EXPECT_EQ(SQL_ERROR, PdDesc::SQLDescribeParam(m_stmt, 4, &type, &size, &digits, &nullable));
    EXPECT_EQ("07009", States(SQL_HANDLE_STMT, m_stmt));

    // A statement without parameters leaves the descriptor empty.
    ASSERT_EQ(SQL_SUCCESS, Prepare("COUNT:1"));
    EXPECT_EQ(0, Count());
    ASSERT_EQ(SQL_SUCCESS, PdStmt::SQLNumParams(m_stmt, &parameters));
    EXPECT_EQ(0, parameters);
    EXPECT_EQ(SQL_SUCCESS, PdStmt::SQLExecute(m_stmt));
}

TEST_F(ParameterDescriptionTest, BindingAfterAutomaticPopulationRewritesTheRecordsAndTheStatementRuns)
{
    Connect(true);
    ASSERT_EQ(SQL_SUCCESS, Prepare("DESCRIBE:4,4 COUNT:1 EXPECTPUSH:abXY")) << FirstRecord();
    char first[8] = "";
    char second[8] = "";
    SQLLEN firstLength = SQL_DATA_AT_EXEC;
    SQLLEN secondLength = SQL_DATA_AT_EXEC;
    ASSERT_EQ(SQL_SUCCESS, BindText(1, first, &firstLength));
    ASSERT_EQ(SQL_SUCCESS, BindText(2, second, &secondLength));
    EXPECT_EQ(SQL_VARCHAR, Field(1, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(2, Count());

    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        ASSERT_EQ(SQL_NEED_DATA, PdStmt::SQLExecute(m_stmt)) << FirstRecord();
        SQLPOINTER token = nullptr;
        ASSERT_EQ(SQL_NEED_DATA, PdData::SQLParamData(m_stmt, &token));
        EXPECT_EQ(first, token);
        ASSERT_EQ(SQL_SUCCESS, PdData::SQLPutData(m_stmt, const_cast<char*>("ab"), SQL_NTS));
        ASSERT_EQ(SQL_NEED_DATA, PdData::SQLParamData(m_stmt, &token));
        EXPECT_EQ(second, token);
        ASSERT_EQ(SQL_SUCCESS, PdData::SQLPutData(m_stmt, const_cast<char*>("XY"), SQL_NTS));
        EXPECT_EQ(SQL_SUCCESS, PdData::SQLParamData(m_stmt, &token)) << FirstRecord();
        ASSERT_EQ(SQL_SUCCESS, CI::SQLFreeStmt(m_stmt, SQL_CLOSE));
    }
    // The descriptions came from the data engine: it is never asked to read them back.
    EXPECT_EQ(0, StoreConfig().m_parameterUpdates);
}

TEST_F(ParameterDescriptionTest, RegistrationsTheDescriptorRefusesFailThePrepareOrTheExecution)
{
    Connect(true);
    const struct
    {
        const char* m_text;
        bool m_atExecution;
        const char* m_stateAndCode;
        const char* m_fragment;
    } cases[] = {
        {"DESCRIBE:4,-,4 COUNT:1", false, "HY000 1719",
         "The data source did not describe parameter 2 of the statement's 3 parameters."},
        {"DESCRIBE:4,-,- COUNT:1", false, "HY000 1719", "parameter 2 of the statement's 3"},
        {"DESCRIBE:4,4,4 REGISTER:0 COUNT:1", false, "HY000 1721",
         "Parameter 0 cannot be described: the statement has 3 parameters."},
        {"DESCRIBE:4,4,4 REGISTER:4 COUNT:1", false, "HY000 1721", "Parameter 4 cannot be described"},
        // A type the record refuses reaches the data engine with the record's own diagnostic.
        {"DESCRIBE:4,999 COUNT:1", false, "HY021", ""},
        {"DESCRIBE:4 LATEREGISTER COUNT:1", true, "HY000 1720",
         "Parameters can be described by the data source only while the statement is being prepared."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_text);
        const SQLRETURN prepared = Prepare(c.m_text);
        if (!c.m_atExecution)
        {
            EXPECT_EQ(SQL_ERROR, prepared);
            ExpectFirstRecord(c.m_stateAndCode, c.m_fragment);
            // Nothing was prepared.
            EXPECT_EQ(SQL_ERROR, PdStmt::SQLExecute(m_stmt));
            EXPECT_EQ("HY010", States(SQL_HANDLE_STMT, m_stmt));
            continue;
        }
        ASSERT_EQ(SQL_SUCCESS, prepared) << FirstRecord();
        char value[8] = "";
        SQLLEN length = SQL_NTS;
        ASSERT_EQ(SQL_SUCCESS, BindText(1, value, &length));
        EXPECT_EQ(SQL_ERROR, PdStmt::SQLExecute(m_stmt));
        ExpectFirstRecord(c.m_stateAndCode, c.m_fragment);
    }
    // A failed population leaves the descriptor usable: the next prepare populates it afresh.
    ASSERT_EQ(SQL_SUCCESS, Prepare("DESCRIBE:12 COUNT:1")) << FirstRecord();
    EXPECT_EQ(1, Count());
    EXPECT_EQ(SQL_VARCHAR, Field(1, SQL_DESC_CONCISE_TYPE));
}

TEST_F(ParameterDescriptionTest, WithoutAutomaticPopulationTheDataEngineReadsOnlyChangedDescriptions)
{
    Connect(false);
    SQLULEN automatic = 7;
    ASSERT_EQ(SQL_SUCCESS, PdStmt::SQLGetStmtAttrW(m_stmt, SQL_ATTR_ENABLE_AUTO_IPD, &automatic, 0, nullptr));
    EXPECT_EQ(static_cast<SQLULEN>(SQL_FALSE), automatic);
    EXPECT_EQ(SQL_ERROR, PdStmt::SQLSetStmtAttrW(m_stmt, SQL_ATTR_ENABLE_AUTO_IPD, reinterpret_cast<SQLPOINTER>(SQL_TRUE), 0));
    ExpectFirstRecord("HYC00 1136", "The data source does not describe parameters automatically.");

    // The executor ignores "DESCRIBE:" here: nobody asks it to describe.
    ASSERT_EQ(SQL_SUCCESS, Prepare("PARAMS:2 DESCRIBE:4,4 LOOKUP COUNT:1"));
    EXPECT_EQ(0, Count());
    char first[8] = "a";
    char second[8] = "b";
    SQLLEN length = SQL_NTS;
    ASSERT_EQ(SQL_SUCCESS, BindText(1, first, &length));
    ASSERT_EQ(SQL_SUCCESS, BindText(2, second, &length));
    ASSERT_EQ(SQL_SUCCESS, PdStmt::SQLExecute(m_stmt)) << FirstRecord();
    EXPECT_EQ(1, StoreConfig().m_parameterUpdates);
    // Both parameters, none beyond them, one source per parameter for the call, and no parameter 0.
    EXPECT_EQ((std::vector<int>{SQL_VARCHAR, SQL_VARCHAR, -1, 1, 1}), StoreConfig().m_lookedUp);

    // Nothing changed: the data engine is not asked again.
    ASSERT_EQ(SQL_SUCCESS, CI::SQLFreeStmt(m_stmt, SQL_CLOSE));
    ASSERT_EQ(SQL_SUCCESS, PdStmt::SQLExecute(m_stmt));
    EXPECT_EQ(1, StoreConfig().m_parameterUpdates);

    // A description written since the last execution is handed over.
    ASSERT_EQ(SQL_SUCCESS, CI::SQLFreeStmt(m_stmt, SQL_CLOSE));
    ASSERT_EQ(SQL_SUCCESS, PdData::SQLBindParameter(m_stmt, 2, SQL_PARAM_INPUT, SQL_C_DEFAULT, SQL_WVARCHAR, 8, 0, second,
                                                8, &length));
    ASSERT_EQ(SQL_SUCCESS, PdStmt::SQLExecute(m_stmt)) << FirstRecord();
    EXPECT_EQ(2, StoreConfig().m_parameterUpdates);
    EXPECT_EQ((std::vector<int>{SQL_VARCHAR, SQL_WVARCHAR, -1, 1, 1}), StoreConfig().m_lookedUp);

    // A statement without parameters has nothing to hand over.
    ASSERT_EQ(SQL_SUCCESS, Prepare("COUNT:1"));
    ASSERT_EQ(SQL_SUCCESS,
              PdDesc::SQLSetDescField(m_ipd, 1, SQL_DESC_CONCISE_TYPE, reinterpret_cast<SQLPOINTER>(SQL_INTEGER), 0));
    ASSERT_EQ(SQL_SUCCESS, PdStmt::SQLExecute(m_stmt));
    EXPECT_EQ(2, StoreConfig().m_parameterUpdates);
}

TEST_F(ParameterDescriptionTest, LookupsTheDescriptorRefusesFailTheExecution)
{
    Connect(false);
    char value[8] = "a";
    SQLLEN length = SQL_NTS;
    ASSERT_EQ(SQL_SUCCESS, BindText(1, value, &length));
    ASSERT_EQ(SQL_SUCCESS, Prepare("PARAMS:1 LATELOOKUP COUNT:1"));
    EXPECT_EQ(SQL_ERROR, PdStmt::SQLExecute(m_stmt));
    ExpectFirstRecord("HY000 1722", "Parameter descriptions can be read by the data source only before an execution.");
}
