// Descriptors of a statement and of a connection, through the descriptor
// functions: header and record fields by kind, the read-only rules, the type
// rules and the consistency check, records created and dropped, the
// implementation descriptors, copies, the statement attributes kept in
// descriptors, and descriptors the application allocates.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "DSI/Core/DSIConnProperties.h"
#include "DSI/Core/IConnection.h"
#include "DSI/Core/IStatement.h"
#include "Connection/ConnectionFixture.h"
#include "ODBC/CInterface/CInterface.h"
#include "ODBC/CInterface/CInterfaceDescriptor.h"
#include "ODBC/CInterface/CInterfaceStatement.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/Statement/Statement.h"
#include "Support/AttributeData.h"

using namespace QuarnOdbcTest;

namespace DescriptorTestDetail
{
    namespace CS = Quarn::ODBC::CInterfaceStatement;
    namespace CD = Quarn::ODBC::CInterfaceDescriptor;

    // Connects, allocates a statement and keeps the handles of its four implicit descriptors; the
    // tests then write fields with Set or SQLSetDescRec and read them back with Get, Small and
    // Text. Each refused call is checked by its return code and mostly by the SQLSTATE it posts,
    // which sits on the descriptor for descriptor functions and on the statement for statement
    // functions. Statement() reaches the object behind a handle for what the C functions do not
    // show, such as whether a record really exists or its stamp.
    class DescriptorTest : public ConnectionFixture
    {
    protected:
        void SetUp() override
        {
            ConnectionFixture::SetUp();
            // Statements demand no parameters unless a test raises this number, which it does
            // before it prepares.
            StoreConfig().m_parameters = 0;
            ASSERT_EQ(SQL_SUCCESS,
                      DriverConnect("DRIVER={Test};Host=h;UID=u;PWD=secret", SQL_DRIVER_NOPROMPT, nullptr, 512));
            m_stmt = AllocStatement();
            // These are read before any explicit descriptor is installed, so they name the
            // implicit ones. Later tests compare against them to see that the implicit descriptors
            // came back.
            m_ard = Handle(m_stmt, SQL_ATTR_APP_ROW_DESC);
            m_apd = Handle(m_stmt, SQL_ATTR_APP_PARAM_DESC);
            m_ird = Handle(m_stmt, SQL_ATTR_IMP_ROW_DESC);
            m_ipd = Handle(m_stmt, SQL_ATTR_IMP_PARAM_DESC);
        }

        // Without an argument the statement belongs to the fixture's own connection. The check is
        // an EXPECT because a fatal assertion cannot be used in a function that returns a value.
        SQLHANDLE AllocStatement(SQLHANDLE in_connection = SQL_NULL_HANDLE)
        {
            SQLHANDLE statement = SQL_NULL_HANDLE;
            EXPECT_EQ(SQL_SUCCESS, CI::SQLAllocHandle(SQL_HANDLE_STMT,
                                                      (SQL_NULL_HANDLE == in_connection) ? m_dbc : in_connection,
                                                      &statement));
            return statement;
        }

        SQLHANDLE AllocDescriptor()
        {
            SQLHANDLE descriptor = SQL_NULL_HANDLE;
            EXPECT_EQ(SQL_SUCCESS, CI::SQLAllocHandle(SQL_HANDLE_DESC, m_dbc, &descriptor));
            return descriptor;
        }

        // Returns the descriptor that is current for the role at the time of the call, so the
        // answer changes once SetStmt installs another one.
        SQLHANDLE Handle(SQLHANDLE in_statement, SQLINTEGER in_attribute)
        {
            SQLHANDLE handle = SQL_NULL_HANDLE;
            EXPECT_EQ(SQL_SUCCESS, CS::SQLGetStmtAttrW(in_statement, in_attribute, &handle, 0, nullptr));
            EXPECT_NE(nullptr, handle);
            return handle;
        }

        // Integers and addresses both travel in the pointer argument: an array size of 10 is
        // passed as the value 10, and a buffer as its address cast to SQLULEN.
        SQLRETURN SetStmt(SQLHANDLE in_statement, SQLINTEGER in_attribute, SQLULEN in_value)
        {
            return CS::SQLSetStmtAttrW(in_statement, in_attribute, reinterpret_cast<SQLPOINTER>(in_value), 0);
        }

        // Carries numbers and pointers only, with a length of 0; a name needs its own length, so
        // the tests call SQLSetDescFieldW directly for it.
        SQLRETURN Set(SQLHANDLE in_descriptor, SQLSMALLINT in_record, SQLSMALLINT in_field, SQLLEN in_value)
        {
            return CD::SQLSetDescFieldW(in_descriptor, in_record, in_field, reinterpret_cast<SQLPOINTER>(in_value),
                                        0);
        }

        /// A numeric field read into a wide buffer; the length goes to out_length.
        SQLRETURN Get(SQLHANDLE in_descriptor, SQLSMALLINT in_record, SQLSMALLINT in_field, SQLLEN& out_value,
                      SQLINTEGER* out_length = nullptr)
        {
            // Cleared first because a narrow field overwrites only its own bytes. A negative
            // 16-bit value would therefore read as a positive number here, which is why such
            // fields go through Small.
            out_value = 0;
            return CD::SQLGetDescFieldW(in_descriptor, in_record, in_field, &out_value, 0, out_length);
        }

        /// A 16-bit field, sign extended.
        SQLSMALLINT Small(SQLHANDLE in_descriptor, SQLSMALLINT in_record, SQLSMALLINT in_field)
        {
            // A start value that none of the tests expects, so a call that writes nothing shows up
            // in the comparison.
            SQLSMALLINT value = -999;
            EXPECT_EQ(SQL_SUCCESS, CD::SQLGetDescFieldW(in_descriptor, in_record, in_field, &value, 0, nullptr))
                << in_field << " " << States(SQL_HANDLE_DESC, in_descriptor);
            return value;
        }

        std::string Text(SQLHANDLE in_descriptor, SQLSMALLINT in_record, SQLSMALLINT in_field)
        {
            SQLWCHAR buffer[64] = {};
            SQLINTEGER length = -1;
            // Buffer size and returned length are both in bytes, hence the division below: with
            // two-byte characters "name" reports 8 and gives 4 characters.
            EXPECT_EQ(SQL_SUCCESS,
                      CD::SQLGetDescFieldW(in_descriptor, in_record, in_field, buffer, sizeof(buffer), &length));
            return N16(buffer, static_cast<size_t>(length) / sizeof(SQLWCHAR));
        }

        std::string DescStates(SQLHANDLE in_descriptor) { return States(SQL_HANDLE_DESC, in_descriptor); }

        Quarn::ODBC::Statement& Statement(SQLHANDLE in_statement)
        {
            // The lookup result is dereferenced unchecked, so the handle must name a live
            // statement.
            return *Quarn::ODBC::Driver::GetInstanceUnlocked()->GetStatement(in_statement);
        }

        // The text tells the test data store what to answer: "COUNT:1" gives a result without
        // columns, while "ROWS:1" and "ROWS:2" both give one with two columns.
        SQLRETURN ExecDirect(const std::string& in_text)
        {
            Wide text(in_text);
            return CS::SQLExecDirectW(m_stmt, text.Get(), SQL_NTS);
        }

        SQLHANDLE m_stmt = SQL_NULL_HANDLE;
        SQLHANDLE m_ard = SQL_NULL_HANDLE;
        SQLHANDLE m_apd = SQL_NULL_HANDLE;
        SQLHANDLE m_ird = SQL_NULL_HANDLE;
        SQLHANDLE m_ipd = SQL_NULL_HANDLE;
    };
}

using namespace DescriptorTestDetail;

// Reads headers nobody has written to, then checks which header fields each kind of descriptor
// exposes.
TEST_F(DescriptorTest, FreshHeadersAndTheFieldsEachKindExposes)
{
    SQLHANDLE explicitDescriptor = AllocDescriptor();
    SQLLEN value = -1;
    SQLINTEGER length = -1;
    ASSERT_EQ(SQL_SUCCESS, Get(m_ard, 0, SQL_DESC_COUNT, value, &length));
    EXPECT_EQ(0, value);
    EXPECT_EQ(2, length);
    // The default array size is 1, one row or parameter set per call, and it is reported at the
    // full width of SQLULEN.
    EXPECT_EQ(SQL_SUCCESS, Get(m_ard, 0, SQL_DESC_ARRAY_SIZE, value, &length));
    EXPECT_EQ(1, value);
    EXPECT_EQ(static_cast<SQLINTEGER>(sizeof(SQLULEN)), length);
    EXPECT_EQ(SQL_DESC_ALLOC_AUTO, Small(m_ard, 0, SQL_DESC_ALLOC_TYPE));
    EXPECT_EQ(SQL_DESC_ALLOC_AUTO, Small(m_ipd, 0, SQL_DESC_ALLOC_TYPE));
    // Only the descriptor the application allocated itself reports the user allocation type.
    EXPECT_EQ(SQL_DESC_ALLOC_USER, Small(explicitDescriptor, 0, SQL_DESC_ALLOC_TYPE));

    // The bind type is 32 bits wide: nothing beyond it is written.
    SQLLEN bindType = -1;
    EXPECT_EQ(SQL_SUCCESS, CD::SQLGetDescFieldW(m_ard, 0, SQL_DESC_BIND_TYPE, &bindType, 0, nullptr));
    // The buffer starts as all ones; the default bind type, SQL_BIND_BY_COLUMN or 0, clears the
    // low 32 bits and leaves the upper 32 set.
    EXPECT_EQ(static_cast<SQLLEN>(0xFFFFFFFF00000000ull), bindType);

    struct Case
    {
        SQLHANDLE m_descriptor;
        SQLSMALLINT m_field;
        SQLRETURN m_rc;
        const char* m_state;
    };
    // Array size and bind offset belong to application descriptors and the rows-processed pointer
    // to implementation ones. Asking the wrong kind gives HY091, a different answer from HY007,
    // where the field exists but there is no result yet.
    const std::vector<Case> reads = {
        {m_ipd, SQL_DESC_ARRAY_SIZE, SQL_ERROR, "HY091"},
        {m_ird, SQL_DESC_BIND_OFFSET_PTR, SQL_ERROR, "HY091"},
        {m_ard, SQL_DESC_ROWS_PROCESSED_PTR, SQL_ERROR, "HY091"},
        {m_ipd, SQL_DESC_ROWS_PROCESSED_PTR, SQL_SUCCESS, ""},
        // The IRD knows nothing before a statement is prepared or executed.
        {m_ird, SQL_DESC_COUNT, SQL_ERROR, "HY007"},
        {m_ird, SQL_DESC_ALLOC_TYPE, SQL_SUCCESS, ""},
    };
    for (const Case& c : reads)
    {
        EXPECT_EQ(c.m_rc, Get(c.m_descriptor, 0, c.m_field, value)) << c.m_field;
        // An empty state is expected from the IPD after it had posted HY091 two rows earlier, so a
        // new call must drop the diagnostics of the one before.
        EXPECT_EQ(c.m_state, DescStates(c.m_descriptor)) << c.m_field;
    }
    // A negative record number fails before any field is read.
    EXPECT_EQ(SQL_ERROR, Get(m_ard, -1, SQL_DESC_COUNT, value));
    EXPECT_EQ("07009", DescStates(m_ard));
}

// Each row is one write with its expected answer. The IRD refuses with HY016 as a whole, even for
// the allocation type that the other kinds refuse with HY091 as a read-only field; the status
// array pointer is the exception it accepts.
TEST_F(DescriptorTest, ReadOnlyFieldsAndTheImplementationRowDescriptorRefuseWrites)
{
    struct Case
    {
        SQLHANDLE m_descriptor;
        SQLSMALLINT m_record;
        SQLSMALLINT m_field;
        SQLLEN m_value;
        SQLRETURN m_rc;
        const char* m_state;
    };
    // Only the address matters: it is stored in the IRD and compared below.
    SQLUSMALLINT statuses[4] = {};
    const std::vector<Case> cases = {
        {m_ard, 0, SQL_DESC_ALLOC_TYPE, SQL_DESC_ALLOC_USER, SQL_ERROR, "HY091"},
        {m_apd, 0, SQL_DESC_ALLOC_TYPE, SQL_DESC_ALLOC_USER, SQL_ERROR, "HY091"},
        {m_ipd, 0, SQL_DESC_ALLOC_TYPE, SQL_DESC_ALLOC_USER, SQL_ERROR, "HY091"},
        {m_ird, 0, SQL_DESC_ALLOC_TYPE, SQL_DESC_ALLOC_USER, SQL_ERROR, "HY016"},
        {m_apd, 1, SQL_DESC_NUM_PREC_RADIX, 10, SQL_ERROR, "HY091"},
        {m_ipd, 1, SQL_DESC_NULLABLE, SQL_NO_NULLS, SQL_ERROR, "HY091"},
        {m_ipd, 1, SQL_DESC_UNSIGNED, SQL_TRUE, SQL_ERROR, "HY091"},
        {m_ird, 1, SQL_DESC_NAME, 0, SQL_ERROR, "HY016"},
        {m_ird, 1, SQL_DESC_CONCISE_TYPE, SQL_INTEGER, SQL_ERROR, "HY016"},
        {m_ird, 0, SQL_DESC_ARRAY_SIZE, 5, SQL_ERROR, "HY016"},
        {m_ird, 0, SQL_DESC_ARRAY_STATUS_PTR, reinterpret_cast<SQLLEN>(statuses), SQL_SUCCESS, ""},
        {m_ard, 0, SQL_DESC_COUNT, -1, SQL_ERROR, "07009"},
        {m_ard, 1, SQL_DESC_PARAMETER_TYPE, SQL_PARAM_INPUT, SQL_ERROR, "HY091"},
        {m_ipd, 1, SQL_DESC_INDICATOR_PTR, 0, SQL_ERROR, "HY091"},
        {m_ard, 1, 9999, 0, SQL_ERROR, "HY091"},
    };
    // The rows run in order on the same descriptors, so a refused write that left something behind
    // could show in the count checked at the end.
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.m_rc, Set(c.m_descriptor, c.m_record, c.m_field, c.m_value)) << c.m_field;
        EXPECT_EQ(c.m_state, DescStates(c.m_descriptor)) << c.m_field;
    }
    SQLUSMALLINT* pointer = nullptr;
    EXPECT_EQ(SQL_SUCCESS, CD::SQLGetDescFieldW(m_ird, 0, SQL_DESC_ARRAY_STATUS_PTR, &pointer, 0, nullptr));
    EXPECT_EQ(statuses, pointer);
    // Writing a whole record at once is refused in the same way as single fields.
    EXPECT_EQ(SQL_ERROR, CD::SQLSetDescRec(m_ird, 1, SQL_INTEGER, 0, 4, 0, 0, nullptr, nullptr, nullptr));
    EXPECT_EQ("HY016", DescStates(m_ird));
    // Nothing was created by the refused writes.
    EXPECT_EQ(0, Small(m_ard, 0, SQL_DESC_COUNT));
}

// A record keeps verbose type, concise type and subcode, and a write to one of them has to keep
// the others in step. HY021 marks a combination that does not fit together.
TEST_F(DescriptorTest, TypesFollowTheirSubcodesAndTheConsistencyCheckGuardsTheDataPointer)
{
    // SQL_DATETIME needs a subcode first; with one, the concise type follows from it.
    EXPECT_EQ(SQL_ERROR, Set(m_ard, 1, SQL_DESC_TYPE, SQL_DATETIME));
    EXPECT_EQ("HY021", DescStates(m_ard));
    // The order matters: the subcode is stored on its own first, and the type written next is
    // checked against it. Timestamp subcode and SQL_DATETIME together give the concise timestamp
    // type.
    ASSERT_EQ(SQL_SUCCESS, Set(m_ard, 1, SQL_DESC_DATETIME_INTERVAL_CODE, SQL_CODE_TIMESTAMP));
    ASSERT_EQ(SQL_SUCCESS, Set(m_ard, 1, SQL_DESC_TYPE, SQL_DATETIME));
    EXPECT_EQ(SQL_C_TYPE_TIMESTAMP, Small(m_ard, 1, SQL_DESC_CONCISE_TYPE));

    // The concise type sets type and subcode; a plain type clears the subcode.
    ASSERT_EQ(SQL_SUCCESS, Set(m_ard, 2, SQL_DESC_CONCISE_TYPE, SQL_C_INTERVAL_DAY));
    EXPECT_EQ(SQL_INTERVAL, Small(m_ard, 2, SQL_DESC_TYPE));
    EXPECT_EQ(SQL_CODE_DAY, Small(m_ard, 2, SQL_DESC_DATETIME_INTERVAL_CODE));
    ASSERT_EQ(SQL_SUCCESS, Set(m_ard, 2, SQL_DESC_TYPE, SQL_C_LONG));
    EXPECT_EQ(0, Small(m_ard, 2, SQL_DESC_DATETIME_INTERVAL_CODE));
    // An unknown type is refused before anything changes, so the record is still SQL_C_LONG below.
    EXPECT_EQ(SQL_ERROR, Set(m_ard, 2, SQL_DESC_CONCISE_TYPE, 12345));
    EXPECT_EQ("HY021", DescStates(m_ard));
    EXPECT_EQ(SQL_C_LONG, Small(m_ard, 2, SQL_DESC_CONCISE_TYPE));

    // The last interval subcode is 13, so 14 has no concise type to go with it.
    EXPECT_EQ(SQL_ERROR, CD::SQLSetDescRec(m_ard, 3, SQL_INTERVAL, 14, 0, 0, 0, nullptr, nullptr, nullptr));
    EXPECT_EQ("HY021", DescStates(m_ard));

    // A record left inconsistent keeps its old data pointer.
    SQLINTEGER buffer = 0;
    // Builds a valid date record and then takes its subcode away. Writing the subcode is not
    // checked by itself, so the record now says SQL_DATETIME with subcode 0, and only setting the
    // data pointer finds that out.
    ASSERT_EQ(SQL_SUCCESS, Set(m_ard, 4, SQL_DESC_DATETIME_INTERVAL_CODE, SQL_CODE_DATE));
    ASSERT_EQ(SQL_SUCCESS, Set(m_ard, 4, SQL_DESC_TYPE, SQL_DATETIME));
    ASSERT_EQ(SQL_SUCCESS, Set(m_ard, 4, SQL_DESC_DATETIME_INTERVAL_CODE, 0));
    EXPECT_EQ(SQL_ERROR, Set(m_ard, 4, SQL_DESC_DATA_PTR, reinterpret_cast<SQLLEN>(&buffer)));
    EXPECT_EQ("HY021", DescStates(m_ard));
    SQLLEN pointer = -1;
    // The refused write left the pointer null, as it was before.
    EXPECT_EQ(SQL_SUCCESS, Get(m_ard, 4, SQL_DESC_DATA_PTR, pointer));
    EXPECT_EQ(0, pointer);
    // With the subcode back the record is consistent, and the same pointer is now accepted.
    ASSERT_EQ(SQL_SUCCESS, Set(m_ard, 4, SQL_DESC_DATETIME_INTERVAL_CODE, SQL_CODE_DATE));
    EXPECT_EQ(SQL_SUCCESS, Set(m_ard, 4, SQL_DESC_DATA_PTR, reinterpret_cast<SQLLEN>(&buffer)));
}

// The count is the number of the highest record, not the number of records that exist, so gaps are
// allowed. The test follows it through single writes, drops, a lowered count and SQLFreeStmt.
TEST_F(DescriptorTest, ApplicationRecordsComeAndGoWithTheCount)
{
    // Writing record 3 makes the count 3 and leaves 1 and 2 empty, read from the default record.
    SQLINTEGER value = 0;
    SQLLEN indicator = 0;
    ASSERT_EQ(SQL_SUCCESS, CD::SQLSetDescRec(m_ard, 3, SQL_C_LONG, 0, sizeof(value), 0, 0, &value, &indicator,
                                             &indicator));
    EXPECT_EQ(3, Small(m_ard, 0, SQL_DESC_COUNT));
    // Record 2 lies below the count but was never written, so its fields come from the default
    // record.
    EXPECT_EQ(SQL_C_DEFAULT, Small(m_ard, 2, SQL_DESC_CONCISE_TYPE));
    SQLLEN unused = 0;
    // Past the count an application descriptor answers SQL_NO_DATA; the IPD treats the same read
    // as an error.
    EXPECT_EQ(SQL_NO_DATA, Get(m_ard, 4, SQL_DESC_CONCISE_TYPE, unused));
    SQLSMALLINT type = 0;
    SQLLEN length = 0;
    // Outputs that are not wanted may be null; only type and length are filled in.
    EXPECT_EQ(SQL_SUCCESS, CD::SQLGetDescRecW(m_ard, 3, nullptr, 0, nullptr, &type, nullptr, &length, nullptr,
                                              nullptr, nullptr));
    EXPECT_EQ(SQL_C_LONG, type);
    EXPECT_EQ(static_cast<SQLLEN>(sizeof(value)), length);

    // Unbinding the highest record brings the count down to the next bound one, or 0.
    Quarn::ODBC::AppDescriptor& ard = *Statement(m_stmt).GetARD();
    ard.BindRecord(1, SQL_C_LONG, 4, &value, nullptr, nullptr);
    // Records 1 and 3 are bound and 2 is an empty slot, so dropping 3 brings the count to 1 and
    // not to 2.
    ard.DropRecord(3);
    EXPECT_EQ(1, Small(m_ard, 0, SQL_DESC_COUNT));
    ard.DropRecord(1);
    EXPECT_EQ(0, Small(m_ard, 0, SQL_DESC_COUNT));

    // Lowering the count drops the records above it.
    for (SQLSMALLINT record = 1; record <= 5; ++record)
    {
        ard.BindRecord(static_cast<quarn_uint16>(record), SQL_C_LONG, 4, &value, nullptr, nullptr);
    }
    ASSERT_EQ(SQL_SUCCESS, Set(m_ard, 0, SQL_DESC_COUNT, 2));
    // FindRecord returns null for a record that does not exist and never the default record, so it
    // tells an empty slot from a real one.
    EXPECT_NE(nullptr, ard.FindRecord(2));
    EXPECT_EQ(nullptr, ard.FindRecord(3));
    EXPECT_EQ(SQL_NO_DATA, Get(m_ard, 5, SQL_DESC_CONCISE_TYPE, unused));

    // SQLFreeStmt unbinds the columns and resets the parameters.
    Statement(m_stmt).GetAPD()->BindRecord(1, SQL_C_LONG, 4, &value, nullptr, nullptr);
    EXPECT_EQ(SQL_SUCCESS, CI::SQLFreeStmt(m_stmt, SQL_UNBIND));
    EXPECT_EQ(0, Small(m_ard, 0, SQL_DESC_COUNT));
    // SQL_UNBIND touches only the row descriptor, so the parameter bound above survives until
    // SQL_RESET_PARAMS.
    EXPECT_EQ(1, Small(m_apd, 0, SQL_DESC_COUNT));
    EXPECT_EQ(SQL_SUCCESS, CI::SQLFreeStmt(m_stmt, SQL_RESET_PARAMS));
    EXPECT_EQ(0, Small(m_apd, 0, SQL_DESC_COUNT));
}

// Which of length, precision and scale share a value depends on the record's type, so the concise
// type has to be set before them.
TEST_F(DescriptorTest, LengthPrecisionAndScaleMoveTogetherByType)
{
    ASSERT_EQ(SQL_SUCCESS, Set(m_ard, 1, SQL_DESC_CONCISE_TYPE, SQL_C_CHAR));
    ASSERT_EQ(SQL_SUCCESS, Set(m_ard, 1, SQL_DESC_LENGTH, 20));
    // For a character type the length is also the precision: 20 written to one reads as 20 from
    // the other.
    EXPECT_EQ(20, Small(m_ard, 1, SQL_DESC_PRECISION));

    ASSERT_EQ(SQL_SUCCESS, Set(m_ard, 2, SQL_DESC_CONCISE_TYPE, SQL_C_INTERVAL_DAY_TO_SECOND));
    ASSERT_EQ(SQL_SUCCESS, Set(m_ard, 2, SQL_DESC_PRECISION, 5));
    // For an interval with seconds the precision is also the scale, so 5 appears in both.
    EXPECT_EQ(5, Small(m_ard, 2, SQL_DESC_SCALE));
    ASSERT_EQ(SQL_SUCCESS, Set(m_ard, 2, SQL_DESC_LENGTH, 9));
    // The length of an interval stands apart: writing 9 leaves the precision at 5.
    EXPECT_EQ(5, Small(m_ard, 2, SQL_DESC_PRECISION));

    // The encoding field takes the known encoding numbers only; the radix is read-only.
    EXPECT_EQ(SQL_ERROR, Set(m_ard, 1, 16386, 141));
    EXPECT_EQ(SQL_SUCCESS, Set(m_ard, 1, 16386, 140));
    SQLLEN encoding = 0;
    EXPECT_EQ(SQL_SUCCESS, Get(m_ard, 1, 16386, encoding));
    EXPECT_EQ(140, static_cast<SQLINTEGER>(encoding));

    // The APD has no bookmark record; the ARD has one.
    EXPECT_EQ(SQL_ERROR, CD::SQLGetDescFieldW(m_apd, 0, SQL_DESC_TYPE, &encoding, 0, nullptr));
    // The type is a record field, so record number 0 means the bookmark record here and not the
    // header.
    EXPECT_EQ("07009", DescStates(m_apd));
    EXPECT_EQ(SQL_C_DEFAULT, Small(m_ard, 0, SQL_DESC_TYPE));
}

// SetOffset takes the bind type, the bind offset in bytes and a row number that starts at 1. The
// record then works out the addresses for that row, and the buffers themselves are never read.
TEST_F(DescriptorTest, RowAddressesFollowTheBindType)
{
    Quarn::ODBC::AppDescriptor& ard = *Statement(m_stmt).GetARD();
    char rows[256] = {};
    SQLLEN indicators[8] = {};
    ard.BindRecord(1, SQL_C_LONG, 4, rows, indicators, indicators);
    Quarn::ODBC::AppDescriptorRecord& record = *ard.FindRecord(1);

    // Row-wise: each row is a structure of the bind type's size, after the bind offset.
    record.SetOffset(24, 8, 3);
    // Row 3 lies two structures of 24 bytes past the first, which is 48, and the bind offset adds
    // 8.
    EXPECT_EQ(rows + 8 + 48, record.GetDataAddress());
    // The indicators move by the same 56 bytes, not by 56 elements, hence the casts to char
    // pointers.
    EXPECT_EQ(reinterpret_cast<char*>(indicators) + 8 + 48, reinterpret_cast<char*>(record.GetIndicatorAddress()));

    // Column-wise: the values are 4 bytes apart, the lengths one SQLLEN apart.
    record.SetOffset(SQL_BIND_BY_COLUMN, 0, 3);
    // Two steps of 4 bytes give 8, the size of the C type and not of the row.
    EXPECT_EQ(rows + 8, record.GetDataAddress());
    EXPECT_EQ(indicators + 2, record.GetIndicatorAddress());
    EXPECT_EQ(indicators + 2, record.GetOctetLengthAddress());

    // Character buffers step by their octet length.
    ard.BindRecord(2, SQL_C_CHAR, 10, rows, nullptr, nullptr);
    ard.FindRecord(2)->SetOffset(SQL_BIND_BY_COLUMN, 0, 4);
    // Row 4 is three buffers of 10 bytes further on, at 30.
    EXPECT_EQ(rows + 30, ard.FindRecord(2)->GetDataAddress());
    // A null indicator stays null whatever the row; moving it along would turn it into an address
    // that points nowhere.
    EXPECT_EQ(nullptr, ard.FindRecord(2)->GetIndicatorAddress());
}

// A cursor can keep what it worked out for a binding and look at two numbers to see whether that
// still holds: the change count of the whole descriptor and the stamp of each record. Both have to
// grow when the conversion changes and may stay when only an address does.
TEST_F(DescriptorTest, TheCursorSeesRebindingThroughTheCounters)
{
    Quarn::ODBC::AppDescriptor& ard = *Statement(m_stmt).GetARD();
    Quarn::ODBC::IRowBindings& bindings = *Statement(m_stmt).GetRowBindings();
    // While no explicit descriptor is installed, the row bindings are the implicit ARD itself, so
    // changes made through either are seen by both.
    EXPECT_EQ(&ard, &bindings);
    SQLINTEGER value = 0;
    ard.BindRecord(1, SQL_C_LONG, 4, &value, nullptr, nullptr);
    const quarn_uint64 changes = bindings.GetChangeCount();
    const quarn_uint64 stamp = bindings.GetRecord(1)->GetStamp();

    // A new pointer alone changes nothing the cursor caches.
    SQLINTEGER other = 0;
    ASSERT_EQ(SQL_SUCCESS, Set(m_ard, 1, SQL_DESC_DATA_PTR, reinterpret_cast<SQLLEN>(&other)));
    EXPECT_EQ(changes, bindings.GetChangeCount());
    // The address is read from the record at each use, so the new one is seen although the count
    // did not move.
    EXPECT_EQ(&other, bindings.GetRecord(1)->GetDataPointer());

    // A new C type does; so does a record dropped and made again.
    ASSERT_EQ(SQL_SUCCESS, Set(m_ard, 1, SQL_DESC_CONCISE_TYPE, SQL_C_SHORT));
    EXPECT_LT(changes, bindings.GetChangeCount());
    EXPECT_LT(stamp, bindings.GetRecord(1)->GetStamp());
    // Read before the drop, as the record does not outlive it. The new record has the same number
    // and type, so only a larger stamp tells it from the old one.
    const quarn_uint64 before = bindings.GetRecord(1)->GetStamp();
    ard.DropRecord(1);
    ard.BindRecord(1, SQL_C_SHORT, 2, &value, nullptr, nullptr);
    EXPECT_LT(before, bindings.GetRecord(1)->GetStamp());

    // A different descriptor has a different identity.
    SQLHANDLE explicitDescriptor = AllocDescriptor();
    ASSERT_EQ(SQL_SUCCESS, SetStmt(m_stmt, SQL_ATTR_APP_ROW_DESC, reinterpret_cast<SQLULEN>(explicitDescriptor)));
    // Two descriptors could happen to have equal counters, so the identity has to differ as well.
    EXPECT_FALSE(ard.GetIdentity() == Statement(m_stmt).GetRowBindings()->GetIdentity());
    // An explicit descriptor can serve several statements at once, so it offers a lock that they
    // share.
    EXPECT_NE(nullptr, Statement(m_stmt).GetRowBindings()->GetSharedLock());
}

// The parameter type, the unnamed flag, bookmark record 0 and reads past the count have rules of
// their own in the IPD, each with its own SQLSTATE.
TEST_F(DescriptorTest, TheImplementationParameterDescriptorRules)
{
    EXPECT_EQ(SQL_ERROR, Set(m_ipd, 1, SQL_DESC_PARAMETER_TYPE, 8));
    EXPECT_EQ("HY105", DescStates(m_ipd));
    // The flag can be set to named by hand but not to unnamed.
    EXPECT_EQ(SQL_ERROR, Set(m_ipd, 1, SQL_DESC_UNNAMED, SQL_UNNAMED));
    EXPECT_EQ("HY092", DescStates(m_ipd));
    EXPECT_EQ(SQL_SUCCESS, Set(m_ipd, 1, SQL_DESC_UNNAMED, SQL_NAMED));
    EXPECT_EQ(SQL_ERROR, Set(m_ipd, 0, SQL_DESC_CONCISE_TYPE, SQL_INTEGER));
    EXPECT_EQ("07009", DescStates(m_ipd));

    // A name makes the parameter named.
    ASSERT_EQ(SQL_SUCCESS, Set(m_ipd, 3, SQL_DESC_PARAMETER_TYPE, SQL_PARAM_INPUT_OUTPUT));
    // Record 3 came into being with the parameter type above and has no name yet, so it starts as
    // unnamed.
    EXPECT_EQ(SQL_UNNAMED, Small(m_ipd, 3, SQL_DESC_UNNAMED));
    Wide name("price");
    ASSERT_EQ(SQL_SUCCESS, CD::SQLSetDescFieldW(m_ipd, 3, SQL_DESC_NAME, name.Get(), SQL_NTS));
    EXPECT_EQ(SQL_NAMED, Small(m_ipd, 3, SQL_DESC_UNNAMED));
    EXPECT_EQ("price", Text(m_ipd, 3, SQL_DESC_NAME));

    // A DECIMAL(12,3) parameter.
    ASSERT_EQ(SQL_SUCCESS, CD::SQLSetDescRec(m_ipd, 1, SQL_DECIMAL, 0, 0, 12, 3, nullptr, nullptr, nullptr));
    EXPECT_EQ(SQL_DECIMAL, Small(m_ipd, 1, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(12, Small(m_ipd, 1, SQL_DESC_PRECISION));
    EXPECT_EQ(3, Small(m_ipd, 1, SQL_DESC_SCALE));
    SQLSMALLINT nullable = -1;
    SQLSMALLINT precision = -1;
    // The nullable output is filled although nobody set it, with the default SQL_NULLABLE.
    EXPECT_EQ(SQL_SUCCESS, CD::SQLGetDescRecW(m_ipd, 1, nullptr, 0, nullptr, nullptr, nullptr, nullptr, &precision,
                                              nullptr, &nullable));
    EXPECT_EQ(SQL_NULLABLE, nullable);
    EXPECT_EQ(12, precision);

    // Records beyond the last are an error, empty slots read as the default record.
    SQLLEN value = 0;
    EXPECT_EQ(SQL_ERROR, Get(m_ipd, 5, SQL_DESC_CONCISE_TYPE, value));
    EXPECT_EQ("07009", DescStates(m_ipd));
    ASSERT_EQ(SQL_SUCCESS, Set(m_ipd, 0, SQL_DESC_COUNT, 4));
    // Raising the count from 3 to 4 opens a slot but creates no record: the read gives the default
    // direction, input, while FindRecord below finds nothing.
    EXPECT_EQ(SQL_PARAM_INPUT, Small(m_ipd, 4, SQL_DESC_PARAMETER_TYPE));
    EXPECT_EQ(nullptr, Statement(m_stmt).GetIPD()->FindRecord(4));

    // Date types answer in the application's ODBC version.
    ASSERT_EQ(SQL_SUCCESS, Set(m_ipd, 2, SQL_DESC_CONCISE_TYPE, SQL_TYPE_DATE));
    // The fixture's application gets the ODBC 3 code back; the next test reads the same type as an
    // ODBC 2 application.
    EXPECT_EQ(SQL_TYPE_DATE, Small(m_ipd, 2, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(SQL_DATETIME, Small(m_ipd, 2, SQL_DESC_TYPE));
    EXPECT_EQ(SQL_CODE_DATE, Small(m_ipd, 2, SQL_DESC_DATETIME_INTERVAL_CODE));
}

// The version belongs to the environment and has to be set before a connection is allocated on it,
// so this test builds its own environment, connection and statement.
TEST_F(DescriptorTest, AnOdbc2ApplicationReadsOdbc2DateCodes)
{
    SQLHANDLE env = AllocEnv();
    ASSERT_EQ(SQL_SUCCESS, CI::SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC2), 0));
    SQLHANDLE dbc = AllocConnection(env);
    ASSERT_EQ(SQL_SUCCESS,
              DriverConnect("DRIVER={Test};Host=h;UID=u;PWD=secret", SQL_DRIVER_NOPROMPT, nullptr, 512, nullptr, dbc));
    SQLHANDLE statement = AllocStatement(dbc);
    SQLHANDLE ipd = Handle(statement, SQL_ATTR_IMP_PARAM_DESC);
    ASSERT_EQ(SQL_SUCCESS, Set(ipd, 1, SQL_DESC_CONCISE_TYPE, SQL_TYPE_DATE));
    // Written as SQL_TYPE_DATE and read as SQL_DATE: the code is adapted to the application's
    // version and need not be the one that was written.
    EXPECT_EQ(SQL_DATE, Small(ipd, 1, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(SQL_SUCCESS, CI::SQLDisconnect(dbc));
}

// The IRD has three states to tell apart: no result yet gives HY007, a result without columns
// gives SQL_NO_DATA, and a result with columns can be read.
TEST_F(DescriptorTest, TheImplementationRowDescriptorReadsTheResult)
{
    // A result without columns: no records at all.
    ASSERT_EQ(SQL_SUCCESS, ExecDirect("COUNT:1"));
    SQLLEN value = 0;
    EXPECT_EQ(SQL_NO_DATA, Get(m_ird, 0, SQL_DESC_COUNT, value));
    // Having no records is an answer and not a failure, so nothing is posted.
    EXPECT_EQ("", DescStates(m_ird));

    ASSERT_EQ(SQL_SUCCESS, ExecDirect("ROWS:2"));
    // The count is the number of columns and has nothing to do with the number of rows.
    EXPECT_EQ(2, Small(m_ird, 0, SQL_DESC_COUNT));
    EXPECT_EQ("name", Text(m_ird, 2, SQL_DESC_NAME));
    EXPECT_EQ("items", Text(m_ird, 2, SQL_DESC_TABLE_NAME));
    EXPECT_EQ(SQL_VARCHAR, Small(m_ird, 2, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(SQL_NO_NULLS, Small(m_ird, 1, SQL_DESC_NULLABLE));
    SQLINTEGER length = 0;
    EXPECT_EQ(SQL_SUCCESS, Get(m_ird, 2, SQL_DESC_LENGTH, value, &length));
    EXPECT_EQ(20, value);
    EXPECT_EQ(SQL_SUCCESS, Get(m_ird, 2, SQL_DESC_OCTET_LENGTH, value));
    EXPECT_EQ(20, value);
    // A name needs a column, and record 0 is not one.
    EXPECT_EQ(SQL_ERROR, Get(m_ird, 0, SQL_DESC_NAME, value));
    EXPECT_EQ("07009", DescStates(m_ird));
    // Column 3 lies past the last one, which ends a loop over the columns with SQL_NO_DATA and
    // without a diagnostic.
    EXPECT_EQ(SQL_NO_DATA, Get(m_ird, 3, SQL_DESC_NAME, value));
    // The IRD describes columns and holds no buffers, so it has no data pointer to give.
    EXPECT_EQ(SQL_ERROR, Get(m_ird, 1, SQL_DESC_DATA_PTR, value));
    EXPECT_EQ("HY091", DescStates(m_ird));

    // A name cut to the buffer warns on the descriptor and reports its whole length.
    SQLWCHAR name[3] = {};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT type = 0;
    SQLSMALLINT nullable = -1;
    // This function counts the name buffer in characters: 3 hold "na" and the terminator, while
    // the reported length is the 4 of "name", enough to size a second attempt.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, CD::SQLGetDescRecW(m_ird, 2, name, 3, &nameLength, &type, nullptr, nullptr,
                                                        nullptr, nullptr, &nullable));
    EXPECT_EQ("01004", DescStates(m_ird));
    EXPECT_EQ(4, nameLength);
    EXPECT_EQ("na", N16(name, 2));
    EXPECT_EQ(SQL_VARCHAR, type);
    EXPECT_EQ(SQL_NULLABLE, nullable);

    // The columns go when the cursor closes.
    ASSERT_EQ(SQL_SUCCESS, CS::SQLCloseCursor(m_stmt));
    // Closing the cursor takes a directly executed statement back to where it has no result, so
    // the state is HY007 again.
    EXPECT_EQ(SQL_ERROR, Get(m_ird, 0, SQL_DESC_COUNT, value));
    EXPECT_EQ("HY007", DescStates(m_ird));
}

// The source decides what there is to copy, and errors are posted on the target. The steps build
// on each other: the ARD filled from the explicit descriptor is used again at the end.
TEST_F(DescriptorTest, CopiesTakeWhatTheSourceHasAndNeverWriteTheRowDescriptor)
{
    // Nothing to copy before a result exists.
    EXPECT_EQ(SQL_ERROR, CD::SQLCopyDesc(m_ird, m_ard));
    EXPECT_EQ("HY007", DescStates(m_ard));
    ASSERT_EQ(SQL_SUCCESS, ExecDirect("COUNT:1"));
    EXPECT_EQ(SQL_ERROR, CD::SQLCopyDesc(m_ird, m_ard));
    // There is a result now, but one without columns. That is a different failure from having no
    // result, hence another state.
    EXPECT_EQ("HY000", DescStates(m_ard));
    EXPECT_EQ(SQL_ERROR, CD::SQLCopyDesc(m_ard, m_ird));
    EXPECT_EQ("HY016", DescStates(m_ird));

    // An explicit descriptor shaped by the application, copied onto the ARD: the
    // header fields of application descriptors and every record come across.
    SQLHANDLE source = AllocDescriptor();
    SQLINTEGER value = 0;
    SQLLEN indicator = 0;
    // Array size 7, bind type 16 and a record 2 with nothing below it are all unlike the defaults,
    // so each one found in the ARD must have come from the copy.
    ASSERT_EQ(SQL_SUCCESS, Set(source, 0, SQL_DESC_ARRAY_SIZE, 7));
    ASSERT_EQ(SQL_SUCCESS, Set(source, 0, SQL_DESC_BIND_TYPE, 16));
    ASSERT_EQ(SQL_SUCCESS,
              CD::SQLSetDescRec(source, 2, SQL_C_LONG, 0, 4, 0, 0, &value, &indicator, &indicator));
    ASSERT_EQ(SQL_SUCCESS, CD::SQLCopyDesc(source, m_ard));
    EXPECT_EQ(2, Small(m_ard, 0, SQL_DESC_COUNT));
    SQLLEN read = 0;
    EXPECT_EQ(SQL_SUCCESS, Get(m_ard, 0, SQL_DESC_ARRAY_SIZE, read));
    EXPECT_EQ(7, read);
    EXPECT_EQ(SQL_C_LONG, Small(m_ard, 2, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(SQL_SUCCESS, Get(m_ard, 2, SQL_DESC_DATA_PTR, read));
    // The address itself is copied, so both descriptors now point at the same buffer, which has to
    // outlive the use of either.
    EXPECT_EQ(reinterpret_cast<SQLLEN>(&value), read);
    // The gap is copied as a gap: no record 1 is made up for the target.
    EXPECT_EQ(nullptr, Statement(m_stmt).GetARD()->FindRecord(1));

    // From the IRD of an executed statement: count and column types; the ARD keeps its own bind type.
    ASSERT_EQ(SQL_SUCCESS, ExecDirect("ROWS:1"));
    // The IPD can take a result's columns as parameter descriptions, names included.
    ASSERT_EQ(SQL_SUCCESS, CD::SQLCopyDesc(m_ird, m_ipd));
    EXPECT_EQ(2, Small(m_ipd, 0, SQL_DESC_COUNT));
    EXPECT_EQ(SQL_INTEGER, Small(m_ipd, 1, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(SQL_VARCHAR, Small(m_ipd, 2, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ("name", Text(m_ipd, 2, SQL_DESC_NAME));

    // A copy onto itself changes nothing.
    EXPECT_EQ(SQL_SUCCESS, CD::SQLCopyDesc(m_ard, m_ard));
    // The 2 comes from the copy of the explicit descriptor. Emptying the target before reading the
    // source would lose the records here, as both are the same descriptor.
    EXPECT_EQ(2, Small(m_ard, 0, SQL_DESC_COUNT));
}

// A copy involves two descriptors, so two opposite copies could each hold one lock and wait for
// the other. The test passes only if both threads run to their end.
TEST_F(DescriptorTest, CopiesInOppositeDirectionsDoNotWaitOnEachOther)
{
    SQLHANDLE first = AllocDescriptor();
    SQLHANDLE second = AllocDescriptor();
    SQLINTEGER value = 0;
    // The two records differ in type and length, so the copies really overwrite something and do
    // not just repeat equal values.
    ASSERT_EQ(SQL_SUCCESS, CD::SQLSetDescRec(first, 1, SQL_C_LONG, 0, 4, 0, 0, &value, nullptr, nullptr));
    ASSERT_EQ(SQL_SUCCESS, CD::SQLSetDescRec(second, 1, SQL_C_SHORT, 0, 2, 0, 0, &value, nullptr, nullptr));
    std::atomic<int> failures{0};
    auto copy = [&](SQLHANDLE in_source, SQLHANDLE in_target) {
        // Many rounds make it likely that the two threads meet in the middle of a copy.
        for (int i = 0; i < 2000; ++i)
        {
            if (SQL_SUCCESS != CD::SQLCopyDesc(in_source, in_target))
            {
                ++failures;
            }
        }
    };
    std::thread forward(copy, first, second);
    std::thread backward(copy, second, first);
    forward.join();
    backward.join();
    EXPECT_EQ(0, failures.load());
    // Either copy may have been the last, so only the count, which is 1 in both cases, can be
    // checked and not the type.
    EXPECT_EQ(1, Small(first, 0, SQL_DESC_COUNT));
}

// One thread repeats the locking of a fetch while the other copies. If the copy took the
// descriptor's lock before the statement's, each thread could end up waiting for the other.
TEST_F(DescriptorTest, ACopyOntoAStatementsDescriptorTakesTheLocksInTheOrderAFetchDoes)
{
    // A fetch holds its statement's lock and then the lock of an allocated ARD;
    // a copy from that ARD onto the statement's own APD needs the same two.
    SQLHANDLE shared = AllocDescriptor();
    SQLINTEGER value = 0;
    ASSERT_EQ(SQL_SUCCESS, CD::SQLSetDescRec(shared, 1, SQL_C_LONG, 0, 4, 0, 0, &value, nullptr, nullptr));
    ASSERT_EQ(SQL_SUCCESS, SetStmt(m_stmt, SQL_ATTR_APP_ROW_DESC, reinterpret_cast<SQLULEN>(shared)));
    Quarn::ODBC::Statement& statement = Statement(m_stmt);
    // Read after the explicit descriptor was installed, so this is the lock of the shared
    // descriptor and not one of the implicit ARD.
    Quarn::Support::CriticalSection& explicitLock = *statement.GetRowBindings()->GetSharedLock();
    std::atomic<bool> stop{false};
    auto fetchLike = std::async(std::launch::async, [&]() {
        while (!stop)
        {
            // The statement's lock comes first and the descriptor's second. Both are released at
            // the end of each round, which gives the copies their turn.
            Quarn::Support::CriticalSectionLock statementLock(statement.GetLock());
            Quarn::Support::CriticalSectionLock descriptorLock(explicitLock);
        }
    });
    auto copies = std::async(std::launch::async, [&]() {
        for (int i = 0; i < 2000; ++i)
        {
            CD::SQLCopyDesc(shared, m_apd);
        }
        // Set only after the last copy, so the other thread competes for the locks all the way
        // through and then ends.
        stop = true;
    });
    // A deadlock would never end by itself, so the wait has a limit of 60 seconds, far above what
    // 2000 copies need.
    if (std::future_status::ready != copies.wait_for(std::chrono::seconds(60)))
    {
        ADD_FAILURE() << "the copy and the fetch wait on each other";
        // Returning is no way out: the futures of std::async wait for their threads when they are
        // destroyed, and would hang here too.
        std::abort();
    }
    // The thread uses local variables by reference, so it must have ended before the test goes on
    // to its end.
    fetchLike.wait();
    // The copies' return codes are not looked at; the type that arrived in the APD shows that they
    // worked.
    EXPECT_EQ(SQL_C_LONG, Small(m_apd, 1, SQL_DESC_CONCISE_TYPE));
}

// These statement attributes are another way into descriptor fields, so a value set on one side
// must be read on the other. Row attributes go to the descriptor that is current at that time.
TEST_F(DescriptorTest, StatementAttributesLiveInTheCurrentDescriptors)
{
    ASSERT_EQ(SQL_SUCCESS, SetStmt(m_stmt, SQL_ATTR_ROW_ARRAY_SIZE, 10));
    SQLLEN value = 0;
    EXPECT_EQ(SQL_SUCCESS, Get(m_ard, 0, SQL_DESC_ARRAY_SIZE, value));
    EXPECT_EQ(10, value);
    ASSERT_EQ(SQL_SUCCESS, SetStmt(m_stmt, SQL_ATTR_PARAMSET_SIZE, 3));
    EXPECT_EQ(SQL_SUCCESS, Get(m_apd, 0, SQL_DESC_ARRAY_SIZE, value));
    EXPECT_EQ(3, value);
    SQLULEN fetched = 0;
    ASSERT_EQ(SQL_SUCCESS, SetStmt(m_stmt, SQL_ATTR_ROWS_FETCHED_PTR, reinterpret_cast<SQLULEN>(&fetched)));
    // The pointer for the fetched rows is kept in the IRD, not in the ARD that holds the other row
    // attributes.
    EXPECT_EQ(SQL_SUCCESS, Get(m_ird, 0, SQL_DESC_ROWS_PROCESSED_PTR, value));
    EXPECT_EQ(reinterpret_cast<SQLLEN>(&fetched), value);
    ASSERT_EQ(SQL_SUCCESS, Set(m_ard, 0, SQL_DESC_BIND_TYPE, 48));
    // As a statement attribute the bind type fills all 64 bits, unlike the 32-bit descriptor
    // field, so the ones put in here must all be gone.
    SQLULEN bindType = 0xFFFFFFFFFFFFFFFFull;
    EXPECT_EQ(SQL_SUCCESS, CS::SQLGetStmtAttrW(m_stmt, SQL_ATTR_ROW_BIND_TYPE, &bindType, 0, nullptr));
    EXPECT_EQ(48u, bindType);

    // Values no descriptor can hold are refused and change nothing.
    for (const auto& [attribute, bad] : std::vector<std::pair<SQLINTEGER, SQLULEN>>{
             {SQL_ATTR_ROW_BIND_TYPE, 0x80000000ull}, {SQL_ATTR_ROW_ARRAY_SIZE, 0}, {SQL_ATTR_PARAMSET_SIZE, 0}})
    {
        // 0x80000000 is one more than a signed 32-bit bind type can hold, and an array of 0 rows
        // or parameter sets has no meaning.
        EXPECT_EQ(SQL_ERROR, SetStmt(m_stmt, attribute, bad)) << attribute;
        EXPECT_EQ("HY024", States(SQL_HANDLE_STMT, m_stmt)) << attribute;
    }
    EXPECT_EQ(SQL_SUCCESS, Get(m_ard, 0, SQL_DESC_ARRAY_SIZE, value));
    // The refused 0 left the earlier size of 10 in place.
    EXPECT_EQ(10, value);

    // An explicit ARD carries the row attributes while it is current.
    SQLHANDLE explicitDescriptor = AllocDescriptor();
    ASSERT_EQ(SQL_SUCCESS, SetStmt(m_stmt, SQL_ATTR_APP_ROW_DESC, reinterpret_cast<SQLULEN>(explicitDescriptor)));
    EXPECT_EQ(explicitDescriptor, Handle(m_stmt, SQL_ATTR_APP_ROW_DESC));
    ASSERT_EQ(SQL_SUCCESS, SetStmt(m_stmt, SQL_ATTR_ROW_ARRAY_SIZE, 4));
    EXPECT_EQ(SQL_SUCCESS, Get(explicitDescriptor, 0, SQL_DESC_ARRAY_SIZE, value));
    EXPECT_EQ(4, value);
    // The implicit ARD keeps its 10 while the explicit one holds 4, so switching descriptors also
    // switches the array size.
    EXPECT_EQ(SQL_SUCCESS, Get(m_ard, 0, SQL_DESC_ARRAY_SIZE, value));
    EXPECT_EQ(10, value);
    // Null puts the implicit one back.
    ASSERT_EQ(SQL_SUCCESS, SetStmt(m_stmt, SQL_ATTR_APP_ROW_DESC, 0));
    EXPECT_EQ(m_ard, Handle(m_stmt, SQL_ATTR_APP_ROW_DESC));
}

// Installing a descriptor depends on who owns it and on its role: a statement's own implicit
// descriptor fits only its own role, and an explicit one only statements of the same connection.
TEST_F(DescriptorTest, OnlyTheStatementsOwnOrTheConnectionsExplicitDescriptorsCanBeInstalled)
{
    SQLHANDLE other = AllocStatement();
    struct Case
    {
        SQLINTEGER m_attribute;
        SQLHANDLE m_descriptor;
        const char* m_state;
    };
    // HY017 covers the implicit descriptor of another statement and the statement's own one in the
    // wrong role. The last two rows name the descriptor that is already in place, which is
    // accepted.
    const std::vector<Case> cases = {
        {SQL_ATTR_APP_ROW_DESC, Handle(other, SQL_ATTR_APP_ROW_DESC), "HY017"},
        {SQL_ATTR_APP_PARAM_DESC, m_ard, "HY017"},
        {SQL_ATTR_APP_ROW_DESC, m_ipd, "HY017"},
        {SQL_ATTR_APP_ROW_DESC, m_ard, ""},
        {SQL_ATTR_APP_PARAM_DESC, m_apd, ""},
    };
    for (const Case& c : cases)
    {
        // The expected return code follows from the state: a row without one must succeed.
        EXPECT_EQ(('\0' == *c.m_state) ? SQL_SUCCESS : SQL_ERROR,
                  SetStmt(m_stmt, c.m_attribute, reinterpret_cast<SQLULEN>(c.m_descriptor)));
        EXPECT_EQ(c.m_state, States(SQL_HANDLE_STMT, m_stmt));
    }

    // A descriptor of another connection is not this statement's to use.
    SQLHANDLE dbc = AllocConnection(m_env);
    ASSERT_EQ(SQL_SUCCESS,
              DriverConnect("DRIVER={Test};Host=h;UID=u;PWD=secret", SQL_DRIVER_NOPROMPT, nullptr, 512, nullptr, dbc));
    SQLHANDLE foreign = SQL_NULL_HANDLE;
    ASSERT_EQ(SQL_SUCCESS, CI::SQLAllocHandle(SQL_HANDLE_DESC, dbc, &foreign));
    EXPECT_EQ(SQL_ERROR, SetStmt(m_stmt, SQL_ATTR_APP_ROW_DESC, reinterpret_cast<SQLULEN>(foreign)));
    // An explicit descriptor of another connection is a bad value, HY024, and not a misused
    // implicit one, HY017.
    EXPECT_EQ("HY024", States(SQL_HANDLE_STMT, m_stmt));
    EXPECT_EQ(m_ard, Handle(m_stmt, SQL_ATTR_APP_ROW_DESC));
    // An implicit descriptor cannot be freed by the application.
    EXPECT_EQ(SQL_ERROR, CI::SQLFreeHandle(SQL_HANDLE_DESC, m_ard));
    // The foreign descriptor is still allocated at this point, and disconnecting succeeds all the
    // same.
    EXPECT_EQ(SQL_SUCCESS, CI::SQLDisconnect(dbc));
}

// An explicit descriptor has to know which statements use it, so that freeing it can put each of
// them back on its implicit one. Without that, a statement would go on using a descriptor that no
// longer exists.
TEST_F(DescriptorTest, FreeingAnExplicitDescriptorGivesItsStatementsTheirImplicitOnesBack)
{
    SQLHANDLE other = AllocStatement();
    SQLHANDLE otherArd = Handle(other, SQL_ATTR_APP_ROW_DESC);
    SQLHANDLE shared = AllocDescriptor();
    // One descriptor now fills three roles: rows and parameters of the first statement and rows of
    // the second.
    ASSERT_EQ(SQL_SUCCESS, SetStmt(m_stmt, SQL_ATTR_APP_ROW_DESC, reinterpret_cast<SQLULEN>(shared)));
    ASSERT_EQ(SQL_SUCCESS, SetStmt(m_stmt, SQL_ATTR_APP_PARAM_DESC, reinterpret_cast<SQLULEN>(shared)));
    ASSERT_EQ(SQL_SUCCESS, SetStmt(other, SQL_ATTR_APP_ROW_DESC, reinterpret_cast<SQLULEN>(shared)));
    // Taking it off one role keeps the statement registered for the other.
    ASSERT_EQ(SQL_SUCCESS, SetStmt(m_stmt, SQL_ATTR_APP_ROW_DESC, 0));
    ASSERT_EQ(SQL_SUCCESS, SetStmt(m_stmt, SQL_ATTR_APP_ROW_DESC, reinterpret_cast<SQLULEN>(shared)));

    // A single free has to undo all three uses, including the parameter role that stayed while the
    // row role was taken off and put back.
    ASSERT_EQ(SQL_SUCCESS, CI::SQLFreeHandle(SQL_HANDLE_DESC, shared));
    EXPECT_EQ(m_ard, Handle(m_stmt, SQL_ATTR_APP_ROW_DESC));
    EXPECT_EQ(m_apd, Handle(m_stmt, SQL_ATTR_APP_PARAM_DESC));
    EXPECT_EQ(otherArd, Handle(other, SQL_ATTR_APP_ROW_DESC));
    // The bindings a fetch uses have to follow as well, not only the handle the attribute reports.
    EXPECT_EQ(Statement(m_stmt).GetARD(), Statement(m_stmt).GetRowBindings());

    // A statement freed before its explicit descriptor leaves nothing behind in it.
    SQLHANDLE later = AllocDescriptor();
    ASSERT_EQ(SQL_SUCCESS, SetStmt(other, SQL_ATTR_APP_PARAM_DESC, reinterpret_cast<SQLULEN>(later)));
    // The statement goes while it is still registered with the descriptor. It has to be taken off
    // the list, or the free below would reach for a statement that is gone.
    ASSERT_EQ(SQL_SUCCESS, CI::SQLFreeHandle(SQL_HANDLE_STMT, other));
    EXPECT_EQ(SQL_SUCCESS, CI::SQLFreeHandle(SQL_HANDLE_DESC, later));
}

// Numeric fields pass through the ANSI functions unchanged, while names are converted and their
// lengths are given in the application's characters.
TEST_F(DescriptorTest, TheAnsiFormsConvertOnlyCharacterFields)
{
    SQLSMALLINT count = -1;
    SQLINTEGER length = -1;
    EXPECT_EQ(SQL_SUCCESS, CD::SQLGetDescField(m_ard, 0, SQL_DESC_COUNT, &count, 0, &length));
    EXPECT_EQ(0, count);
    EXPECT_EQ(2, length);

    ASSERT_EQ(SQL_SUCCESS, ExecDirect("ROWS:1"));
    char name[4] = {};
    // Four bytes hold three letters and the terminator, so "nam" arrives with a warning; the
    // length is the 4 of the whole name.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, CD::SQLGetDescField(m_ird, 2, SQL_DESC_NAME, name, sizeof(name), &length));
    EXPECT_EQ(std::string("nam"), name);
    EXPECT_EQ(4, length);
    EXPECT_EQ("01004", DescStates(m_ird));
    char whole[16] = {};
    EXPECT_EQ(SQL_SUCCESS, CD::SQLGetDescField(m_ird, 2, SQL_DESC_NAME, whole, sizeof(whole), &length));
    EXPECT_EQ(std::string("name"), whole);

    char text[] = "qty";
    // The ANSI text is converted on the way in, so the wide read below finds the same name.
    ASSERT_EQ(SQL_SUCCESS, CD::SQLSetDescField(m_ipd, 1, SQL_DESC_NAME, text, SQL_NTS));
    EXPECT_EQ("qty", Text(m_ipd, 1, SQL_DESC_NAME));
    // A null text goes on as it is.
    ASSERT_EQ(SQL_SUCCESS, CD::SQLSetDescField(m_ipd, 1, SQL_DESC_NAME, nullptr, SQL_NTS));
    EXPECT_EQ("", Text(m_ipd, 1, SQL_DESC_NAME));

    SQLCHAR recordName[2] = {};
    SQLSMALLINT recordLength = 0;
    SQLSMALLINT type = 0;
    // The name of column 1 has two characters and the buffer room for one and the terminator, so
    // the record function cuts and warns as the field function does.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, CD::SQLGetDescRec(m_ird, 1, recordName, sizeof(recordName), &recordLength,
                                                       &type, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(std::string("i"), reinterpret_cast<char*>(recordName));
    EXPECT_EQ(SQL_INTEGER, type);
    EXPECT_EQ(2, recordLength);
}

// Without a descriptor there is nowhere to post a diagnostic, so the return code is all the caller
// gets.
TEST_F(DescriptorTest, AHandleThatNamesNoDescriptor)
{
    // Seeded with 7 to show that the outputs are cleared even when the handle is refused, so a
    // caller that overlooks the return code reads zeros and not leftovers.
    SQLSMALLINT type = 7;
    SQLSMALLINT nullable = 7;
    SQLLEN length = 7;
    EXPECT_EQ(SQL_INVALID_HANDLE, CD::SQLGetDescRecW(SQL_NULL_HANDLE, 1, nullptr, 0, nullptr, &type, nullptr, &length,
                                                     nullptr, nullptr, &nullable));
    EXPECT_EQ(0, type);
    EXPECT_EQ(0, length);
    EXPECT_EQ(0, nullable);
    // Either handle is enough to refuse the copy.
    EXPECT_EQ(SQL_INVALID_HANDLE, CD::SQLCopyDesc(SQL_NULL_HANDLE, m_ard));
    EXPECT_EQ(SQL_INVALID_HANDLE, CD::SQLCopyDesc(m_ard, SQL_NULL_HANDLE));
}

// The answers come from the IPD, so they change as soon as the application writes a parameter
// there, without preparing again.
TEST_F(DescriptorTest, DescribeParamReadsTheImplementationParameterDescriptor)
{
    SQLSMALLINT type = -1;
    SQLULEN size = 99;
    SQLSMALLINT digits = -1;
    SQLSMALLINT nullable = -1;
    EXPECT_EQ(SQL_ERROR, CD::SQLDescribeParam(m_stmt, 1, &type, &size, &digits, &nullable));
    // Before a statement is prepared nobody knows its parameters, so the call comes too early:
    // HY010.
    EXPECT_EQ("HY010", States(SQL_HANDLE_STMT, m_stmt));

    // Has to be set before the prepare, which is when the statement learns how many parameters it
    // has.
    StoreConfig().m_parameters = 2;
    Wide text("COUNT:1");
    ASSERT_EQ(SQL_SUCCESS, CS::SQLPrepareW(m_stmt, text.Get(), SQL_NTS));
    // A parameter nobody described has no known type.
    ASSERT_EQ(SQL_SUCCESS, CD::SQLDescribeParam(m_stmt, 2, &type, &size, &digits, &nullable));
    EXPECT_EQ(SQL_UNKNOWN_TYPE, type);
    EXPECT_EQ(SQL_NULLABLE_UNKNOWN, nullable);

    ASSERT_EQ(SQL_SUCCESS, CD::SQLSetDescRec(m_ipd, 1, SQL_DECIMAL, 0, 0, 12, 3, nullptr, nullptr, nullptr));
    ASSERT_EQ(SQL_SUCCESS, CD::SQLDescribeParam(m_stmt, 1, &type, &size, &digits, &nullable));
    EXPECT_EQ(SQL_DECIMAL, type);
    // For a DECIMAL(12,3) the size is the precision and the digits are the scale.
    EXPECT_EQ(12u, size);
    EXPECT_EQ(3, digits);
    EXPECT_EQ(SQL_NULLABLE, nullable);
    // The record is written with the verbose type and a subcode, but described by the concise type
    // the two make up.
    ASSERT_EQ(SQL_SUCCESS, CD::SQLSetDescRec(m_ipd, 1, SQL_DATETIME, SQL_CODE_TIMESTAMP, 0, 3, 3, nullptr, nullptr,
                                             nullptr));
    ASSERT_EQ(SQL_SUCCESS, CD::SQLDescribeParam(m_stmt, 1, &type, &size, &digits, &nullable));
    EXPECT_EQ(SQL_TYPE_TIMESTAMP, type);
    EXPECT_EQ(3, digits);

    // Parameters are numbered from 1, so with two of them 0 and 3 are the nearest numbers outside.
    for (SQLUSMALLINT parameter : {0, 3})
    {
        EXPECT_EQ(SQL_ERROR, CD::SQLDescribeParam(m_stmt, parameter, &type, &size, &digits, &nullable));
        EXPECT_EQ("07009", States(SQL_HANDLE_STMT, m_stmt)) << parameter;
    }
}

// Before anything is sent, each demanded parameter needs a buffer in the APD and a consistent type
// in the IPD. The test spoils one of these at a time and repairs it before the next step.
TEST_F(DescriptorTest, AnExecutionNeedsEveryParameterDescribedInBothDescriptors)
{
    StoreConfig().m_parameters = 2;
    Wide text("COUNT:1");
    ASSERT_EQ(SQL_SUCCESS, CS::SQLPrepareW(m_stmt, text.Get(), SQL_NTS));
    // Starts at 77 so that the 0 expected below must have been written by the failed execution.
    SQLULEN processed = 77;
    ASSERT_EQ(SQL_SUCCESS, SetStmt(m_stmt, SQL_ATTR_PARAMS_PROCESSED_PTR, reinterpret_cast<SQLULEN>(&processed)));
    SQLINTEGER values[2] = {};
    SQLLEN lengths[2] = {};
    Quarn::ODBC::AppDescriptor& apd = *Statement(m_stmt).GetAPD();
    apd.BindRecord(1, SQL_C_LONG, 4, &values[0], &lengths[0], &lengths[0]);
    ASSERT_EQ(SQL_SUCCESS, CD::SQLSetDescRec(m_ipd, 1, SQL_INTEGER, 0, 0, 0, 0, nullptr, nullptr, nullptr));
    ASSERT_EQ(SQL_SUCCESS, CD::SQLSetDescRec(m_ipd, 2, SQL_INTEGER, 0, 0, 0, 0, nullptr, nullptr, nullptr));
    // The second parameter has no application buffer.
    EXPECT_EQ(SQL_ERROR, CS::SQLExecute(m_stmt));
    EXPECT_EQ("07002", States(SQL_HANDLE_STMT, m_stmt));
    // The count of processed sets is reset even though the execution failed, so the application
    // does not read the number of an earlier run.
    EXPECT_EQ(0u, processed);

    // The implementation record of the second one has lost its type.
    apd.BindRecord(2, SQL_C_LONG, 4, &values[1], &lengths[1], &lengths[1]);
    ASSERT_EQ(SQL_SUCCESS, Set(m_ipd, 2, SQL_DESC_DATETIME_INTERVAL_CODE, 0));
    // A datetime without a subcode cannot be written directly, so the record first becomes a valid
    // date and then loses its subcode, which leaves SQL_DATETIME with 0.
    ASSERT_EQ(SQL_SUCCESS, Set(m_ipd, 2, SQL_DESC_DATETIME_INTERVAL_CODE, SQL_CODE_DATE));
    ASSERT_EQ(SQL_SUCCESS, Set(m_ipd, 2, SQL_DESC_TYPE, SQL_DATETIME));
    ASSERT_EQ(SQL_SUCCESS, Set(m_ipd, 2, SQL_DESC_DATETIME_INTERVAL_CODE, 0));
    EXPECT_EQ(SQL_ERROR, CS::SQLExecute(m_stmt));
    EXPECT_EQ("HY021", States(SQL_HANDLE_STMT, m_stmt));

    // One parameter described where two are demanded.
    ASSERT_EQ(SQL_SUCCESS, Set(m_ipd, 0, SQL_DESC_COUNT, 1));
    // Lowering the count also removes the inconsistent record 2, so the complaint is about a
    // missing parameter, 07002, and no longer HY021.
    EXPECT_EQ(SQL_ERROR, CS::SQLExecute(m_stmt));
    EXPECT_EQ("07002", States(SQL_HANDLE_STMT, m_stmt));
}

// A parameter's C type and SQL type have to convert in the direction the data moves, which is
// checked at execution, when both descriptors are known. The second half looks at the encoding
// that execution gives a parameter of default C type.
TEST_F(DescriptorTest, AnExecutionRefusesParameterTypesThatDoNotConvertInTheParametersDirection)
{
    struct Case
    {
        SQLSMALLINT direction;
        SQLSMALLINT cType;
        SQLSMALLINT sqlType;
        bool refused;
    };
    // A date and an integer do not convert in any direction. SQL_C_DEFAULT stands for the C type
    // that goes with the SQL type, so it is accepted with a date and with a wide text.
    const Case cases[] = {
        {SQL_PARAM_INPUT, SQL_C_TYPE_DATE, SQL_INTEGER, true},
        {SQL_PARAM_INPUT_OUTPUT, SQL_C_TYPE_DATE, SQL_INTEGER, true},
        {SQL_PARAM_OUTPUT, SQL_C_TYPE_DATE, SQL_INTEGER, true},
        {SQL_PARAM_OUTPUT, SQL_C_CHAR, SQL_INTEGER, false},
        {SQL_PARAM_OUTPUT, SQL_C_SLONG, SQL_INTEGER, false},
        {SQL_PARAM_INPUT, SQL_C_DEFAULT, SQL_TYPE_DATE, false},
        {SQL_PARAM_OUTPUT, SQL_C_DEFAULT, SQL_WVARCHAR, false},
    };
    StoreConfig().m_parameters = 2;
    Wide text("COUNT:1");
    ASSERT_EQ(SQL_SUCCESS, CS::SQLPrepareW(m_stmt, text.Get(), SQL_NTS));
    SQLCHAR buffers[2][32] = {};
    SQLLEN lengths[2] = {};
    Quarn::ODBC::AppDescriptor& apd = *Statement(m_stmt).GetAPD();
    // The first parameter converts; the second is the case.
    apd.BindRecord(1, SQL_C_DEFAULT, 4, buffers[0], &lengths[0], &lengths[0]);
    ASSERT_EQ(SQL_SUCCESS, CD::SQLSetDescRec(m_ipd, 1, SQL_INTEGER, 0, 0, 0, 0, nullptr, nullptr, nullptr));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction << ", C " << c.cType << ", SQL " << c.sqlType);
        apd.BindRecord(2, c.cType, 32, buffers[1], &lengths[1], &lengths[1]);
        ASSERT_EQ(SQL_SUCCESS, CD::SQLSetDescRec(m_ipd, 2, c.sqlType, 0, 10, 0, 0, nullptr, nullptr, nullptr));
        // Record 2 is used again in every round, so the direction is set each time; otherwise it
        // could be the one of the round before.
        ASSERT_EQ(SQL_SUCCESS, Set(m_ipd, 2, SQL_DESC_PARAMETER_TYPE, c.direction));
        const SQLRETURN rc = CS::SQLExecute(m_stmt);
        if (c.refused)
        {
            EXPECT_EQ(SQL_ERROR, rc);
            EXPECT_EQ("07006", States(SQL_HANDLE_STMT, m_stmt));
            SQLINTEGER column = 0;
            ASSERT_EQ(SQL_SUCCESS,
                      CI::SQLGetDiagFieldW(SQL_HANDLE_STMT, m_stmt, 1, SQL_DIAG_COLUMN_NUMBER, &column, 0, nullptr));
            // The diagnostic names the parameter by its number, 2, and not the first one, which
            // converts.
            EXPECT_EQ(2, column);
        }
        else
        {
            // Only the refusal of the types is ruled out here; whether the execution succeeds is
            // not part of this check.
            EXPECT_NE("07006", States(SQL_HANDLE_STMT, m_stmt));
        }
    }

    // A default-typed character parameter is in the encoding its default C type implies.
    using Quarn::Support::EncodingType;
    Quarn::DSI::IConnection* connection = Statement(m_stmt).GetDSIStatement()->GetParentConnection();
    const auto appEncoding =
        static_cast<EncodingType>(connection->GetProperty(Quarn::DSI::DSI_CONN_APP_CHAR_ENCODING)->GetInt16Value());
    // A wide text defaults to the wide C type and so to the driver manager's encoding, and a plain
    // text to the character encoding the connection uses for the application.
    const struct
    {
        SQLSMALLINT sqlType;
        EncodingType expected;
    } encodings[] = {
        {SQL_WVARCHAR, Quarn::Support::quarn_wstring::GetDriverManagerEncoding()},
        {SQL_VARCHAR, appEncoding},
    };
    for (const auto& e : encodings)
    {
        apd.BindRecord(2, SQL_C_DEFAULT, 32, buffers[1], &lengths[1], &lengths[1]);
        ASSERT_EQ(SQL_SUCCESS, CD::SQLSetDescRec(m_ipd, 2, e.sqlType, 0, 10, 0, 0, nullptr, nullptr, nullptr));
        ASSERT_EQ(SQL_SUCCESS, Set(m_ipd, 2, SQL_DESC_PARAMETER_TYPE, SQL_PARAM_INPUT));
        // Puts ENC_US_ASCII in place of whatever the binding chose, so where another encoding is
        // expected, a match shows that the execution set it.
        apd.FindRecord(2)->GetMetadata().SetEncoding(Quarn::Support::ENC_US_ASCII);
        // The return code does not matter: the encoding is settled while the parameters are being
        // checked.
        CS::SQLExecute(m_stmt);
        EXPECT_EQ(e.expected, apd.FindRecord(2)->GetMetadata().GetEncoding()) << e.sqlType;
    }
}
