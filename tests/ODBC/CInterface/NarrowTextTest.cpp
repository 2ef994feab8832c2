// The ANSI diagnostic functions and the narrow-text adapters: SQLSTATE and
// message in the application's encoding, cuts that are reported without a
// record, lengths in bytes of that encoding however little fits, refused
// buffer lengths, and narrow input that is not valid text.
#include <cstring>
#include <string>
#include <vector>

#include "ODBC/CInterface/NarrowTextAdapters.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Driver/Driver.h"
#include "ODBCTestFixture.h"
#include "Support/Exceptions/ErrorException.h"

using namespace QuarnOdbcTest;

namespace NarrowTextTestDetail
{
    // Reads planted diagnostic records back through the ODBC entry points, checking text, reported
    // length and return code together, then feeds narrow bytes straight to the input converter.
    // The two helpers return a handle that already holds one record, so a test can ask for record
    // 1 at once and see that no record 2 appears. The converter tests need no record: they look at
    // the returned unit count, the bytes left in the output vector, or the exception thrown.
    class NarrowTextTest : public OdbcFixture
    {
    protected:
        /// An environment whose only record is HY024 from a refused version.
        SQLHANDLE EnvironmentWithARecord()
        {
            const SQLHANDLE env = AllocEnv();
            // The refused call itself posts the record. The check is an EXPECT because a gtest
            // ASSERT returns without a value and so cannot stand in a function that returns a
            // handle.
            EXPECT_EQ(SQL_ERROR, CI::SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(4), 0));
            return env;
        }

        /// A connection whose only record has a text with characters outside ASCII.
        SQLHANDLE ConnectionWithText(const char16_t* in_text)
        {
            const SQLHANDLE env = AllocEnv();
            const SQLHANDLE connection = AllocConnection(env);
            // The record is built by hand, so its text can hold whatever characters a test needs.
            // With the preformatted flag set, the text comes back exactly as given, with no
            // prefix, which is why the tests can state lengths to the byte.
            Quarn::Support::PostedDiagnostic record;
            record.m_sqlState = Quarn::Support::SQLState("01000");
            record.m_messageKey = Quarn::Support::quarn_wstring(in_text);
            record.m_isPreformatted = true;
            // Posting on the object behind the handle needs no failing ODBC call, so this record
            // is the one that number 1 finds.
            Quarn::ODBC::Driver::GetInstanceUnlocked()->GetConnection(connection)->GetDiagManager().Post(record);
            return connection;
        }
    };
}

using namespace NarrowTextTestDetail;

TEST_F(NarrowTextTest, ARecordReadsAsNarrowText)
{
    const SQLHANDLE env = EnvironmentWithARecord();
    SQLCHAR state[8];
    // The fill shows where writing stops: five characters and the terminator take bytes 0 to 5, so
    // byte 6 must still be 'x'.
    std::memset(state, 'x', sizeof(state));
    SQLCHAR text[256];
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    ASSERT_EQ(SQL_SUCCESS, CI::SQLGetDiagRec(SQL_HANDLE_ENV, env, 1, state, &native, text, sizeof(text), &length));
    EXPECT_STREQ("HY024", reinterpret_cast<char*>(state));
    EXPECT_EQ('x', state[6]) << "six bytes in all";
    EXPECT_EQ(1003, native);
    const std::string message(reinterpret_cast<char*>(text));
    EXPECT_NE(std::string::npos, message.find("Invalid attribute value."));
    EXPECT_EQ(static_cast<SQLSMALLINT>(message.size()), length);

    // A cut message: nine bytes and a terminator, no new record, a line in the log.
    SQLCHAR small[10];
    // A second variable, because the full length from the first call is still needed: a cut must
    // report that same length, not the nine bytes written.
    SQLSMALLINT cutLength = 0;
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, CI::SQLGetDiagRec(SQL_HANDLE_ENV, env, 1, state, &native, small, 10, &cutLength));
    EXPECT_EQ(message.substr(0, 9), reinterpret_cast<char*>(small));
    EXPECT_EQ(length, cutLength);
    // Asking for record 2 shows that the warning was returned without being stored; the log search
    // below finds where it went instead.
    EXPECT_EQ(SQL_NO_DATA, CI::SQLGetDiagRec(SQL_HANDLE_ENV, env, 2, state, &native, text, sizeof(text), &length));
    EXPECT_NE(std::string::npos, DriverLogText().find("String data, right truncated."));

    // Fields: text fields converted, numbers passed through, refused lengths.
    SQLINTEGER number = 0;
    // The number of records belongs to the header, hence record 0, and an integer field needs no
    // buffer length.
    EXPECT_EQ(SQL_SUCCESS, CI::SQLGetDiagField(SQL_HANDLE_ENV, env, 0, SQL_DIAG_NUMBER, &number, 0, nullptr));
    EXPECT_EQ(1, number);
    SQLCHAR origin[16];
    SQLSMALLINT originLength = 0;
    EXPECT_EQ(SQL_SUCCESS, CI::SQLGetDiagField(SQL_HANDLE_ENV, env, 1, SQL_DIAG_CLASS_ORIGIN, origin, sizeof(origin),
                                               &originLength));
    EXPECT_STREQ("ISO 9075", reinterpret_cast<char*>(origin));
    EXPECT_EQ(8, originLength);
    std::memset(origin, 'x', sizeof(origin));
    // SQL_NTS is a negative number and gives no buffer size, so the call is refused before it
    // writes; the refilled buffer proves that.
    EXPECT_EQ(SQL_ERROR, CI::SQLGetDiagField(SQL_HANDLE_ENV, env, 1, SQL_DIAG_MESSAGE_TEXT, origin, SQL_NTS, nullptr));
    EXPECT_EQ('x', origin[0]);
    SQLLEN row = 0;
    // ODBC keeps row numbers for statement records, so asking an environment's record for one is
    // an error.
    EXPECT_EQ(SQL_ERROR, CI::SQLGetDiagField(SQL_HANDLE_ENV, env, 1, SQL_DIAG_ROW_NUMBER, &row, 0, nullptr));
    // One cut and two errors have been returned by now; a count of 1 shows that none of them was
    // added to the handle.
    EXPECT_EQ(1, Records(SQL_HANDLE_ENV, env).size()) << "reading records nothing";
}

TEST_F(NarrowTextTest, LengthsCountBytesOfTheApplicationEncoding)
{
    // Eight characters, eleven bytes in UTF-8.
    const SQLHANDLE connection = ConnectionWithText(u"caf\u00e9 \u00e0 \u00e9");
    // One byte of a buffer goes to the terminator. Five bytes leave four, and the two-byte "é"
    // would need the fourth and fifth, so "caf" remains; six leave five, enough for it; twelve
    // hold all eleven. A null m_written means that nothing may be written, not even a terminator.
    struct Case
    {
        SQLSMALLINT m_bufferLength;
        SQLRETURN m_rc;
        const char* m_written;
    };
    // A message has no next piece: a cut keeps whole characters only.
    for (const Case& c : {Case{0, SQL_SUCCESS_WITH_INFO, nullptr}, Case{5, SQL_SUCCESS_WITH_INFO, "caf"},
                          Case{6, SQL_SUCCESS_WITH_INFO, "caf\xc3\xa9"},
                          Case{12, SQL_SUCCESS, "caf\xc3\xa9 \xc3\xa0 \xc3\xa9"}})
    {
        SQLCHAR text[32];
        std::memset(text, 'x', sizeof(text));
        SQLSMALLINT length = 0;
        EXPECT_EQ(c.m_rc, CI::SQLGetDiagRec(SQL_HANDLE_DBC, connection, 1, nullptr, nullptr, text, c.m_bufferLength,
                                            &length))
            << c.m_bufferLength;
        // The length is that of the whole text whatever was kept, so an application can size its
        // next buffer from it: 11 and one for the terminator.
        EXPECT_EQ(11, length) << c.m_bufferLength;
        if (nullptr == c.m_written)
        {
            EXPECT_EQ('x', text[0]);
        }
        else
        {
            EXPECT_STREQ(c.m_written, reinterpret_cast<char*>(text));
        }
        SQLSMALLINT fieldLength = 0;
        // This call overwrites the buffer, so it has to follow the checks on the text. Its length
        // must agree with that of SQLGetDiagRec.
        CI::SQLGetDiagField(SQL_HANDLE_DBC, connection, 1, SQL_DIAG_MESSAGE_TEXT, text, c.m_bufferLength, &fieldLength);
        EXPECT_EQ(11, fieldLength) << c.m_bufferLength;
    }
    SQLSMALLINT length = 0;
    // A null pointer differs from a buffer of zero bytes: asking for the length alone succeeds,
    // while the zero-byte case above reports a cut.
    EXPECT_EQ(SQL_SUCCESS, CI::SQLGetDiagRec(SQL_HANDLE_DBC, connection, 1, nullptr, nullptr, nullptr, 0, &length));
    EXPECT_EQ(11, length) << "no buffer at all";
}

TEST_F(NarrowTextTest, ACutNameOrMessageNeverEndsInPartOfACharacter)
{
    // A four-byte character first: no buffer below five bytes holds it, so
    // each gets the terminator alone and the cut is reported.
    const SQLHANDLE connection = ConnectionWithText(u"\U0001F600\u00e9x");
    // The characters take four, two and one bytes, so a cut between them can fall after byte 0, 4
    // or 6.
    const char* const whole = "\xf0\x9f\x98\x80\xc3\xa9x";
    // Eight bytes is the first size that holds the text and its terminator; nine shows that spare
    // room changes nothing.
    for (SQLSMALLINT size = 1; size <= 9; ++size)
    {
        SQLCHAR text[16];
        std::memset(text, 'x', sizeof(text));
        SQLSMALLINT length = 0;
        // Size 6 leaves five bytes: the first character fits but just half of "é", so four are
        // kept. Size 7 leaves six, which is both characters without the "x". From 8 on all seven
        // are there.
        const std::size_t expected = (size <= 4) ? 0 : ((size <= 6) ? 4 : ((size <= 7) ? 6 : 7));
        EXPECT_EQ((size <= 7) ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS,
                  CI::SQLGetDiagRec(SQL_HANDLE_DBC, connection, 1, nullptr, nullptr, text, size, &length))
            << size;
        EXPECT_EQ(7, length) << size;
        EXPECT_EQ(std::string(whole, expected), reinterpret_cast<char*>(text)) << size;
        // The array is larger than the biggest size tried, so the byte just past the stated size
        // can be read; it must still hold the fill.
        EXPECT_EQ('x', text[size]) << size << ": nothing past the buffer";
    }
}

TEST_F(NarrowTextTest, HandlesThatAreNotFound)
{
    AllocEnv();
    SQLCHAR state[6];
    SQLWCHAR wideState[6];
    // The order matters: the narrow call must leave no such line in the log, and the wide call
    // with the same arguments writes one. The other way round, the search for its absence would
    // find the wide call's line.
    EXPECT_EQ(SQL_INVALID_HANDLE, CI::SQLGetDiagRec(5, nullptr, 1, state, nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(std::string::npos, DriverLogText().find("Invalid handle."));
    EXPECT_EQ(SQL_INVALID_HANDLE, CI::SQLGetDiagRecW(5, nullptr, 1, wideState, nullptr, nullptr, 0, nullptr));
    EXPECT_NE(std::string::npos, DriverLogText().find("Invalid handle."));
}

TEST_F(NarrowTextTest, NarrowInputBecomesWideTextOrIsRefused)
{
    AllocEnv();
    using Quarn::ODBC::NarrowTextAdapters;
    std::vector<quarn_uint8> wide;
    const SQLCHAR* valid = reinterpret_cast<const SQLCHAR*>("d\xc3\xa9j\xc3\xa0");
    // The result counts code units while the vector holds bytes: six input bytes become four
    // units, eight bytes. No terminator is added, so the string below is built with an explicit
    // length.
    EXPECT_EQ(4, NarrowTextAdapters::ConvertInput(valid, SQL_NTS, false, Quarn::Support::ENC_UTF8, wide));
    EXPECT_EQ(8u, wide.size());
    EXPECT_EQ(u"d\u00e9j\u00e0", std::u16string(reinterpret_cast<const char16_t*>(wide.data()), 4));
    // With the third argument true the given length is not used. Three bytes would be "dé", two
    // units, but the result is 4: the text is read to its terminator.
    EXPECT_EQ(4, NarrowTextAdapters::ConvertInput(valid, 3, true, Quarn::Support::ENC_UTF8, wide));
    // A character beyond the basic plane is a pair of code units; an empty
    // text is no code unit at all.
    const SQLCHAR* beyond = reinterpret_cast<const SQLCHAR*>("a\xf0\x9f\x98\x80" "b");
    EXPECT_EQ(4, NarrowTextAdapters::ConvertInput(beyond, SQL_NTS, false, Quarn::Support::ENC_UTF8, wide));
    EXPECT_EQ(u"a\U0001F600b", std::u16string(reinterpret_cast<const char16_t*>(wide.data()), wide.size() / 2));
    EXPECT_EQ(0, NarrowTextAdapters::ConvertInput(reinterpret_cast<const SQLCHAR*>(""), SQL_NTS, true,
                                                  Quarn::Support::ENC_UTF8, wide));
    // The vector still held the eight bytes of the previous text, so this also shows that a call
    // replaces old content.
    EXPECT_TRUE(wide.empty());
    struct Case
    {
        const char* m_text;
        SQLINTEGER m_length;
        const char* m_state;
        /// The encoding and the byte offset the refusal names.
        std::vector<std::string> m_parameters;
    };
    // The byte 0xFF can start no character, hence offset 0. In the second text "d" is good and the
    // lead byte at offset 1 has nothing after it. A length of -7 is neither a count nor SQL_NTS,
    // so it is refused as a length and names no parameters.
    for (const Case& c : {Case{"\xff\xfe", SQL_NTS, "22018", {"UTF-8", "0"}}, Case{"d\xc3", 2, "22018", {"UTF-8", "1"}},
                          Case{"abc", -7, "HY090", {}}})
    {
        try
        {
            NarrowTextAdapters::ConvertInput(reinterpret_cast<const SQLCHAR*>(c.m_text), c.m_length, false,
                                             Quarn::Support::ENC_UTF8, wide);
            // Reached when nothing was thrown; without it, accepted bad input would pass
            // unnoticed.
            ADD_FAILURE() << "accepted " << c.m_text;
        }
        catch (const Quarn::Support::ErrorException& e)
        {
            EXPECT_STREQ(c.m_state, Quarn::Support::SQLState(e.GetDiagState()).GetState());
            std::vector<std::string> parameters;
            for (const Quarn::Support::quarn_wstring& parameter : e.GetParameterTexts())
            {
                parameters.push_back(parameter.GetAsAnsiString(Quarn::Support::ENC_UTF8));
            }
            EXPECT_EQ(c.m_parameters, parameters);
        }
    }
}

TEST_F(NarrowTextTest, Utf8InputTakesTheUnitsAndRefusalsOfTheRoundTrip)
{
    AllocEnv();
    using Quarn::ODBC::NarrowTextAdapters;
    using Quarn::Support::ENC_UTF8;
    using Quarn::Support::quarn_wstring;
    // Well formed and not, at every width and at the ends of the ranges.
    const std::string cases[] = {
        std::string("a\0b", 3),
        "\xEF\xBB\xBF" "bom",
        "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
        "e\xCC\x81 '\xF0\x9F\x98\x80''s' \xEF\xBF\xBE\xEF\xBF\xBD",
        "\xC0\x80", "\xC1\xBF", "\xE0\x9F\xBF", "\xF0\x8F\xBF\xBF",
        "\xED\xA0\x80", "\xED\xBF\xBF", "\xED\x9F\xBF",
        "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xF8\x88\x80\x80\x80",
        "\x80", "\xBF" "a", "\xE6\x97", "\xF0\x9F\x98", "\xE6" "a" "\xA5", "ok\xC3",
        std::string(70000, 'x') + "\xF0\x9F\x98\x80",
    };
    for (const std::string& text : cases)
    {
        // The round trip through the system's text type is the reference.
        const quarn_wstring decoded(text.data(), static_cast<quarn_int32>(text.size()), ENC_UTF8);
        // The cases do not say which of them are valid. Comparing the bytes decides it here, and
        // both outcomes below require the converter to agree.
        const bool survives = decoded.GetAsAnsiString(ENC_UTF8) == text;
        std::vector<quarn_uint8> wide;
        try
        {
            // The size is passed explicitly, not as SQL_NTS, so the zero byte inside the first
            // case counts as text instead of ending it.
            const quarn_int64 units = NarrowTextAdapters::ConvertInput(
                reinterpret_cast<const SQLCHAR*>(text.data()), static_cast<quarn_int64>(text.size()), false, ENC_UTF8,
                wide);
            EXPECT_TRUE(survives) << "accepted " << text.substr(0, 20);
            EXPECT_EQ(decoded.GetLength(), units);
            EXPECT_EQ(decoded.GetAsPlatformWString(),
                      std::u16string(reinterpret_cast<const char16_t*>(wide.data()), wide.size() / 2));
        }
        catch (const Quarn::Support::ErrorException& e)
        {
            EXPECT_FALSE(survives) << "refused " << text.substr(0, 20);
            EXPECT_STREQ("22018", Quarn::Support::SQLState(e.GetDiagState()).GetState());
            // The offset is where the well-formed text stops: all before it
            // survives the round trip.
            ASSERT_EQ(2u, e.GetParameterTexts().size());
            // The offset arrives as decimal text in the second parameter; the fatal check on the
            // count keeps this index in range. For "ok" followed by a lone lead byte it is 2,
            // below the size of 3.
            const size_t offset = std::stoul(e.GetParameterTexts()[1].GetAsAnsiString(ENC_UTF8));
            ASSERT_LT(offset, text.size()) << text.substr(0, 20);
            const std::string before = text.substr(0, offset);
            // A prefix that took in part of the bad sequence would not come back unchanged, so
            // this shows that the offset is not too far on.
            EXPECT_EQ(before, quarn_wstring(before.data(), static_cast<quarn_int32>(offset), ENC_UTF8).GetAsAnsiString(ENC_UTF8))
                << text.substr(0, 20);
        }
    }
}

TEST_F(NarrowTextTest, AVeryLongTextIsCutWithAMarkAndEveryFormReportsALengthThatFits)
{
    // 100,000 characters, the last ones outside ASCII: kept to its first
    // 4,096 characters, the last three "...", in every form.
    std::u16string text(100000, u'a');
    // The accented characters start at 99,000, far beyond the cut. What is kept is plain ASCII,
    // one byte each, so the narrow forms report the same 4,096 as the wide ones.
    text.replace(99000, 1000, 1000, u'\u00e9');
    const SQLHANDLE connection = ConnectionWithText(text.c_str());
    const SQLSMALLINT kept = 4096;
    struct Case
    {
        const char* m_form;
        SQLSMALLINT m_length;
        SQLRETURN m_rc;
        SQLRETURN m_expected;
    };
    std::vector<Case> cases;
    SQLSMALLINT length = -1;
    // No buffer: nothing is cut.
    cases.push_back({"SQLGetDiagRec", -1,
                     CI::SQLGetDiagRec(SQL_HANDLE_DBC, connection, 1, nullptr, nullptr, nullptr, 0, &length), SQL_SUCCESS});
    // The length is copied after the call has returned. Inside the braces the members are
    // evaluated left to right, so m_length would have been read before the call filled the
    // variable in.
    cases.back().m_length = length;
    SQLWCHAR wide[8];
    cases.push_back({"SQLGetDiagRecW", -1,
                     CI::SQLGetDiagRecW(SQL_HANDLE_DBC, connection, 1, nullptr, nullptr, wide, 8, &length),
                     SQL_SUCCESS_WITH_INFO});
    cases.back().m_length = length;
    SQLCHAR narrow[8];
    cases.push_back({"SQLGetDiagField", -1,
                     CI::SQLGetDiagField(SQL_HANDLE_DBC, connection, 1, SQL_DIAG_MESSAGE_TEXT, narrow, 8, &length),
                     SQL_SUCCESS_WITH_INFO});
    cases.back().m_length = length;
    // The wide field function counts bytes, both for the buffer (8 units are 16) and for the
    // result: 8,192 bytes, halved below to compare with the others.
    cases.push_back({"SQLGetDiagFieldW (bytes)", -1,
                     CI::SQLGetDiagFieldW(SQL_HANDLE_DBC, connection, 1, SQL_DIAG_MESSAGE_TEXT, wide, 16, &length),
                     SQL_SUCCESS_WITH_INFO});
    cases.back().m_length = length / 2;
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.m_expected, c.m_rc) << c.m_form;
        EXPECT_EQ(kept, c.m_length) << c.m_form;
    }

    // One unit more than the kept text, for the terminator, so this read is complete and returns
    // plain success.
    std::vector<SQLWCHAR> whole(kept + 1);
    ASSERT_EQ(SQL_SUCCESS, CI::SQLGetDiagRecW(SQL_HANDLE_DBC, connection, 1, nullptr, nullptr, whole.data(),
                                              static_cast<SQLSMALLINT>(whole.size()), &length));
    // Index 4,092 is the last character of the original text; the three dots fill 4,093 to 4,095.
    EXPECT_EQ(u'a', whole[kept - 4]);
    EXPECT_EQ((std::u16string(u"...")), std::u16string(whole.begin() + kept - 3, whole.begin() + kept));
}
