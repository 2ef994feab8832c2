// The parameter-set iterators over a statement's APD and IPD: the input side
// converting each processed row's values (ignored rows passed over, column-
// and row-wise buffers, defaults, NULLs, values supplied at execution time,
// pre-converted values kept aligned after a failure), and the output side
// delivering each set's values into its row with lengths, truncation and
// the refusals that mark a set as failed.  The data store's part is played
// by the test: it calls Next and reads or writes the sources as an executor
// would.
#include <cstring>
#include <functional>
#include <string>

#include "Connection/ConnectionFixture.h"
#include "DSI/Core/IConnection.h"
#include "ODBC/CInterface/CInterface.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/QueryManager/ExecutionContext.h"
#include "ODBC/QueryManager/InputParamSetIter.h"
#include "ODBC/QueryManager/OutputParamSetIter.h"
#include "ODBC/QueryManager/ParameterSetStatusSet.h"
#include "ODBC/QueryManager/PreConvertedPushedParameterData.h"
#include "ODBC/Statement/Statement.h"
#include "QueryManager/ParamConversionFixture.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"

using namespace QuarnOdbcTest;
using namespace Quarn::ODBC;
using Quarn::Support::ErrorException;

namespace ParamSetIterTestDetail
{
    /// What a 64-bit length or indicator holds before the driver writes it;
    /// a 32-bit write leaves half of it behind.
    constexpr SQLLEN PATTERN = static_cast<SQLLEN>(0x5A5A5A5A5A5A5A5AULL);

    // Holds a connected statement whose descriptors the tests fill directly, without the bind
    // calls of the API. A test describes and binds parameters, makes ParameterSets, builds an
    // iterator over them and then steps it with Next. The sets, statuses and bound buffers are
    // locals of the test and must outlive the iterator.
    class ParamSetIterTest : public ConnectionFixture
    {
    protected:
        void SetUp() override
        {
            // The base comes first, since the connection used below is its member. A failed ASSERT
            // in SetUp keeps the test body from running, so no test meets a null m_statement.
            ConnectionFixture::SetUp();
            ASSERT_EQ(SQL_SUCCESS,
                      DriverConnect("DRIVER={Test};Host=h;UID=u;PWD=secret", SQL_DRIVER_NOPROMPT, nullptr, 512));
            ASSERT_EQ(SQL_SUCCESS, CI::SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &m_stmt));
            // The pointer is borrowed from the driver and holds only as long as the handle is
            // allocated.
            m_statement = Driver::GetInstanceUnlocked()->GetStatement(m_stmt);
            m_connection = Object(m_dbc).GetDSIConnection();
        }

        AppDescriptor& Apd() { return *m_statement->GetAPD(); }
        ImplParamDescriptor& Ipd() { return *m_statement->GetIPD(); }
        DiagManager& Diag() { return m_statement->GetDiagManager(); }

        // Fills the parameter's IPD record, creating it when needed. The direction decides where
        // the parameter gets a source: input ones in the input set, output ones in the output set,
        // SQL_PARAM_INPUT_OUTPUT in both. A size of 0 leaves the length untouched, as the INTEGER
        // parameters do.
        void Describe(quarn_uint16 in_parameter, SQLSMALLINT in_sqlType, SQLSMALLINT in_direction,
                      quarn_uint32 in_size = 0)
        {
            ImplParamDescriptorRecord& record = Ipd().GetOrCreateRecord(in_parameter);
            record.SetField(SQL_DESC_CONCISE_TYPE, &in_sqlType, 0);
            record.SetField(SQL_DESC_PARAMETER_TYPE, &in_direction, 0);
            if (0 != in_size)
            {
                record.GetMetadata().SetLengthOrIntervalPrecision(in_size);
            }
        }

        // The length and the indicator are separate pointers, as in the descriptor. Passing the
        // same pointer twice gives the shared buffer that SQLBindParameter sets up, and null means
        // that the buffer is absent.
        void Bind(quarn_uint16 in_parameter, SQLSMALLINT in_cType, SQLLEN in_bufferLength, void* in_data,
                  SQLLEN* in_octetLength, SQLLEN* in_indicator)
        {
            Apd().BindRecord(in_parameter, in_cType, in_bufferLength, in_data, in_octetLength, in_indicator);
        }

        /// Row-wise binding of in_size bytes a row, from in_offset on.
        void RowWise(SQLINTEGER in_size, SQLLEN* in_offset)
        {
            // The bind type is the distance in bytes from one row to the next. SQL_BIND_BY_COLUMN
            // with a null offset returns the descriptor to column-wise arrays.
            Apd().GetHeader().SetField(SQL_DESC_BIND_TYPE, &in_size);
            Apd().GetHeader().SetField(SQL_DESC_BIND_OFFSET_PTR, in_offset);
            // Captured here, so the variable behind in_offset must already hold its value when
            // RowWise is called.
            Apd().CaptureBindOffset();
        }

        // Builds the iterator with the test converters of m_factory. Without a store, a parameter
        // supplied at execution time shows up as a pushed value; with one, its collected value is
        // read from there.
        Quarn::Support::AutoPtr<InputParamSetIter> Inputs(quarn_uint16 in_count, ParameterSets& in_sets,
                                                  PreConvertedPushedParameterData* in_store = nullptr)
        {
            return Quarn::Support::MakeAutoPtr<InputParamSetIter>(m_connection, Apd(), Ipd(), in_count, in_sets,
                                                       ParamValueConverter(&Diag(), &m_factory), in_store);
        }

        // m_factory is not passed on here, so the test converters play no part in delivering
        // outputs.
        Quarn::Support::AutoPtr<OutputParamSetIter> Outputs(quarn_uint16 in_count, ParameterSets& in_sets,
                                                    ParameterSetStatusSet& in_statuses)
        {
            return Quarn::Support::MakeAutoPtr<OutputParamSetIter>(m_connection, &Diag(), &Apd(), Ipd(), in_count, in_sets,
                                                        in_statuses);
        }

        // The index counts sources from zero, not parameters: an input set skips parameters that
        // are output only, and an output set skips those that are input only. An index past the
        // end throws.
        static ExecuteParamSource& Source(ParameterSet& in_set, size_t in_index)
        {
            return *in_set.GetSources().at(in_index);
        }

        // Reads four bytes whatever the NULL flag says, so a test asks IsNull first where a NULL
        // is possible.
        static quarn_int32 IntOf(Quarn::Support::SqlData& in_value)
        {
            quarn_int32 value = 0;
            std::memcpy(&value, in_value.GetBuffer(), sizeof(value));
            return value;
        }

        /// What the data store writes into an output source.
        static void WriteInt(ExecuteParamSource& in_source, quarn_int32 in_value, bool in_null = false)
        {
            // The same source serves set after set, so the NULL flag is written each time;
            // otherwise a NULL of one set would carry over to the next.
            Quarn::Support::SqlData* value = in_source.GetSqlDataForOutput();
            value->SetNull(in_null);
            std::memcpy(value->GetBuffer(), &in_value, sizeof(in_value));
        }

        static void WriteText(ExecuteParamSource& in_source, const std::string& in_text)
        {
            Quarn::Support::SqlData* value = in_source.GetSqlDataForOutput();
            value->SetNull(false);
            // Only the length marks the end, as no null character is written. The text must fit
            // the column size given to Describe.
            value->SetLength(static_cast<quarn_uint32>(in_text.size()));
            std::memcpy(value->GetBuffer(), in_text.data(), in_text.size());
        }

        /// The key of the ErrorException the call throws, empty when it throws none.
        static std::string Refusal(const std::function<void()>& in_call)
        {
            // Only ErrorException is turned into a key. Another exception, such as one from
            // std::stoi, passes through and fails the test.
            try
            {
                in_call();
            }
            catch (const ErrorException& e)
            {
                return e.GetMessageKeyOrText().GetAsAnsiString(Quarn::Support::ENC_UTF8);
            }
            return "";
        }

        /// The statement's diagnostics as "state@row,column" items.
        std::string Posted()
        {
            std::string text;
            for (SQLSMALLINT i = 1;; ++i)
            {
                // Five characters of state and the terminating null.
                SQLWCHAR state[6] = {};
                SQLLEN row = 0;
                SQLINTEGER column = 0;
                // Records are numbered from 1, and SQL_NO_DATA ends the list.
                if (SQL_NO_DATA == Diag().SQLGetDiagRecW(i, state, nullptr, nullptr, 0, nullptr))
                {
                    return text;
                }
                // The row number is an SQLLEN field and the column number an SQLINTEGER field, so
                // each variable must have just that type.
                Diag().SQLGetDiagFieldW(i, SQL_DIAG_ROW_NUMBER, &row, 0, nullptr);
                Diag().SQLGetDiagFieldW(i, SQL_DIAG_COLUMN_NUMBER, &column, 0, nullptr);
                text += (text.empty() ? "" : " ") + N16(state, 5) + "@" + std::to_string(row) + "," +
                        std::to_string(column);
            }
        }

        SQLHANDLE m_stmt = SQL_NULL_HANDLE;
        Statement* m_statement = nullptr;
        Quarn::DSI::IConnection* m_connection = nullptr;
        ParamConversionTest::Factory m_factory;
    };
}

using namespace ParamSetIterTestDetail;

TEST_F(ParamSetIterTest, InputsOfTheProcessedRowsColumnAndRowWise)
{
    // Row 2 of 3 is ignored: the data store sees sets 1 and 2, which are
    // rows 1 and 3.  Parameter 2 is text into INTEGER; "9.5" warns.
    const SQLUSMALLINT operations[3] = {SQL_PARAM_PROCEED, SQL_PARAM_IGNORE, SQL_PARAM_PROCEED};
    // Both layouts hold the same values and must meet the same expectations, so only the address
    // arithmetic differs between the passes.
    for (const bool rowWise : {false, true})
    {
        SCOPED_TRACE(rowWise ? "row-wise" : "column-wise");
        Describe(1, SQL_INTEGER, SQL_PARAM_INPUT);
        Describe(2, SQL_INTEGER, SQL_PARAM_INPUT_OUTPUT);
        Describe(3, SQL_INTEGER, SQL_PARAM_OUTPUT);

        SQLINTEGER numbers[3] = {10, 20, 30};
        char texts[3][8] = {"7", "8", "9.5"};
        SQLLEN lengths[3] = {SQL_NTS, SQL_NTS, SQL_NTS};
        // On a 64-bit build the number is at byte 0, the length at 8 and the text at 16, with rows
        // 24 bytes apart. The padding is part of the stride, so sizeof(Row) is what has to be
        // bound.
        struct Row
        {
            SQLINTEGER m_number;
            SQLLEN m_length;
            char m_text[8];
        };
        Row rows[3] = {{10, SQL_NTS, "7"}, {20, SQL_NTS, "8"}, {30, SQL_NTS, "9.5"}};
        // The buffers are bound at another array; the bind offset moves them onto rows.
        Row elsewhere[1] = {};
        // The distance in bytes from the bound array to the real one. The number of row 3 is then
        // found at the bound address plus the offset plus two row sizes, which is
        // rows[2].m_number, 30.
        SQLLEN offset = reinterpret_cast<char*>(rows) - reinterpret_cast<char*>(elsewhere);
        SQLINTEGER unused = 0;
        if (rowWise)
        {
            RowWise(static_cast<SQLINTEGER>(sizeof(Row)), &offset);
            Bind(1, SQL_C_SLONG, 0, &elsewhere[0].m_number, nullptr, nullptr);
            Bind(2, SQL_C_CHAR, 8, elsewhere[0].m_text, &elsewhere[0].m_length, &elsewhere[0].m_length);
        }
        else
        {
            Bind(1, SQL_C_SLONG, 0, numbers, nullptr, nullptr);
            Bind(2, SQL_C_CHAR, 8, texts, lengths, lengths);
        }
        Bind(3, SQL_C_SLONG, 0, &unused, nullptr, nullptr);

        ParameterSets sets(3, operations, true);
        Quarn::Support::AutoPtr<InputParamSetIter> inputs = Inputs(3, sets);
        EXPECT_EQ(2u, inputs->GetParameterSetCount());
        // The output parameter has no input source.
        ASSERT_EQ(2u, inputs->GetInputParameterSet().GetSources().size());
        // The references are taken once, before the first Next, and used for every set: the
        // sources stay in place while their values change.
        ExecuteParamSource& number = Source(inputs->GetInputParameterSet(), 0);
        ExecuteParamSource& text = Source(inputs->GetInputParameterSet(), 1);
        EXPECT_EQ(2, text.GetParameterNumber());

        // A new iterator stands before the first set, so even set 1 needs a Next, and that call
        // does the conversion.
        ASSERT_TRUE(inputs->Next());
        EXPECT_EQ(1u, inputs->GetCurrentParameterSetNumber());
        EXPECT_EQ(10, IntOf(*number.GetInputSqlData()));
        EXPECT_EQ(7, IntOf(*text.GetInputSqlData()));
        ASSERT_TRUE(inputs->Next());
        EXPECT_EQ(2u, inputs->GetCurrentParameterSetNumber());
        // Set 2 is row 3, so 30 is expected. A 20 here would mean that the ignored row was
        // counted.
        EXPECT_EQ(30, IntOf(*number.GetInputSqlData()));
        EXPECT_EQ(9, IntOf(*text.GetInputSqlData()));
        EXPECT_FALSE(inputs->Next());
        // The warning names the data store set and the parameter.
        EXPECT_EQ("01S07@2,2", Posted());

        // The second pass expects exactly one warning, so the one from this pass must go.
        Diag().Clear();
        Ipd().Reset();
        // The header would otherwise keep the address of offset, a local that ends with this pass.
        RowWise(SQL_BIND_BY_COLUMN, nullptr);
    }
}

// Rows packed without padding, as pyodbc's fast executemany lays them out:
// each length and indicator sits off the alignment of SQLLEN and is read
// from there (the undefined-behaviour sanitizer reports a misaligned read
// otherwise).
TEST_F(ParamSetIterTest, LengthsOfPackedRowsAreReadWhereverTheyLie)
{
#pragma pack(push, 1)
    // On a 64-bit build the length is at byte 3, the number at 11 and the indicator at 15, with 23
    // bytes to a row. The second row's length and indicator are at 26 and 38, so none of them is a
    // multiple of eight.
    struct Row
    {
        char m_text[3];
        SQLLEN m_length;
        SQLINTEGER m_number;
        SQLLEN m_indicator;
    };
#pragma pack(pop)
    // The two texts reach their end in different ways, the first by its null character and the
    // second by a length of 1. The 4 is an ordinary indicator, while SQL_NULL_DATA makes the
    // second number NULL although its buffer holds 6.
    Row rows[2] = {{"12", SQL_NTS, 5, 4}, {"3", 1, 6, SQL_NULL_DATA}};
    // The buffers are bound at rows itself, so nothing has to be shifted.
    SQLLEN offset = 0;
    Describe(1, SQL_INTEGER, SQL_PARAM_INPUT);
    Describe(2, SQL_INTEGER, SQL_PARAM_INPUT);
    RowWise(static_cast<SQLINTEGER>(sizeof(Row)), &offset);
    Bind(1, SQL_C_CHAR, 3, rows[0].m_text, &rows[0].m_length, &rows[0].m_length);
    Bind(2, SQL_C_SLONG, 0, &rows[0].m_number, &rows[0].m_indicator, &rows[0].m_indicator);

    ParameterSets sets(2, nullptr, true);
    Quarn::Support::AutoPtr<InputParamSetIter> inputs = Inputs(2, sets);
    ExecuteParamSource& text = Source(inputs->GetInputParameterSet(), 0);
    ExecuteParamSource& number = Source(inputs->GetInputParameterSet(), 1);
    ASSERT_TRUE(inputs->Next());
    EXPECT_EQ(12, IntOf(*text.GetInputSqlData()));
    EXPECT_EQ(5, IntOf(*number.GetInputSqlData()));
    ASSERT_TRUE(inputs->Next());
    EXPECT_EQ(3, IntOf(*text.GetInputSqlData()));
    EXPECT_TRUE(number.IsNull());
    EXPECT_FALSE(inputs->Next());
    // Takes the address of the local offset out of the descriptor before the test returns.
    RowWise(SQL_BIND_BY_COLUMN, nullptr);
}

// Output parameters in packed rows: the lengths and indicators that the
// outputs write, and the indicator read to skip a NULL buffer, sit off the
// alignment of SQLLEN (the undefined-behaviour sanitizer reports a
// misaligned access otherwise).
TEST_F(ParamSetIterTest, OutputLengthsOfPackedRowsAreWrittenWhereverTheyLie)
{
#pragma pack(push, 1)
    // On a 64-bit build the lengths of the two rows are at bytes 5 and 31 and the indicators at 18
    // and 44, with 26 bytes to a row.
    struct Row
    {
        char m_text[5];
        SQLLEN m_length;
        char m_gap;
        SQLINTEGER m_number;
        SQLLEN m_indicator;
    };
#pragma pack(pop)
    // PATTERN fills all eight bytes, so a write of only four would leave a value that fails the
    // comparisons below.
    Row rows[2] = {{"....", PATTERN, 0, -1, PATTERN}, {"....", PATTERN, 0, -1, PATTERN}};
    SQLLEN offset = 0;
    Describe(1, SQL_VARCHAR, SQL_PARAM_OUTPUT, 20);
    Describe(2, SQL_INTEGER, SQL_PARAM_OUTPUT);
    RowWise(static_cast<SQLINTEGER>(sizeof(Row)), &offset);
    Bind(1, SQL_C_CHAR, 5, rows[0].m_text, &rows[0].m_length, &rows[0].m_length);
    Bind(2, SQL_C_SLONG, 0, &rows[0].m_number, &rows[0].m_indicator, &rows[0].m_indicator);

    SQLUSMALLINT statusArray[2] = {99, 99};
    ParameterSets sets(2, nullptr, true);
    ParameterSetStatusSet statuses(statusArray, sets);
    Quarn::Support::AutoPtr<OutputParamSetIter> outputs = Outputs(2, sets, statuses);
    OutputParameterSet& set = outputs->GetOutputParameterSet();
    // The first Next has nothing to deliver. Each later one first delivers the outputs of the set
    // being left, so set 1 reaches its row at the second call.
    ASSERT_TRUE(outputs->Next());
    WriteText(Source(set, 0), "abcdef");
    WriteInt(Source(set, 1), 11);
    statuses.SetStatus(1, Quarn::DSI::DSI_PARAM_SET_SUCCESS);
    ASSERT_TRUE(outputs->Next());
    WriteText(Source(set, 0), "xy");
    WriteInt(Source(set, 1), 0, true);
    statuses.SetStatus(2, Quarn::DSI::DSI_PARAM_SET_SUCCESS);
    // This call returns false and still delivers set 2, so a data store has to call Next until it
    // ends.
    EXPECT_FALSE(outputs->Next());

    // Packed members are read by value.
    const SQLLEN lengths[2] = {rows[0].m_length, rows[1].m_length};
    // EXPECT_EQ takes its arguments by reference, and a reference to a packed member could be
    // misaligned.
    const SQLLEN indicators[2] = {rows[0].m_indicator, rows[1].m_indicator};
    const SQLINTEGER number = rows[0].m_number;
    // The buffer of 5 holds four characters and the null, while the length reports all 6 that were
    // available.
    EXPECT_EQ("abcd", std::string(rows[0].m_text));
    EXPECT_EQ(6, lengths[0]);
    EXPECT_EQ(11, number);
    EXPECT_EQ(static_cast<SQLLEN>(sizeof(SQLINTEGER)), indicators[0]);
    EXPECT_EQ("xy", std::string(rows[1].m_text));
    EXPECT_EQ(2, lengths[1]);
    EXPECT_EQ(SQL_NULL_DATA, indicators[1]);
    RowWise(SQL_BIND_BY_COLUMN, nullptr);
}

// A warning of an input conversion marks its set in the status array, and
// the data store's plain success afterwards keeps the mark.
TEST_F(ParamSetIterTest, AConversionWarningMarksItsSetInTheStatusArray)
{
    Describe(1, SQL_INTEGER, SQL_PARAM_INPUT);
    // The 8.5 loses its fraction in an INTEGER and warns; the 7 and the 9 fit exactly. The context
    // builds its own iterators here, so the converters of m_factory are not used.
    SQLDOUBLE numbers[3] = {7, 8.5, 9};
    Bind(1, SQL_C_DOUBLE, 0, numbers, nullptr, nullptr);
    // 99 is none of the statuses expected below, so an entry that nobody wrote would show.
    SQLUSMALLINT statuses[3] = {99, 99, 99};
    ExecutionContext context(3, nullptr, true, statuses);
    context.MakeParameterIterators(*m_connection, Diag(), Apd(), Ipd(), 1);
    Quarn::DSI::IParameterSetIter* inputs = context.GetInputs();
    for (quarn_uint32 set = 1; set <= 3; ++set)
    {
        ASSERT_TRUE(inputs->Next());
        // The conversion has already run inside Next, so the success of set 2 arrives after its
        // warning and must not replace the mark.
        context.m_statuses.SetStatus(set, Quarn::DSI::DSI_PARAM_SET_SUCCESS);
    }
    EXPECT_FALSE(inputs->Next());
    EXPECT_EQ(SQL_PARAM_SUCCESS, statuses[0]);
    EXPECT_EQ(SQL_PARAM_SUCCESS_WITH_INFO, statuses[1]);
    EXPECT_EQ(SQL_PARAM_SUCCESS, statuses[2]);
    EXPECT_EQ("01S07@2,1", Posted());
}

TEST_F(ParamSetIterTest, WhatTheLengthAndIndicatorMakeOfAnInputValue)
{
    // One parameter bound with each combination of buffer, length and indicator, and what the
    // source must then be. Length and indicator get separate variables, so that they can disagree.
    struct Case
    {
        const char* m_name;
        bool m_hasData;
        SQLLEN m_length;
        bool m_hasIndicator;
        SQLLEN m_indicator;
        /// "42", "null", "default", "pushed" or the refusal's key.
        const char* m_expected;
    };
    // A NULL indicator wins over both a missing buffer and a length that asks for data at
    // execution. SQL_LEN_DATA_AT_EXEC(10) is -110, so a request for pushed data is a whole range
    // of lengths and not only SQL_DATA_AT_EXEC. A missing buffer is refused unless the indicator
    // says NULL.
    const Case cases[] = {
        {"a value", true, 4, true, 0, "42"},
        {"the default", true, SQL_DEFAULT_PARAM, true, 0, "default"},
        {"NULL without a buffer", false, 4, true, SQL_NULL_DATA, "null"},
        {"NULL supplied at execution", true, SQL_DATA_AT_EXEC, true, SQL_NULL_DATA, "null"},
        {"no buffer, a length", false, 4, true, 5, "InvalidNullPointerInputParamConv"},
        {"no buffer, null-terminated", false, 4, true, SQL_NTS, "InvalidNullPointerInputParamConv"},
        {"no buffer, no indicator", false, 4, false, 0, "InvalidNullPointerInputParamConv"},
        {"at execution", true, SQL_DATA_AT_EXEC, true, 0, "pushed"},
        {"at execution with a length", true, SQL_LEN_DATA_AT_EXEC(10), true, 0, "pushed"},
        {"at execution, no indicator", true, SQL_DATA_AT_EXEC, false, 0, "pushed"},
    };
    // The description is the same for all cases; only the binding of record 1 is replaced in the
    // loop.
    Describe(1, SQL_INTEGER, SQL_PARAM_INPUT);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        SQLINTEGER value = 42;
        SQLLEN length = c.m_length;
        SQLLEN indicator = c.m_indicator;
        Bind(1, SQL_C_SLONG, 0, c.m_hasData ? &value : nullptr, &length, c.m_hasIndicator ? &indicator : nullptr);
        ParameterSets sets(1, nullptr, true);
        Quarn::Support::AutoPtr<InputParamSetIter> inputs = Inputs(1, sets);
        ExecuteParamSource& source = Source(inputs->GetInputParameterSet(), 0);
        // The length and the indicator are judged while Next converts, so a refusal comes out of
        // that call.
        std::string got = Refusal([&] { EXPECT_TRUE(inputs->Next()); });
        if (got.empty())
        {
            // The value is read last, since a pushed, default or NULL source has no number to
            // show.
            got = source.IsPushedValue()       ? "pushed"
                  : source.IsInputDefaultValue() ? "default"
                  : source.IsNull()              ? "null"
                                                 : std::to_string(IntOf(*source.GetInputSqlData()));
        }
        EXPECT_EQ(c.m_expected, got);
    }
}

TEST_F(ParamSetIterTest, PreConvertedValuesStayWithTheirRowsWhenARowFails)
{
    // Parameter 3 is supplied at execution time in both rows and was
    // converted when it was pushed; parameter 2's text fails in row 1.  Row 2
    // must still read its own collected value; a collected default marks the
    // source.
    Describe(1, SQL_INTEGER, SQL_PARAM_INPUT);
    Describe(2, SQL_INTEGER, SQL_PARAM_INPUT);
    Describe(3, SQL_INTEGER, SQL_PARAM_INPUT);
    Describe(4, SQL_INTEGER, SQL_PARAM_INPUT);
    SQLINTEGER numbers[2] = {1, 2};
    // "x" holds no digits, so TextToInt throws in row 1, while "5" converts in row 2.
    char texts[2][4] = {"x", "5"};
    SQLLEN textLengths[2] = {SQL_NTS, SQL_NTS};
    // Zeros, so that a value read from the bound buffer instead of the store would show as 0 and
    // not as 200.
    SQLINTEGER pushed[2] = {0, 0};
    SQLLEN atExec[2] = {SQL_DATA_AT_EXEC, SQL_DATA_AT_EXEC};
    Bind(1, SQL_C_SLONG, 0, numbers, nullptr, nullptr);
    Bind(2, SQL_C_CHAR, 4, texts, textLengths, textLengths);
    Bind(3, SQL_C_SLONG, 0, pushed, atExec, atExec);
    Bind(4, SQL_C_SLONG, 0, pushed, atExec, atExec);

    Quarn::Support::SqlDataFactory& data = *m_connection->GetSqlDataFactory();
    PreConvertedPushedParameterData store(4);
    // The parameter's context is added before its values, which then follow in row order: 100 for
    // row 1 and 200 for row 2.
    store.AddContext(3, false);
    for (const quarn_int32 collected : {100, 200})
    {
        Quarn::Support::AutoPtr<Quarn::Support::SqlData> value =
            data.CreateNewSqlData(&Ipd().GetOrCreateRecord(3).GetMetadata());
        value->SetNull(false);
        std::memcpy(value->GetBuffer(), &collected, sizeof(collected));
        store.AddConvertedValue(3, value.Get());
    }
    store.AddContext(4, false);
    // A null value stands for a collected default, and there is one for each row.
    store.AddConvertedValue(4, nullptr);
    store.AddConvertedValue(4, nullptr);

    ParameterSets sets(2, nullptr, true);
    Quarn::Support::AutoPtr<InputParamSetIter> inputs = Inputs(4, sets, &store);
    bool failed = false;
    // The failure comes from std::stoi and is no ErrorException, so the Refusal helper would not
    // catch it.
    try
    {
        inputs->Next();
    }
    catch (const std::exception&)
    {
        failed = true;
    }
    EXPECT_TRUE(failed);
    // The failed set still counts as the current one, so the next call goes on to row 2 and does
    // not repeat row 1.
    EXPECT_EQ(1u, inputs->GetCurrentParameterSetNumber());

    ASSERT_TRUE(inputs->Next());
    ExecuteParamSource& third = Source(inputs->GetInputParameterSet(), 2);
    ExecuteParamSource& fourth = Source(inputs->GetInputParameterSet(), 3);
    EXPECT_EQ(5, IntOf(*Source(inputs->GetInputParameterSet(), 1).GetInputSqlData()));
    EXPECT_FALSE(third.IsPushedValue());
    // The failure in parameter 2 comes before parameter 3 is reached. If the 100 of the failed row
    // were not passed over, it would turn up here in row 2.
    EXPECT_EQ(200, IntOf(*third.GetInputSqlData()));
    EXPECT_TRUE(fourth.IsInputDefaultValue());
    EXPECT_FALSE(inputs->Next());
}

TEST_F(ParamSetIterTest, OutputsReachTheRowOfTheirSet)
{
    // Three rows, row 2 ignored.  Parameter 1 is an INTEGER whose length and
    // indicator share one buffer; parameter 2 is text into a buffer of 4;
    // parameter 3 is input only and receives nothing.
    Describe(1, SQL_INTEGER, SQL_PARAM_OUTPUT);
    // The column takes 20 characters and the bound buffer only 4 bytes, so "abcdef" fits the SQL
    // value and is cut only on delivery.
    Describe(2, SQL_VARCHAR, SQL_PARAM_INPUT_OUTPUT, 20);
    Describe(3, SQL_INTEGER, SQL_PARAM_INPUT);
    SQLINTEGER numbers[3] = {-1, -1, -1};
    SQLLEN numberIndicators[3] = {PATTERN, PATTERN, PATTERN};
    char texts[3][4] = {"...", "...", "..."};
    SQLLEN textLengths[3] = {PATTERN, PATTERN, PATTERN};
    SQLINTEGER input = 9;
    Bind(1, SQL_C_SLONG, 0, numbers, numberIndicators, numberIndicators);
    Bind(2, SQL_C_CHAR, 4, texts, textLengths, textLengths);
    Bind(3, SQL_C_SLONG, 0, &input, nullptr, nullptr);

    SQLUSMALLINT statusArray[3] = {99, 99, 99};
    const SQLUSMALLINT operations[3] = {SQL_PARAM_PROCEED, SQL_PARAM_IGNORE, SQL_PARAM_PROCEED};
    ParameterSets sets(3, operations, true);
    ParameterSetStatusSet statuses(statusArray, sets);
    Quarn::Support::AutoPtr<OutputParamSetIter> outputs = Outputs(3, sets, statuses);
    OutputParameterSet& set = outputs->GetOutputParameterSet();
    // The input-only parameter gets no source, so the indexes 0 and 1 below are parameters 1 and
    // 2.
    ASSERT_EQ(2u, set.GetSources().size());

    ASSERT_TRUE(outputs->Next());
    EXPECT_EQ(1u, outputs->GetCurrentParameterSetNumber());
    WriteInt(Source(set, 0), 11);
    WriteText(Source(set, 1), "abcdef");
    statuses.SetStatus(1, Quarn::DSI::DSI_PARAM_SET_SUCCESS);
    // Nothing reaches the buffers before the data store moves on.
    EXPECT_EQ(-1, numbers[0]);

    ASSERT_TRUE(outputs->Next());
    WriteInt(Source(set, 0), 0, true);
    WriteText(Source(set, 1), "xy");
    statuses.SetStatus(2, Quarn::DSI::DSI_PARAM_SET_SUCCESS);
    // No set is left, but this call still delivers set 2, which belongs to row 3.
    EXPECT_FALSE(outputs->Next());
    // After the end the number is one past the last set, 3 for two processed rows.
    EXPECT_EQ(3u, outputs->GetCurrentParameterSetNumber());

    EXPECT_EQ(11, numbers[0]);
    // A fixed-length type reports its size in bytes.
    EXPECT_EQ(static_cast<SQLLEN>(sizeof(SQLINTEGER)), numberIndicators[0]);
    EXPECT_EQ("abc", std::string(texts[0]));
    // The length before truncation, from which the application learns how much it is missing.
    EXPECT_EQ(6, textLengths[0]);
    // The ignored row is untouched.
    EXPECT_EQ(-1, numbers[1]);
    EXPECT_EQ(PATTERN, numberIndicators[1]);
    EXPECT_EQ("...", std::string(texts[1]));
    EXPECT_EQ(PATTERN, textLengths[1]);
    // A NULL ends the shared buffer with SQL_NULL_DATA.
    EXPECT_EQ(SQL_NULL_DATA, numberIndicators[2]);
    EXPECT_EQ("xy", std::string(texts[2]));
    EXPECT_EQ(2, textLengths[2]);
    EXPECT_EQ(9, input);

    // The row in the diagnostic is the set number and the column is the parameter: set 1,
    // parameter 2.
    EXPECT_EQ("01004@1,2", Posted());
    // The truncation is posted but leaves the status of set 1 at SQL_PARAM_SUCCESS. The ignored
    // row is marked SQL_PARAM_UNUSED, and the status of set 2 goes to entry 2, the place of row 3.
    EXPECT_EQ(SQL_PARAM_SUCCESS, statusArray[0]);
    EXPECT_EQ(SQL_PARAM_UNUSED, statusArray[1]);
    EXPECT_EQ(SQL_PARAM_SUCCESS, statusArray[2]);
}

TEST_F(ParamSetIterTest, OutputsSkippedOrRefused)
{
    struct Case
    {
        const char* m_name;
        SQLSMALLINT m_direction;
        bool m_hasData;
        bool m_hasIndicator;
        SQLLEN m_indicator;
        /// The data store writes the output (NULL when m_null).
        bool m_writes;
        bool m_null;
        /// The refusal's key, empty when the delivery goes through.
        const char* m_refusal;
        // What the bound integer must hold afterwards: 77 when nothing was delivered, 5 when the
        // written value arrived.
        SQLINTEGER m_buffer;
    };
    // Without a buffer, an indicator of SQL_NULL_DATA lets the output be skipped, while 0 is
    // refused. A NULL needs an indicator to be reported in. An in/out parameter that the data
    // store never writes keeps the application's input value.
    const Case cases[] = {
        {"no buffer, indicator -1", SQL_PARAM_OUTPUT, false, true, SQL_NULL_DATA, true, false, "", 77},
        {"no buffer, indicator 0", SQL_PARAM_OUTPUT, false, true, 0, true, false, "InvalidStrOrBuffLen", 77},
        {"NULL without an indicator", SQL_PARAM_OUTPUT, true, false, 0, true, true, "NullIndPtrNotSupplied", 77},
        {"in/out never written", SQL_PARAM_INPUT_OUTPUT, true, false, 0, false, false, "", 77},
        {"in/out never written, with a length", SQL_PARAM_INPUT_OUTPUT, true, true, SQL_NTS, false, false, "", 77},
        {"in/out written", SQL_PARAM_INPUT_OUTPUT, true, false, 0, true, false, "", 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        Describe(1, SQL_INTEGER, c.m_direction);
        SQLINTEGER buffer = 77;
        SQLLEN indicator = c.m_indicator;
        Bind(1, SQL_C_SLONG, 0, c.m_hasData ? &buffer : nullptr, nullptr, c.m_hasIndicator ? &indicator : nullptr);
        SQLUSMALLINT statusArray[2] = {};
        // Two sets, so that the Next which delivers set 1 has another set to move to and can
        // return true.
        ParameterSets sets(2, nullptr, true);
        ParameterSetStatusSet statuses(statusArray, sets);
        Quarn::Support::AutoPtr<OutputParamSetIter> outputs = Outputs(1, sets, statuses);
        ASSERT_TRUE(outputs->Next());
        if (c.m_writes)
        {
            WriteInt(Source(outputs->GetOutputParameterSet(), 0), 5, c.m_null);
        }
        statuses.SetStatus(1, Quarn::DSI::DSI_PARAM_SET_SUCCESS);
        bool more = false;
        // Delivery happens in this second Next, so a refusal surfaces here, and more then stays
        // false.
        EXPECT_EQ(c.m_refusal, Refusal([&] { more = outputs->Next(); }));
        EXPECT_EQ(c.m_buffer, buffer);
        if (!c.m_writes)
        {
            // An output that was not written must leave the indicator as the application set it,
            // SQL_NTS in one of the cases.
            EXPECT_EQ(c.m_indicator, indicator);
        }
        const bool refused = !std::string(c.m_refusal).empty();
        // Success was reported for the set before delivery, so a refusal has to replace it with
        // SQL_PARAM_ERROR.
        EXPECT_EQ(refused ? SQL_PARAM_ERROR : SQL_PARAM_SUCCESS, statusArray[0]);
        // Refused or not, the iterator stands on the next set.
        EXPECT_EQ(2u, outputs->GetCurrentParameterSetNumber());
        if (refused)
        {
            EXPECT_TRUE(statuses.AnyParameterSetFailed());
        }
        else
        {
            EXPECT_TRUE(more);
        }
        // The direction changes from case to case, so each one starts from an empty IPD.
        Ipd().Reset();
    }
}

// Only parameter 2 is described, while the iterator is asked for two parameters, so record 1 is
// the one not found.
TEST_F(ParamSetIterTest, ASetNeedsEveryDescribedRecord)
{
    Describe(2, SQL_INTEGER, SQL_PARAM_INPUT);
    ParameterSets sets(1, nullptr, true);
    bool refused = false;
    try
    {
        // The iterator is refused while it is being built, before any call of Next.
        Inputs(2, sets);
    }
    catch (const ErrorException& e)
    {
        // An ErrorException with another key leaves the flag false, so the test accepts this one
        // reason only.
        refused = (u"DescRecNotFound" == e.GetMessageKeyOrText());
    }
    EXPECT_TRUE(refused);
}
