// The diagnostics of a handle over a message source of the test's own:
// the ODBC 2 forms of SQLSTATEs, ordering by row and rank, the header fields
// and their sizes, class origins, truncated texts, the truncation
// warning's text, and the bound on the records a call keeps.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "DSI/Core/IResult.h"
#include "DSI/Startup/SharedSingletonManager.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBCTestFixture.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/IWarningListener.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;
using namespace QuarnOdbcTest;

namespace DiagManagerTestDetail
{
    /// Texts "text of <key>" with native code 7; keys listed as missing give the fallback and -1.
    class KeyMessageSource : public Quarn::DSI::IMessageSource
    {
    public:
        quarn_int32 GetNativeErrorCode(const quarn_wstring&, quarn_int32) override { return 7; }
        // Parameters are appended only when m_showsParameters is set: the first after a space, the
        // rest after a bar. So {"2", "HYT00, 01S07", "2"} under the key DiagRecordsOmittedRows
        // gives "text of DiagRecordsOmittedRows 2|HYT00, 01S07|2".
        quarn_wstring LoadMessage(const quarn_string&, const quarn_wstring& in_key, quarn_int32,
                                  const std::vector<quarn_wstring>& in_parameters, quarn_int32& out_native) override
        {
            quarn_wstring text = Load(in_key, out_native);
            // The flag sits in the loop condition, so with it off the parameters are dropped and a
            // test can compare with the bare "text of <key>".
            for (size_t i = 0; m_showsParameters && (i < in_parameters.size()); ++i)
            {
                text += quarn_wstring((0 == i) ? " " : "|") + in_parameters[i];
            }
            return text;
        }
        /// Whether a text with parameters ends in them: " p1|p2|...".
        bool m_showsParameters = false;
        quarn_wstring LoadMessage(const quarn_string&, const quarn_wstring& in_key, quarn_int32,
                                  quarn_int32& out_native) override
        {
            return Load(in_key, out_native);
        }
        // Affects the key StrRightTruncWarn alone; other keys are still found.
        bool m_truncationMissing = false;
        // Counts requests for the truncation text through either overload, including those that
        // end in the fallback, so a test can tell a cached text from a fresh lookup.
        int m_truncationLookups = 0;

    private:
        // Both overloads come here, so the count of lookups and the missing-text case behave the
        // same with or without parameters.
        quarn_wstring Load(const quarn_wstring& in_key, quarn_int32& out_native)
        {
            std::string key;
            in_key.GetAsAnsiString(key);
            if ("StrRightTruncWarn" == key)
            {
                ++m_truncationLookups;
                if (m_truncationMissing)
                {
                    out_native = -1;
                    return quarn_wstring(u"fallback");
                }
            }
            out_native = 7;
            return quarn_wstring(("text of " + key).c_str());
        }
    };

    /// A result with only a type and a row count.
    class CountResult : public Quarn::DSI::IResult
    {
    public:
        // Type and count are independent, so a RESULT_SET can carry a count too.
        // RowCountsAreFullWidth uses that to see which header field the count ends up in.
        CountResult(Quarn::DSI::DSIResultType in_type, quarn_uint64 in_count) : m_type(in_type), m_count(in_count) {}
        quarn_unsigned_native BulkFetch(quarn_unsigned_native, Quarn::DSI::IBulkBindings*) override { return 0; }
        void CloseCursor() override {}
        bool SetDataNeeded(quarn_uint16, bool) override { return false; }
        bool GetDataNeeded(quarn_uint16) override { return false; }
        void MarkCell(const void*) override {}
        Quarn::DSI::DSIResultType GetResultType() override { return m_type; }
        bool HasRowCount() override { return true; }
        // The count is reported as known whatever its value, so even the largest unsigned value
        // reaches the diagnostics and has to be handled there.
        bool TryGetRowCount(quarn_uint64& out_count) override
        {
            out_count = m_count;
            return true;
        }
        Quarn::DSI::IColumns* GetSelectColumns() override { return nullptr; }
        bool IsBulkFetchSupported(const std::vector<quarn_uint16>&) override { return false; }
        void SetCursorType(quarn_int32) override {}
        void SetFetchRowsetSize(quarn_unsigned_native) override {}
        bool Move(quarn_int32, quarn_signed_native) override { return false; }

    private:
        Quarn::DSI::DSIResultType m_type;
        quarn_uint64 m_count;
    };

    /// The string converters of a started platform, without any handle.
    class DiagManagerTest : public OdbcFixture
    {
    protected:
        // The base fixture is set up before the singletons are initialized, and TearDown undoes
        // the two in reverse. Keep the orders mirrored when adding a step.
        void SetUp() override
        {
            OdbcFixture::SetUp();
            Quarn::DSI::SharedSingletonManager::Initialize(2);
        }
        void TearDown() override
        {
            Quarn::DSI::SharedSingletonManager::Uninitialize();
            OdbcFixture::TearDown();
        }

        // Reads the state alone: the other outputs are null and the text buffer has length zero,
        // which must still give SQL_SUCCESS and not a truncation code. The six units hold the five
        // characters and the terminator. A bad record number fails the expectation but lets the
        // test go on.
        std::string State(DiagManager& io_diag, SQLSMALLINT in_record)
        {
            SQLWCHAR state[6] = {};
            EXPECT_EQ(SQL_SUCCESS, io_diag.SQLGetDiagRecW(in_record, state, nullptr, nullptr, 0, nullptr));
            return N16(state, 5);
        }

        // Sizes here are in bytes both ways: sizeof(text) goes in, and the length that comes back
        // is halved to get characters. A text over 63 characters would be cut and fail the
        // SQL_SUCCESS check, so keep expected texts below that; the longest now, with its counts
        // and states, has 54.
        std::string TextField(DiagManager& io_diag, SQLSMALLINT in_record, SQLSMALLINT in_field)
        {
            SQLWCHAR text[64] = {};
            SQLSMALLINT length = 0;
            EXPECT_EQ(SQL_SUCCESS, io_diag.SQLGetDiagFieldW(in_record, in_field, text, sizeof(text), &length));
            return N16(text, length / 2);
        }

        // GoogleTest builds a new fixture object for each test, so the flags start false and the
        // lookup count at zero. The managers hold a pointer to it and are locals of the test
        // bodies, so they are gone before it is.
        KeyMessageSource m_source;
    };
}

using namespace DiagManagerTestDetail;

TEST_F(DiagManagerTest, Odbc2ApplicationsSeeOdbc2States)
{
    // Three kinds of mapping are covered: a class change (HY010 to S1010), single replacements
    // that follow no pattern (07009 to S1002, 22018 to 22005), and states that stay as they are,
    // among them the unknown XX123.
    const std::map<std::string, std::string> cases = {
        {"HY010", "S1010"}, {"42S02", "S0002"}, {"08S01", "08S01"}, {"HYC00", "S1C00"}, {"HY000", "S1000"},
        {"07005", "24000"}, {"07009", "S1002"}, {"22018", "22005"}, {"42000", "37000"}, {"01S07", "01000"},
        {"01004", "01004"}, {"HY024", "S1000"}, {"XX123", "XX123"}};
    for (const auto& [odbc3, odbc2] : cases)
    {
        EXPECT_EQ(odbc2, DiagManager::MapToODBC2(SQLState(odbc3.c_str())).GetState()) << odbc3;
        DiagManager diag(&m_source);
        diag.SetODBCVersion(SQL_OV_ODBC2);
        diag.PostError(ErrorException(SQLState(odbc3.c_str()), 1, u"GenErr"));
        EXPECT_EQ(odbc2, State(diag, 1));
        // Lookup by state takes the ODBC 3 form even when the application is shown the ODBC 2 one,
        // so a caller in the driver can ask for HY010 without regard to the version set.
        EXPECT_TRUE(diag.HasSQLState(SQLState(odbc3.c_str())));
        // With no version set the manager reports ODBC 3 states unchanged, which shows that the
        // mapping depends on the version and not on the post.
        DiagManager odbc3Diag(&m_source);
        odbc3Diag.PostError(ErrorException(SQLState(odbc3.c_str()), 1, u"GenErr"));
        EXPECT_EQ(odbc3, State(odbc3Diag, 1));
    }
}

TEST_F(DiagManagerTest, RecordsAreOrderedByRowThenRank)
{
    DiagManager diag(&m_source);
    // The posts are deliberately out of reading order: a warning before errors, row 3 before row
    // 1, and the highest ranked error (40001) third. A post without a row number reads back as row
    // -1 and sorts ahead of the numbered rows.
    diag.PostWarning(DIAG_STR_RIGHT_TRUNC_WARNING, 1, u"StrRightTruncWarn");
    diag.PostError(DIAG_GENERAL_ERROR, 1, u"GenErr");
    diag.PostError(DIAG_SERIALIZATION_FAILURE, 1, u"GenErr");
    diag.PostError(DIAG_GENERAL_ERROR, 1, u"GenErr", {}, 3);
    diag.PostWarning(DIAG_FRACTIONAL_TRUNC, 1, u"GenErr", {}, 1);
    diag.PostWarning(DIAG_STR_RIGHT_TRUNC_WARNING, 1, u"GenErr", {}, 1);
    diag.PostError(DIAG_GENERAL_ERROR, 1, u"GenErr", {}, 1);
    EXPECT_TRUE(diag.HasError());
    EXPECT_TRUE(diag.HasWarning());
    std::vector<std::string> order;
    for (SQLSMALLINT i = 1; i <= 7; ++i)
    {
        SQLLEN row = 0;
        ASSERT_EQ(SQL_SUCCESS, diag.SQLGetDiagFieldW(i, SQL_DIAG_ROW_NUMBER, &row, 0, nullptr));
        order.push_back(std::to_string(row) + ":" + State(diag, i));
    }
    // Row 1: an ODBC-defined warning (01S07) ranks just below the errors, a plain one far below.
    const std::vector<std::string> expected = {"-1:40001", "-1:HY000", "-1:01004", "1:HY000",
                                               "1:01S07",  "1:01004",  "3:HY000"};
    // The row decides first and the rank only within a row: 1:01004, a mere warning, still comes
    // before the error 3:HY000. Among the records of no row, 40001 moves ahead of the HY000 that
    // was posted before it.
    EXPECT_EQ(expected, order);

    diag.Clear();
    EXPECT_FALSE(diag.HasError());
    EXPECT_EQ(0, diag.GetRecordCount());
}

// A cancel that the query timeout made is reported as the timeout: once per
// row its records named, the other records kept.
TEST_F(DiagManagerTest, ReplacedErrorsKeepTheirRowsAndTheOtherRecords)
{
    DiagManager diag(&m_source);
    // Row 2 is canceled twice and row 3 once. The three records become two time-outs, one for each
    // row, which with the warning of row 1 makes the three records expected below.
    diag.PostError(DIAG_OPER_CANCELED, 1, u"OperationCanceled", {}, 2);
    diag.PostError(DIAG_OPER_CANCELED, 1, u"OperationCanceled", {}, 2);
    diag.PostError(DIAG_OPER_CANCELED, 1, u"OperationCanceled", {}, 3);
    diag.PostWarning(DIAG_FRACTIONAL_TRUNC, 1, u"GenErr", {}, 1);
    // The replacement carries no row number of its own; it takes the rows of the records it
    // replaces.
    diag.ReplaceErrors(DIAG_OPER_CANCELED, ErrorException(DIAG_TIMEOUT_EXPIRED, 1, u"QueryTimeoutExpired"));
    ASSERT_EQ(3, diag.GetRecordCount());
    std::vector<std::string> order;
    for (SQLSMALLINT i = 1; i <= 3; ++i)
    {
        SQLLEN row = 0;
        ASSERT_EQ(SQL_SUCCESS, diag.SQLGetDiagFieldW(i, SQL_DIAG_ROW_NUMBER, &row, 0, nullptr));
        order.push_back(std::to_string(row) + ":" + State(diag, i));
    }
    EXPECT_EQ((std::vector<std::string>{"1:01S07", "2:HYT00", "3:HYT00"}), order);
    EXPECT_EQ("text of QueryTimeoutExpired", TextField(diag, 2, SQL_DIAG_MESSAGE_TEXT));
    EXPECT_TRUE(diag.HasError());

    // Nothing to replace: nothing posted.
    DiagManager none(&m_source);
    // Without a matching record the call must leave the manager untouched. Posting the time-out
    // regardless would turn a call that was not canceled into a failed one.
    none.ReplaceErrors(DIAG_OPER_CANCELED, ErrorException(DIAG_TIMEOUT_EXPIRED, 1, u"QueryTimeoutExpired"));
    EXPECT_EQ(0, none.GetRecordCount());
    EXPECT_FALSE(none.HasError());
}

// What follows a canceled set's record (a write whose outcome is not known,
// say) follows the time-out that replaces it, in both ways a record is
// posted: an exception with following records, and a posted diagnostic that
// marks itself as following.  A record of another row stays where it was.
TEST_F(DiagManagerTest, ReplacedErrorsKeepTheRecordsThatFollowThem)
{
    DiagManager diag(&m_source);
    const std::vector<quarn_wstring> none;
    ErrorException canceled(DIAG_OPER_CANCELED, 1, u"OperationCanceled", none, 2);
    // The follower is attached to the exception before the post, so one PostError brings in two
    // records for row 2.
    canceled.AddFollowingRecord(ErrorException(DIAG_GENERAL_ERROR, 1, u"OutcomeUnknown", none, 2));
    diag.PostError(canceled);
    diag.Post(PostedDiagnostic::FromErrorException(ErrorException(DIAG_OPER_CANCELED, 1, u"OperationCanceled", none, 3),
                                                   true));
    PostedDiagnostic note =
        PostedDiagnostic::FromErrorException(ErrorException(DIAG_GENERAL_ERROR, 1, u"OutcomeUnknown", none, 3), true);
    // The flag ties the note to the record posted just before it, the cancel of row 3, so the two
    // posts must stay next to each other.
    note.m_followsPrevious = true;
    diag.Post(note);
    diag.PostError(DIAG_GENERAL_ERROR, 1, u"GenErr", {}, 4);
    diag.ReplaceErrors(DIAG_OPER_CANCELED, ErrorException(DIAG_TIMEOUT_EXPIRED, 1, u"QueryTimeoutExpired"));
    ASSERT_EQ(5, diag.GetRecordCount());
    std::vector<std::string> order;
    for (SQLSMALLINT i = 1; i <= 5; ++i)
    {
        SQLLEN row = 0;
        ASSERT_EQ(SQL_SUCCESS, diag.SQLGetDiagFieldW(i, SQL_DIAG_ROW_NUMBER, &row, 0, nullptr));
        order.push_back(std::to_string(row) + ":" + State(diag, i) + ":" + TextField(diag, i, SQL_DIAG_MESSAGE_TEXT));
    }
    // Each replaced cancel is directly followed by its own OutcomeUnknown, so the pairs were
    // neither split nor merged: two records for row 2, two for row 3, and the untouched one of row
    // 4.
    EXPECT_EQ((std::vector<std::string>{"2:HYT00:text of QueryTimeoutExpired", "2:HY000:text of OutcomeUnknown",
                                        "3:HYT00:text of QueryTimeoutExpired", "3:HY000:text of OutcomeUnknown",
                                        "4:HY000:text of GenErr"}),
              order);
}

// The time-out's replacement of the cancel's records of an array, with the
// bound reached or not, then more posts: the bound's count, its last record
// and what it left out stay true, and the replaced state is gone from all.
TEST_F(DiagManagerTest, ReplacingRecordsAtAndPastTheBoundThenPostingAgain)
{
    // The omission record passes its numbers as message parameters, so they have to be visible in
    // the text for the cases to compare them.
    m_source.m_showsParameters = true;
    struct Case
    {
        int m_canceledSets;
        // Text of the omission record at the end: records left out, their states, then the number
        // of rows they belong to.
        const char* m_omission;
    };
    // Of the 64 places, the rowless error takes one and leaves 63 for the sets. With 2000 sets,
    // 2000 - 63 = 1937 time-outs are left out, and the warning of row 2001 makes 1938. Each stands
    // for a row of its own, so both numbers agree.
    const Case cases[] = {
        // The error posted after the replacement pushes the last set's
        // record out; the warning of the row after the sets is left out.
        {64, "text of DiagRecordsOmittedRows 2|HYT00, 01S07|2"},
        {65, "text of DiagRecordsOmittedRows 3|HYT00, 01S07|3"},
        {2000, "text of DiagRecordsOmittedRows 1938|HYT00, 01S07|1938"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.m_canceledSets) + " canceled sets");
        DiagManager diag(&m_source);
        for (int row = 1; row <= c.m_canceledSets; ++row)
        {
            diag.PostError(DIAG_OPER_CANCELED, 1, u"OperationCanceled", {}, row);
        }
        diag.ReplaceErrors(DIAG_OPER_CANCELED, ErrorException(DIAG_TIMEOUT_EXPIRED, 1, u"QueryTimeoutExpired"));
        // HasSQLState also knows the states of records that were left out, so this checks that the
        // cancel's state is gone from that tally as well as from the kept records.
        EXPECT_FALSE(diag.HasSQLState(SQLState("HY008")));
        const quarn_int32 replaced = diag.GetRecordCount();
        // Exactly 64 sets fit and need no omission record. From 65 on there are 64 kept records
        // and the omission record, hence 65.
        EXPECT_EQ((c.m_canceledSets > 64) ? 65 : 64, replaced);
        // Posts after the replacement: one kept ahead of the sets, one left out.
        diag.PostError(DIAG_GENERAL_ERROR, 1, u"GenErr");
        diag.PostWarning(DIAG_FRACTIONAL_TRUNC, 1, u"GenErr", {}, c.m_canceledSets + 1);
        ASSERT_EQ(65, diag.GetRecordCount());
        EXPECT_EQ("HY000", State(diag, 1));
        EXPECT_EQ("HYT00", State(diag, 2));
        EXPECT_EQ("HYT00", State(diag, 64));
        SQLLEN row = 0;
        ASSERT_EQ(SQL_SUCCESS, diag.SQLGetDiagFieldW(64, SQL_DIAG_ROW_NUMBER, &row, 0, nullptr));
        // Record 1 is the error without a row, so the sets start at record 2 and record 64 belongs
        // to row 63. Row 64 was kept until that error pushed it out.
        EXPECT_EQ(63, row);
        EXPECT_EQ("01000", State(diag, 65));
        EXPECT_EQ(c.m_omission, TextField(diag, 65, SQL_DIAG_MESSAGE_TEXT));
    }
}

// The record that counts what was left out counts rows once, however many
// records each row had and in whatever order they came, and counts the
// following records of a record left out with it.
TEST_F(DiagManagerTest, TheOmissionRecordCountsRecordsAndRowsApart)
{
    m_source.m_showsParameters = true;
    // Two warnings a row for 5,000 rows: rows 1 to 32 are kept.
    for (const bool byColumn : {false, true})
    {
        SCOPED_TRACE(byColumn ? "column by column" : "row by row");
        DiagManager diag(&m_source);
        // Column 1 of a row gets 01S07 and column 2 gets 01004, so both passes post the same
        // 10,000 warnings and differ only in their order.
        const auto post = [&diag](int in_row, int in_column) {
            if (1 == in_column)
            {
                diag.PostWarning(DIAG_FRACTIONAL_TRUNC, 1, u"GenErr", {}, in_row, in_column);
            }
            else
            {
                diag.PostWarning(DIAG_STR_RIGHT_TRUNC_WARNING, 1, u"StrRightTruncWarn", {}, in_row, in_column);
            }
        };
        // The bounds swap with the direction: rows are the outer loop when posting row by row and
        // the inner one when posting column by column. The call below swaps the arguments to
        // match.
        for (int outer = 1; outer <= (byColumn ? 2 : 5000); ++outer)
        {
            for (int inner = 1; inner <= (byColumn ? 5000 : 2); ++inner)
            {
                byColumn ? post(inner, outer) : post(outer, inner);
            }
        }
        ASSERT_EQ(65, diag.GetRecordCount());
        // 10,000 posts less 64 kept leave 9936, and 5000 rows less the 32 kept in full leave 4968.
        // Column by column, rows 33 to 64 are kept at first and pushed out later, then lose their
        // second warning too; they must still count as one row each.
        EXPECT_EQ("text of DiagRecordsOmittedRows 9936|01S07, 01004|4968", TextField(diag, 65, SQL_DIAG_MESSAGE_TEXT));
    }

    DiagManager diag(&m_source);
    // Fills the 64 places with rows ahead of row 100, so that the exception posted next falls
    // beyond the bound.
    for (int row = 1; row <= 64; ++row)
    {
        diag.PostError(DIAG_GENERAL_ERROR, 1, u"GenErr", {}, row);
    }
    ErrorException lead(DIAG_GENERAL_ERROR, 1, u"GenErr");
    lead.SetRowNumber(100, true);
    ErrorException second(DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, 1, u"GenErr");
    second.SetRowNumber(100, true);
    // This last follower has no row number, yet the omission counts it with the record it follows:
    // three records, one row.
    second.AddFollowingRecord(ErrorException(DIAG_SERIALIZATION_FAILURE, 1, u"GenErr"));
    lead.AddFollowingRecord(second);
    diag.PostError(lead);
    // 42000 and 40001 are new states here, but as followers they get no place of their own beyond
    // the bound and are left out with their lead. HasSQLState still finds 40001 among what was
    // left out.
    ASSERT_EQ(65, diag.GetRecordCount());
    EXPECT_EQ("text of DiagRecordsOmittedRows 3|HY000, 42000, 40001|1", TextField(diag, 65, SQL_DIAG_MESSAGE_TEXT));
    EXPECT_TRUE(diag.HasSQLState(SQLState("40001")));
}

TEST_F(DiagManagerTest, FollowingRecordsStayRightAfterTheirRecord)
{
    // Ranked on their own, each of the followers would move: a
    // transaction failure before the lead, an ISO-defined error (42000)
    // before an ODBC-defined one (42S22).
    ErrorException lead(DIAG_COLUMN_NOT_FOUND, 1, u"GenErr");
    ErrorException second(DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, 1, u"GenErr");
    second.AddFollowingRecord(ErrorException(DIAG_SERIALIZATION_FAILURE, 1, u"GenErr"));
    // The nested follower is taken over with the one it hangs on, so the lead ends up with a flat
    // list of two: 42000, then 40001.
    lead.AddFollowingRecord(second);
    EXPECT_EQ(2u, lead.GetFollowingRecords().size());
    // Copies share them, as the exception travels up by value.
    const ErrorException copy(lead);
    for (const bool recycled : {false, true})
    {
        DiagManager diag(&m_source);
        if (recycled)
        {
            // A pooled record that followed another before follows nothing now.
            diag.PostError(copy);
            diag.Clear();
        }
        // One post before and one after the exception, both ranked ahead of its lead. They must
        // land before the whole group and not between its records.
        diag.PostError(DIAG_GENERAL_ERROR, 1, u"GenErr");
        diag.PostError(copy);
        diag.PostError(DIAG_SERIALIZATION_FAILURE, 1, u"GenErr");
        ASSERT_EQ(5, diag.GetRecordCount());
        std::vector<std::string> order;
        for (SQLSMALLINT i = 1; i <= 5; ++i)
        {
            order.push_back(State(diag, i));
        }
        // The first 40001 is the one posted last on its own, moved to the front by its rank. The
        // second is the follower, which stays at the end although its state is the same.
        const std::vector<std::string> expected = {"40001", "HY000", "42S22", "42000", "40001"};
        EXPECT_EQ(expected, order) << recycled;
    }
}

TEST_F(DiagManagerTest, RecordsAreBoundedAndTheFirstErrorOfEachStateIsKept)
{
    // (warnings of no row, failed sets of their value, sets lost with the
    // link at the end, the records wanted: states by row, the omission last)
    struct Case
    {
        int m_warnings;
        int m_refusedSets;
        int m_lostSets;
        // Counts the omission record where there is one: 64 kept and the omission give 65, and a
        // first error of a new state kept beyond the 64 gives 66.
        quarn_int32 m_count;
        const char* m_lastKept;
        // Null when nothing is left out. Otherwise the key depends on whether records with a row
        // number are among those left out: surplus warnings of no row give DiagRecordsOmitted, and
        // lost sets, even beside such warnings, give DiagRecordsOmittedRows.
        const char* m_omissionKey;
    };
    const Case cases[] = {
        {64, 0, 0, 64, "01S07", nullptr},
        {65, 0, 0, 65, "01S07", "text of DiagRecordsOmitted"},
        {2000000, 0, 0, 65, "01S07", "text of DiagRecordsOmitted"},
        // 5,000 sets refused, then 5,000 lost: the first lost one is kept,
        // the omission counts the rows of the rest.
        {0, 5000, 5000, 66, "08S01", "text of DiagRecordsOmittedRows"},
        {100, 0, 3, 66, "08S01", "text of DiagRecordsOmittedRows"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.m_warnings) + " warnings, " + std::to_string(c.m_refusedSets) + " refused, " +
                     std::to_string(c.m_lostSets) + " lost");
        DiagManager diag(&m_source);
        for (int i = 0; i < c.m_warnings; ++i)
        {
            diag.PostWarning(DIAG_FRACTIONAL_TRUNC, 3, u"FractionalTrunc");
        }
        // The numbering runs on from the refused sets to the lost ones, so with 5,000 of each the
        // first lost set is row 5001, far beyond the kept rows.
        int row = 0;
        for (int i = 0; i < c.m_refusedSets; ++i)
        {
            diag.PostError(DIAG_INTEGRITY_CONSTRAINT_VIOLATION, 1, u"GenErr", {}, ++row);
        }
        for (int i = 0; i < c.m_lostSets; ++i)
        {
            diag.PostError(DIAG_COMM_LINK_FAILURE, 1, u"GenErr", {}, ++row);
        }
        ASSERT_EQ(c.m_count, diag.GetRecordCount());
        const SQLSMALLINT last = static_cast<SQLSMALLINT>(c.m_count);
        // The omission record, where there is one, takes the last place, so the last kept record
        // is the one before it.
        const SQLSMALLINT lastKept = (nullptr == c.m_omissionKey) ? last : static_cast<SQLSMALLINT>(last - 1);
        EXPECT_EQ(c.m_lastKept, State(diag, lastKept));
        EXPECT_EQ(SQL_NO_DATA, diag.SQLGetDiagRecW(static_cast<SQLSMALLINT>(last + 1), nullptr, nullptr, nullptr, 0,
                                                   nullptr));
        if (nullptr != c.m_omissionKey)
        {
            EXPECT_EQ("01000", State(diag, last));
            EXPECT_EQ(c.m_omissionKey, TextField(diag, last, SQL_DIAG_MESSAGE_TEXT));
            SQLLEN omissionRow = 0;
            ASSERT_EQ(SQL_SUCCESS, diag.SQLGetDiagFieldW(last, SQL_DIAG_ROW_NUMBER, &omissionRow, 0, nullptr));
            // The omission has no row number but is read last, an exception to the order in which
            // records without a row come first.
            EXPECT_EQ(SQL_NO_ROW_NUMBER, omissionRow);
        }
        if (0 != c.m_lostSets)
        {
            EXPECT_TRUE(diag.HasSQLState(SQLState("08S01")));
        }
        // Clear must also reset the tally of what was left out. If it survived, the single warning
        // posted next could bring back an omission record and give a count of 2.
        diag.Clear();
        EXPECT_EQ(0, diag.GetRecordCount());
        diag.PostWarning(DIAG_FRACTIONAL_TRUNC, 3, u"FractionalTrunc");
        EXPECT_EQ(1, diag.GetRecordCount());
    }
}

TEST_F(DiagManagerTest, TheKeptRecordsAreTheFirstInReadingOrderWhateverTheOrderOfPosting)
{
    // A rowset's cells posted row by row or column by column: the same
    // records are kept, the 64 of the first rows, and the first error of
    // another state (row 150) beyond them.
    const auto kept = [this](bool in_byColumn) {
        DiagManager diag(&m_source);
        for (int outer = 0; outer < (in_byColumn ? 2 : 200); ++outer)
        {
            for (int inner = 0; inner < (in_byColumn ? 200 : 2); ++inner)
            {
                // Column by column, the rows are posted from 200 down to 1. Each post of a column
                // then sorts ahead of those before it, so kept records are pushed out again and
                // again, the opposite of posting row by row.
                const int row = in_byColumn ? (200 - inner) : (outer + 1);
                const int column = in_byColumn ? (outer + 1) : (inner + 1);
                if ((150 == row) && (2 == column))
                {
                    diag.PostError(DIAG_INVALID_CHAR_VAL_FOR_CAST, 1, u"GenErr", {}, row, column);
                }
                else
                {
                    diag.PostWarning(DIAG_FRACTIONAL_TRUNC, 1, u"GenErr", {}, row, column);
                }
            }
        }
        std::vector<std::string> records;
        for (SQLSMALLINT i = 1; i <= diag.GetRecordCount(); ++i)
        {
            SQLLEN row = 0;
            // The column number is a SQLINTEGER and the row number a SQLLEN. On 64-bit platforms
            // these differ in width, so the two variables must not be swapped.
            SQLINTEGER column = 0;
            diag.SQLGetDiagFieldW(i, SQL_DIAG_ROW_NUMBER, &row, 0, nullptr);
            diag.SQLGetDiagFieldW(i, SQL_DIAG_COLUMN_NUMBER, &column, 0, nullptr);
            records.push_back(State(diag, i) + " " + std::to_string(row) + "/" + std::to_string(column));
        }
        return records;
    };
    const std::vector<std::string> byRow = kept(false);
    // 400 cells give 64 kept warnings (rows 1 to 32, two columns each), the one error at row 150,
    // and the omission record. The error is number 65, after the warnings, because it keeps its
    // place by row.
    ASSERT_EQ(66u, byRow.size());
    EXPECT_EQ("01S07 1/1", byRow.front());
    EXPECT_EQ("01S07 32/2", byRow[63]);
    EXPECT_EQ("22018 150/2", byRow[64]);
    EXPECT_EQ("01000 -1/-1", byRow.back());
    EXPECT_EQ(byRow, kept(true));
}

TEST_F(DiagManagerTest, TheFirstSetLostWithTheLinkLeadsTheRecords)
{
    DiagManager diag(&m_source);
    diag.PostError(DIAG_INVALID_CHAR_VAL_FOR_CAST, 1, u"GenErr", {}, 3);
    diag.PostError(DIAG_COMM_LINK_FAILURE, 1, u"LinkSeven", {}, 7);
    // Posted after the record of row 7 but before it in reading order, so "first" in the call
    // below has to mean row 5.
    diag.PostError(DIAG_COMM_LINK_FAILURE, 1, u"LinkFive", {}, 5);
    // Returns false when no record has one of the given states, and adds nothing: the count of 4
    // below has room for a single leading copy.
    EXPECT_FALSE(diag.LeadWithFirstRecordOf({SQLState("HYT00")}));
    ASSERT_TRUE(diag.LeadWithFirstRecordOf({SQLState("HYT00"), SQLState("08S01")}));
    // The lead is an additional record: the three originals keep their places, and the copy loses
    // its row number so that it sorts to the front.
    ASSERT_EQ(4, diag.GetRecordCount());
    EXPECT_EQ("08S01", State(diag, 1));
    EXPECT_EQ("text of LinkFive", TextField(diag, 1, SQL_DIAG_MESSAGE_TEXT));
    SQLLEN row = 0;
    ASSERT_EQ(SQL_SUCCESS, diag.SQLGetDiagFieldW(1, SQL_DIAG_ROW_NUMBER, &row, 0, nullptr));
    EXPECT_EQ(SQL_NO_ROW_NUMBER, row);
    EXPECT_EQ("22018", State(diag, 2));
}

// The note of a failed set goes to its error records, posted before it or
// after, to the leading copy of one of them, and through the time-out's
// replacement of both; once each, not to warnings or other rows, and not
// past the call.
TEST_F(DiagManagerTest, ARowsNoteFollowsItsErrorsThroughTheLeadAndTheirReplacement)
{
    DiagManager diag(&m_source);
    diag.PostWarning(DIAG_FRACTIONAL_TRUNC, 1, u"GenErr", {}, 3);
    diag.PostError(DIAG_GENERAL_ERROR, 1, u"GenErr", {}, 2);
    diag.PostError(DIAG_OPER_CANCELED, 1, u"OperationCanceled", {}, 3);
    // The leading copy is made before the note is given and reads as a record of no row, so the
    // manager has to remember which row it came from for the note to reach it.
    ASSERT_TRUE(diag.LeadWithFirstRecordOf({SQLState("HY008")}));
    diag.NoteRow(3, u"set 3 of 5");
    // A second note for the same row must change nothing; the first text stays.
    diag.NoteRow(3, u"set 3 of 5 again");
    // Row 4 has no record yet. The note is held until the error of that row is posted on the next
    // line.
    diag.NoteRow(4, u"set 4 of 5");
    diag.PostError(DIAG_GENERAL_ERROR, 1, u"GenErr", {}, 4);
    // Captures the manager by reference and reads it anew on each call, so the same lambda serves
    // before the replacement, after it, and after Clear.
    const auto records = [&] {
        std::vector<std::string> texts;
        for (SQLSMALLINT i = 1; i <= diag.GetRecordCount(); ++i)
        {
            SQLLEN row = 0;
            EXPECT_EQ(SQL_SUCCESS, diag.SQLGetDiagFieldW(i, SQL_DIAG_ROW_NUMBER, &row, 0, nullptr));
            texts.push_back(std::to_string(row) + ":" + State(diag, i) + ":" + TextField(diag, i, SQL_DIAG_MESSAGE_TEXT));
        }
        return texts;
    };
    EXPECT_EQ((std::vector<std::string>{"-1:HY008:text of OperationCanceled set 3 of 5", "2:HY000:text of GenErr",
                                        "3:HY008:text of OperationCanceled set 3 of 5", "3:01S07:text of GenErr",
                                        "4:HY000:text of GenErr set 4 of 5"}),
              records());
    diag.ReplaceErrors(DIAG_OPER_CANCELED, ErrorException(DIAG_TIMEOUT_EXPIRED, 1, u"QueryTimeoutExpired"));
    // The replacement is posted last, so after the row's warning.
    EXPECT_EQ((std::vector<std::string>{"-1:HYT00:text of QueryTimeoutExpired set 3 of 5", "2:HY000:text of GenErr",
                                        "3:01S07:text of GenErr", "3:HYT00:text of QueryTimeoutExpired set 3 of 5",
                                        "4:HY000:text of GenErr set 4 of 5"}),
              records());
    diag.Clear();
    // Row 3 had a note before Clear. The same row in a new call must get its plain text.
    diag.PostError(DIAG_GENERAL_ERROR, 1, u"GenErr", {}, 3);
    EXPECT_EQ((std::vector<std::string>{"3:HY000:text of GenErr"}), records());
}

TEST_F(DiagManagerTest, HeaderFieldsNeedNoRecordAndRecordFieldsNeedOne)
{
    DiagManager diag(&m_source);
    diag.PostError(DIAG_GENERAL_ERROR, 1, u"GenErr");
    diag.PostError(DIAG_GENERAL_ERROR, 1, u"GenErr");
    SQLINTEGER number = 0;
    // Record 0 addresses the header. A header field answers there, while asking it for a record's
    // field such as the message text is an error.
    EXPECT_EQ(SQL_SUCCESS, diag.SQLGetDiagFieldW(0, SQL_DIAG_NUMBER, &number, 0, nullptr));
    EXPECT_EQ(2, number);
    SQLWCHAR text[32];
    EXPECT_EQ(SQL_ERROR, diag.SQLGetDiagFieldW(0, SQL_DIAG_MESSAGE_TEXT, text, sizeof(text), nullptr));
    // One past the last record is SQL_NO_DATA and not an error, which is how an application
    // reading records in a loop knows where to stop.
    EXPECT_EQ(SQL_NO_DATA, diag.SQLGetDiagFieldW(3, SQL_DIAG_MESSAGE_TEXT, text, sizeof(text), nullptr));
    EXPECT_EQ(SQL_ERROR, diag.SQLGetDiagFieldW(1, SQL_DIAG_RETURNCODE, text, sizeof(text), nullptr));
    // A negative buffer length is refused even though record and field are valid.
    EXPECT_EQ(SQL_ERROR, diag.SQLGetDiagFieldW(1, SQL_DIAG_MESSAGE_TEXT, text, -1, nullptr));
    // SQLGetDiagRec has no header form, so record 0 is an error here, unlike in SQLGetDiagField.
    EXPECT_EQ(SQL_ERROR, diag.SQLGetDiagRecW(0, nullptr, nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(SQL_NO_DATA, diag.SQLGetDiagRecW(3, nullptr, nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(2, diag.GetRecordCount()) << "reading posts nothing";

    SQLINTEGER native = 0;
    EXPECT_EQ(SQL_SUCCESS, diag.SQLGetDiagFieldW(1, SQL_DIAG_NATIVE, &native, 0, nullptr));
    EXPECT_EQ(7, native);
    EXPECT_EQ("text of GenErr", TextField(diag, 1, SQL_DIAG_MESSAGE_TEXT));
    // A field with no value to report still succeeds, with an empty text.
    EXPECT_EQ("", TextField(diag, 1, SQL_DIAG_SERVER_NAME));
}

TEST_F(DiagManagerTest, RowCountsAreFullWidth)
{
    DiagManager diag(&m_source);
    struct Case
    {
        Quarn::DSI::DSIResultType m_type;
        quarn_uint64 m_count;
        SQLLEN m_rowCount;
        SQLLEN m_cursorRowCount;
    };
    // A ROW_COUNT result fills the row count and leaves the cursor count at -1; a RESULT_SET does
    // the reverse. 3,000,000,000 is above 2,147,483,647 and would not survive a signed 32-bit
    // step, and the largest unsigned value reads as -1.
    for (const Case& c : {Case{Quarn::DSI::ROW_COUNT, 3000000000ULL, 3000000000LL, -1},
                          Case{Quarn::DSI::RESULT_SET, 5, -1, 5},
                          Case{Quarn::DSI::ROW_COUNT, 0xFFFFFFFFFFFFFFFFULL, -1, -1}})
    {
        CountResult result(c.m_type, c.m_count);
        // The same manager takes all three results in turn, so each call has to overwrite both
        // counts: the 5 of the second case must not show in the third.
        diag.OnNewResult(&result);
        SQLLEN values[2];
        // A filled buffer shows a write that is too narrow: if only four bytes of an eight-byte
        // SQLLEN were set, the rest would stay 0xAB and the comparison would fail.
        std::memset(values, 0xAB, sizeof(values));
        EXPECT_EQ(SQL_SUCCESS, diag.SQLGetDiagFieldW(0, SQL_DIAG_ROW_COUNT, &values[0], 0, nullptr));
        EXPECT_EQ(SQL_SUCCESS, diag.SQLGetDiagFieldW(0, SQL_DIAG_CURSOR_ROW_COUNT, &values[1], 0, nullptr));
        EXPECT_EQ(c.m_rowCount, values[0]);
        EXPECT_EQ(c.m_cursorRowCount, values[1]);
    }
    diag.ResetHeader();
    // Starts at 9 so that a call which succeeds without writing cannot pass. After the reset the
    // row count is 0, not the -1 of a result without one.
    SQLLEN rowCount = 9;
    EXPECT_EQ(SQL_SUCCESS, diag.SQLGetDiagFieldW(0, SQL_DIAG_ROW_COUNT, &rowCount, 0, nullptr));
    EXPECT_EQ(0, rowCount);
}

TEST_F(DiagManagerTest, ClassAndSubclassOrigins)
{
    struct Case
    {
        DiagState m_state;
        const char* m_class;
        const char* m_subclass;
    };
    // Class and subclass are judged apart: a missing table (42S02) has a class from ISO but a
    // subclass defined by ODBC, while in 42000 and HY000 both come from ISO.
    for (const Case& c : {Case{DIAG_TABLE_NOT_FOUND, "ISO 9075", "ODBC 3.0"},
                          Case{DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "ISO 9075", "ISO 9075"},
                          Case{DIAG_DIALOG_FAILED, "ODBC 3.0", "ODBC 3.0"},
                          Case{DIAG_GENERAL_ERROR, "ISO 9075", "ISO 9075"}})
    {
        DiagManager diag(&m_source);
        diag.PostError(c.m_state, 1, u"GenErr");
        EXPECT_EQ(c.m_class, TextField(diag, 1, SQL_DIAG_CLASS_ORIGIN)) << c.m_state;
        EXPECT_EQ(c.m_subclass, TextField(diag, 1, SQL_DIAG_SUBCLASS_ORIGIN)) << c.m_state;
    }
}

TEST_F(DiagManagerTest, ACutMessageTextReportsItsFullLength)
{
    DiagManager diag(&m_source);
    diag.PostError(DIAG_GENERAL_ERROR, 1, u"GenErr");
    SQLWCHAR state[6] = {};
    SQLWCHAR text[6] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    // Room for six units: five characters and the terminator. The length is that of the whole
    // text, "text of GenErr", in characters (14); SQLGetDiagField would give it in bytes.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, diag.SQLGetDiagRecW(1, state, &native, text, 6, &length));
    EXPECT_EQ("HY000", N16(state, 5));
    EXPECT_EQ(7, native);
    EXPECT_EQ("text ", N16(text, 5));
    EXPECT_EQ(0, text[5]);
    EXPECT_EQ(14, length);
    EXPECT_EQ(1, diag.GetRecordCount()) << "the cut is reported by the return code, not a record";
}

TEST_F(DiagManagerTest, TheTruncationTextIsLookedUpOncePerLocale)
{
    DiagManager diag(&m_source);
    for (int i = 0; i < 3; ++i)
    {
        diag.PostWarning(DIAG_STR_RIGHT_TRUNC_WARNING, 1, u"StrRightTruncWarn");
    }
    // Three posts but one lookup, so the text is kept after the first. Truncation warnings can
    // come once for each cell, and a lookup for each would be costly.
    EXPECT_EQ(1, m_source.m_truncationLookups);
    EXPECT_EQ("text of StrRightTruncWarn", TextField(diag, 3, SQL_DIAG_MESSAGE_TEXT));
    diag.SetLocale("fr-FR");
    // A new locale must drop the kept text; otherwise the warning would go on in the old language.
    diag.PostWarning(DIAG_STR_RIGHT_TRUNC_WARNING, 1, u"StrRightTruncWarn");
    EXPECT_EQ(2, m_source.m_truncationLookups);

    // A text that is missing is said once, with an extra general warning.
    KeyMessageSource missing;
    missing.m_truncationMissing = true;
    DiagManager other(&missing);
    other.PostWarning(DIAG_STR_RIGHT_TRUNC_WARNING, 1, u"StrRightTruncWarn");
    other.PostWarning(DIAG_STR_RIGHT_TRUNC_WARNING, 1, u"StrRightTruncWarn");
    // Two truncation warnings and one general warning about the missing text. The second post adds
    // no further general one, so the failed lookup is remembered too.
    EXPECT_EQ(3, other.GetRecordCount());
    EXPECT_EQ("01000", State(other, 1));
    SQLINTEGER native = 0;
    other.SQLGetDiagFieldW(1, SQL_DIAG_NATIVE, &native, 0, nullptr);
    EXPECT_EQ(-1, native);
}

TEST_F(DiagManagerTest, OnlyKnownVersionsAreAccepted)
{
    DiagManager diag(&m_source);
    EXPECT_EQ(SQL_OV_ODBC3_80, diag.GetODBCVersion());
    try
    {
        // 4 lies between SQL_OV_ODBC3 (3) and SQL_OV_ODBC3_80 (380), so a simple range check would
        // let it through. Only the known values may pass.
        diag.SetODBCVersion(4);
        FAIL() << "version 4 accepted";
    }
    catch (const ErrorException& e)
    {
        EXPECT_STREQ("HY024", SQLState(e.GetDiagState()).GetState());
    }
    // The refused call must leave the version as it was.
    EXPECT_EQ(SQL_OV_ODBC3_80, diag.GetODBCVersion());
    diag.SetODBCVersion(SQL_OV_ODBC3);
    EXPECT_TRUE(diag.IsODBCVersionAtLeast(SQL_OV_ODBC2));
    EXPECT_TRUE(diag.IsODBCVersionAtLeast(SQL_OV_ODBC3));
    EXPECT_FALSE(diag.IsODBCVersionAtLeast(SQL_OV_ODBC3_80));
    EXPECT_FALSE(diag.IsODBCVersionAtLeast(4));
}

TEST_F(DiagManagerTest, TheDataStoreObjectPostsTextsKeysAndExceptions)
{
    DiagManager diag(&m_source);
    PostedDiagnostic ready;
    ready.m_sqlState = SQLState("01S02");
    // For a preformatted record the key field holds the text itself. If it were looked up, the
    // source would answer "text of a ready text" and the check below would fail.
    ready.m_messageKey = quarn_wstring(u"a ready text");
    ready.m_isPreformatted = true;
    diag.Post(ready);

    PostedDiagnostic keyed;
    keyed.m_isError = true;
    // Here the state is given by m_diagState and the text by component and key, where the record
    // above gives a SQLState and a finished text. Both forms must be readable in the same way
    // afterwards.
    keyed.m_diagState = DIAG_COLUMN_NOT_FOUND;
    keyed.m_componentId = 1;
    keyed.m_messageKey = quarn_wstring(u"GenErr");
    keyed.m_rowNumber = 4;
    keyed.m_columnNumber = 2;
    diag.Post(keyed);

    EXPECT_TRUE(diag.HasError());
    EXPECT_TRUE(diag.HasWarning());
    ASSERT_EQ(2, diag.GetRecordCount());
    // The warning comes first because it has no row, although the other record is an error: that
    // one belongs to row 4.
    EXPECT_EQ("01S02", State(diag, 1));
    EXPECT_EQ("a ready text", TextField(diag, 1, SQL_DIAG_MESSAGE_TEXT));
    EXPECT_EQ("42S22", State(diag, 2));
    EXPECT_EQ("text of GenErr", TextField(diag, 2, SQL_DIAG_MESSAGE_TEXT));
    SQLINTEGER column = 0;
    EXPECT_EQ(SQL_SUCCESS, diag.SQLGetDiagFieldW(2, SQL_DIAG_COLUMN_NUMBER, &column, 0, nullptr));
    EXPECT_EQ(2, column);
}
