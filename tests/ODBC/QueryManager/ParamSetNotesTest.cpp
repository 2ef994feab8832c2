// The notes a failed parameter array's records get: which set of how many
// failed, what is known of the sets before it and, on the first failed set's
// note, of the sets after it, over a message source that shows each note's
// key and parameters.  A set whose writes were sent and cut off (a time-out,
// a lost connection) is never counted among the sets not written: the notes
// say it may or may not have been, and give a count of written sets only
// where every set before it is known.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DSI/Core/IMessageSource.h"
#include "DSI/Startup/SharedSingletonManager.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/QueryManager/ExecutionContext.h"
#include "ODBCTestFixture.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;
using namespace QuarnOdbcTest;

namespace ParamSetNotesTestDetail
{
    /// Texts "KEY p1|p2|..." with native code 7.
    class NoteMessageSource : public Quarn::DSI::IMessageSource
    {
    public:
        quarn_int32 GetNativeErrorCode(const quarn_wstring&, quarn_int32) override { return 7; }
        quarn_wstring LoadMessage(const quarn_string&, const quarn_wstring& in_key, quarn_int32,
                                  const std::vector<quarn_wstring>& in_parameters, quarn_int32& out_native) override
        {
            out_native = 7;
            quarn_wstring text = in_key;
            for (size_t i = 0; i < in_parameters.size(); ++i)
            {
                text += quarn_wstring((0 == i) ? " " : "|") + in_parameters[i];
            }
            return text;
        }
        quarn_wstring LoadMessage(const quarn_string&, const quarn_wstring& in_key, quarn_int32,
                                  quarn_int32& out_native) override
        {
            out_native = 7;
            return in_key;
        }
    };

    class ParamSetNotesTest : public OdbcFixture
    {
    protected:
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

        NoteMessageSource m_source;
    };

    // 'S' written, 'E' failed and known not written, '?' failed with its
    // writes sent and cut off, 'U' not run.
    std::vector<std::string> Notes(DiagManager& io_diag, const std::string& in_sets)
    {
        const SQLULEN count = in_sets.size();
        std::vector<SQLUSMALLINT> array(count);
        ExecutionContext context(count, nullptr, true, array.data());
        for (quarn_uint32 set = 1; set <= count; ++set)
        {
            const char kind = in_sets[set - 1];
            if ('U' == kind)
            {
                continue;
            }
            context.m_statuses.SetStatus(set, ('S' == kind) ? Quarn::DSI::DSI_PARAM_SET_SUCCESS
                                                            : Quarn::DSI::DSI_PARAM_SET_ERROR);
            if ('?' == kind)
            {
                context.m_statuses.MarkOutcomeUnknown(set);
            }
            if ('S' != kind)
            {
                io_diag.PostError(DIAG_TIMEOUT_EXPIRED, 1, u"Failed", {}, set);
            }
        }
        context.NoteFailedSets(io_diag);
        std::vector<std::string> texts;
        for (SQLSMALLINT i = 1; i <= io_diag.GetRecordCount(); ++i)
        {
            SQLWCHAR text[512] = {};
            SQLSMALLINT length = 0;
            EXPECT_EQ(SQL_SUCCESS, io_diag.SQLGetDiagFieldW(i, SQL_DIAG_MESSAGE_TEXT, text, sizeof(text), &length));
            texts.push_back(N16(text, length / 2));
        }
        io_diag.Clear();
        return texts;
    }

    /// The sets of an array, as Notes takes them, and the texts of their records.
    struct NotesCase
    {
        const char* m_sets;
        std::vector<std::string> m_texts;
    };

    void ExpectNotes(NoteMessageSource& io_source, const std::vector<NotesCase>& in_cases)
    {
        DiagManager diag(&io_source);
        for (const NotesCase& c : in_cases)
        {
            EXPECT_EQ(c.m_texts, Notes(diag, c.m_sets)) << c.m_sets;
        }
    }
}

using namespace ParamSetNotesTestDetail;

TEST_F(ParamSetNotesTest, SetsOfUnknownOutcomeAreNeverCountedUnwritten)
{
    const std::vector<NotesCase> cases = {
        // Known failures keep their counts.
        {"SSEUU", {"Failed ParamSetFailedAfterWritten 3|5 ParamSetsAfterNotRun"}},
        {"SEEU",
         {"Failed ParamSetFailedAfterWritten 2|4 ParamSetsAfterSomeWritten 2|0|1|1",
          "Failed ParamSetFailedAfterSomeWritten 3|4|1|2 ParamSetsAfterNotRun"}},
        // A batch cut off after the sets before it were answered.
        {"SS???U",
         {"Failed ParamSetUnknownAfterWritten 3|6 ParamSetsAfterSomeUnknown 3|0|2|0|1",
          "Failed ParamSetUnknownAfterSomeUnknown 4|6|3|2|1",
          "Failed ParamSetUnknownAfterSomeUnknown 5|6|4|2|2 ParamSetsAfterNotRun"}},
        {"??UU",
         {"Failed ParamSetUnknownFirst 4 ParamSetsAfterSomeUnknown 3|0|1|0|2",
          "Failed ParamSetUnknownAfterSomeUnknown 2|4|1|0|1 ParamSetsAfterNotRun"}},
        // A known failure after sets of unknown outcome, and a batch of
        // unknown outcome after a known failure.
        {"S?E",
         {"Failed ParamSetUnknownAfterWritten 2|3 ParamSetsAfterSomeWritten 1|0|1|0",
          "Failed ParamSetFailedAfterSomeUnknown 3|3|2|1|1"}},
        {"SE?U",
         {"Failed ParamSetFailedAfterWritten 2|4 ParamSetsAfterSomeUnknown 2|0|1|0|1",
          "Failed ParamSetUnknownAfterSomeWritten 3|4|1|2 ParamSetsAfterNotRun"}},
    };
    ExpectNotes(m_source, cases);
}

// Sets that ran on after the first failed one (rows answered each on their
// own) are told on its note, the one record 1 carries: how many were written,
// how many failed and how many did not run, so that a client that resends
// from the failed set on writes nothing twice unknowingly.  Only the first
// failed set's note says it.
TEST_F(ParamSetNotesTest, TheFirstFailedSetsNoteTellsTheSetsAfterIt)
{
    const std::vector<NotesCase> cases = {
        {"SESS", {"Failed ParamSetFailedAfterWritten 2|4 ParamSetsAfterAllWritten"}},
        {"ESSS", {"Failed ParamSetFailedFirst 4 ParamSetsAfterAllWritten"}},
        {"?S", {"Failed ParamSetUnknownFirst 2 ParamSetsAfterAllWritten"}},
        // Sent a flush at a time: the rest of the failed set's flush was
        // written, the flushes after it never went.
        {"SESSUU", {"Failed ParamSetFailedAfterWritten 2|6 ParamSetsAfterSomeWritten 4|2|0|2"}},
        {"SESE?SU",
         {"Failed ParamSetFailedAfterWritten 2|7 ParamSetsAfterSomeUnknown 5|2|1|1|1",
          "Failed ParamSetFailedAfterSomeWritten 4|7|2|3", "Failed ParamSetUnknownAfterSomeWritten 5|7|2|4"}},
        // The last set failing, or the first failed set the last that ran,
        // has nothing more to tell than before.
        {"SSE", {"Failed ParamSetFailedAfterWritten 3|3"}},
        {"SEUU", {"Failed ParamSetFailedAfterWritten 2|4 ParamSetsAfterNotRun"}},
    };
    ExpectNotes(m_source, cases);
}

// A client that reads record 1 alone (turbodbc) learns from the call's own
// record, posted once the sets' notes are made, which set failed first and
// what became of it.
TEST_F(ParamSetNotesTest, TheCallsRecordCarriesTheFirstFailedSetsNote)
{
    DiagManager diag(&m_source);
    std::vector<SQLUSMALLINT> array(3);
    ExecutionContext context(3, nullptr, true, array.data());
    context.m_statuses.SetStatus(1, Quarn::DSI::DSI_PARAM_SET_SUCCESS);
    for (quarn_uint32 set = 2; set <= 3; ++set)
    {
        context.m_statuses.SetStatus(set, Quarn::DSI::DSI_PARAM_SET_ERROR);
        context.m_statuses.MarkOutcomeUnknown(set);
        diag.PostError(DIAG_TIMEOUT_EXPIRED, 1, u"Failed", {}, set);
    }
    context.NoteFailedSets(diag);
    diag.PostError(DIAG_TIMEOUT_EXPIRED, 1, u"Call", {}, -1);
    SQLWCHAR text[512] = {};
    SQLSMALLINT length = 0;
    ASSERT_EQ(SQL_SUCCESS, diag.SQLGetDiagFieldW(1, SQL_DIAG_MESSAGE_TEXT, text, sizeof(text), &length));
    EXPECT_EQ("Call ParamSetUnknownAfterWritten 2|3 ParamSetsAfterSomeUnknown 1|0|1|0|0", N16(text, length / 2));
}
