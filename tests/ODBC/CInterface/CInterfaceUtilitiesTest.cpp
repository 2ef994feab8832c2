// Text at the edge between the driver manager and the driver, the string
// extraction into application buffers, and the decoding of conversion
// lengths.
#include <gtest/gtest.h>

#include <cstring>

#include "DSI/Startup/SharedSingletonManager.h"
#include "ODBC/CInterface/CInterfaceUtilities.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/QuarnWStringHelper.h"
#include "ODBCTestFixture.h"
#include "Support/Exceptions/ErrorException.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;
using namespace QuarnOdbcTest;

namespace EdgeTextTestDetail
{
    class EdgeTextTest : public OdbcFixture
    {
    protected:
        // The manager is started after the base fixture and stopped before it, so the two are
        // taken down in the reverse order.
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

        // Gives the bytes of the text in the machine's own byte order with one zero code unit
        // behind them: "AB" becomes 2 * (2 + 1) = 6 bytes, the last two zero.
        static std::vector<quarn_uint8> Wide(const std::u16string& in_text)
        {
            std::vector<quarn_uint8> bytes(2 * (in_text.size() + 1), 0);
            std::memcpy(bytes.data(), in_text.data(), 2 * in_text.size());
            return bytes;
        }
    };

    // Passes only if the call throws an ErrorException whose state is HY090. A call that returns
    // is a failure, and an exception of another type is not caught here.
    void ExpectInvalidLength(const std::function<void()>& in_call)
    {
        try
        {
            in_call();
            ADD_FAILURE() << "accepted";
        }
        catch (const ErrorException& e)
        {
            EXPECT_STREQ("HY090", SQLState(e.GetDiagState()).GetState());
        }
    }
}

using namespace EdgeTextTestDetail;

TEST_F(EdgeTextTest, WideInputIsCopiedWholeAndNegativeLengthsAreRefused)
{
    const std::u16string text = u"0123456789";
    std::vector<quarn_uint8> copy;
    const SQLWCHAR* input = reinterpret_cast<const SQLWCHAR*>(text.c_str());
    // The result counts characters and the vector holds bytes: 10 characters make 20 bytes, with
    // no terminator in the copy. The vector is reused below, so each call must also replace its
    // old size.
    EXPECT_EQ(10, CInterfaceUtilities::CopySQLWCHARBufferFromDriverManager(input, SQL_NTS, copy));
    EXPECT_EQ(20u, copy.size());
    EXPECT_EQ(4, CInterfaceUtilities::CopySQLWCHARBufferFromDriverManager(input, 4, copy));
    EXPECT_EQ(8u, copy.size());
    EXPECT_EQ(0, std::memcmp(copy.data(), text.data(), 8));
    EXPECT_EQ(0, CInterfaceUtilities::CopySQLWCHARBufferFromDriverManager(input, 0, copy));
    // SQL_NTS is -3 and has a meaning of its own, so the list goes round it with a value on either
    // side.
    for (SQLINTEGER bad : {-1, -4, -100})
    {
        ExpectInvalidLength([&] { CInterfaceUtilities::CopySQLWCHARBufferFromDriverManager(input, bad, copy); });
    }
}

TEST_F(EdgeTextTest, WideResultsAreCutToWholeCodeUnitsWithATerminator)
{
    struct Case
    {
        std::u16string m_source;
        // Counts bytes or characters, as m_inBytes says, and includes the terminator. Eight bytes
        // are four code units, which leaves three for text: "ABCD" becomes "ABC".
        quarn_int32 m_destinationLength;
        bool m_inBytes;
        bool m_truncated;
        std::u16string m_written;
    };
    const std::vector<Case> cases = {
        {u"ABCDE", 4, false, true, u"ABC"},   // a column name in a 4-character buffer
        {u"ABCD", 8, true, true, u"ABC"},     // 10 bytes needed, 8 given
        {u"ABCD", 10, true, false, u"ABCD"},  // exactly enough
        {u"ABCD", 5, false, false, u"ABCD"},
        {u"AB", 1, false, true, u""},
    };
    for (const Case& c : cases)
    {
        char16_t buffer[16];
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        bool truncated = false;
        // The source length is given in the same unit as the destination length, without the
        // terminator: "ABCD" is 8 in bytes and 4 in characters.
        const quarn_int32 length = static_cast<quarn_int32>(c.m_inBytes ? 2 * c.m_source.size() : c.m_source.size());
        CInterfaceUtilities::CopySQLWCHARBufferToDriverManager(Wide(c.m_source), length, buffer, c.m_destinationLength,
                                                               c.m_inBytes, truncated, true);
        EXPECT_EQ(c.m_truncated, truncated);
        EXPECT_EQ(c.m_written, std::u16string(buffer)) << c.m_destinationLength;
        // For "ABC" the terminator is at index 3, so index 4 must still hold the fill character.
        EXPECT_EQ(u'#', buffer[c.m_written.size() + 1]) << "nothing beyond the terminator";
    }
}

TEST_F(EdgeTextTest, NarrowResultsAreCutOnABytewithATerminator)
{
    const std::u16string text = u"h\u00e9llo"; // 6 bytes in UTF-8
    SQLSMALLINT length = 99;
    bool truncated = true;
    CInterfaceUtilities::ConvertSQLWCHARToSQLCHAR(text.c_str(), 5, nullptr, 10, &length, false, truncated);
    EXPECT_EQ(99, length) << "no destination, no length";

    SQLCHAR buffer[16];
    CInterfaceUtilities::ConvertSQLWCHARToSQLCHAR(text.c_str(), 5, buffer, 16, &length, false, truncated);
    EXPECT_EQ(6, length);
    EXPECT_FALSE(truncated);
    EXPECT_STREQ("h\xc3\xa9llo", reinterpret_cast<char*>(buffer));
    // Four bytes hold three of text and the terminator: "h" and the two bytes of the second
    // character. The length stays at the 6 bytes of the whole text.
    CInterfaceUtilities::ConvertSQLWCHARToSQLCHAR(text.c_str(), 5, buffer, 4, &length, false, truncated);
    EXPECT_EQ(6, length);
    EXPECT_TRUE(truncated);
    EXPECT_STREQ("h\xc3\xa9", reinterpret_cast<char*>(buffer));

    // And the other way, into wide text.
    char16_t wide[16] = {};
    bool failed = true;
    const SQLCHAR* narrow = reinterpret_cast<const SQLCHAR*>("h\xc3\xa9llo");
    // The result is in bytes and leaves out the terminator: five characters give 10, halved here
    // to 5.
    EXPECT_EQ(5, CInterfaceUtilities::ConvertSQLCHARToSQLWCHAR(narrow, SQL_NTS, wide, sizeof(wide), true, failed) / 2);
    EXPECT_FALSE(failed);
    EXPECT_EQ(text, std::u16string(wide));
    EXPECT_EQ(0, CInterfaceUtilities::ConvertSQLCHARToSQLWCHAR(nullptr, SQL_NTS, wide, sizeof(wide), true, failed));
}

TEST_F(EdgeTextTest, ExtractionReportsTheFullLengthAndWarnsOnceWhenItCuts)
{
    DiagManager diag(nullptr);
    const quarn_wstring text(u"abcdef");
    SQLSMALLINT length = 0;
    bool truncated = true;
    QuarnWStringHelper::DoExtract(text, true, nullptr, static_cast<quarn_int16>(0), &length, &diag, &truncated);
    EXPECT_EQ(6, length);
    EXPECT_FALSE(truncated);
    EXPECT_EQ(0, diag.GetRecordCount());

    char16_t buffer[8];
    quarn_int32 bytes = 0;
    // With false the lengths count bytes. Eight bytes hold "abc" and its terminator, while the
    // whole text needs 12. The cut leaves one 01004 record, the first in this diagnostics manager.
    QuarnWStringHelper::DoExtract(text, false, buffer, static_cast<quarn_int32>(8), &bytes, &diag, &truncated);
    EXPECT_EQ(12, bytes) << "byte lengths for byte buffers";
    EXPECT_TRUE(truncated);
    EXPECT_EQ(std::u16string(u"abc"), std::u16string(buffer));
    EXPECT_EQ(1, diag.GetRecordCount());
    EXPECT_TRUE(diag.HasSQLState(SQLState("01004")));

    DiagManager quiet(nullptr);
    // The diagnostics manager is optional: without one, the cut is reported through the flag
    // alone.
    QuarnWStringHelper::DoExtract(text, true, buffer, static_cast<quarn_int16>(3), &length, nullptr, &truncated);
    EXPECT_TRUE(truncated);
    EXPECT_EQ(0, quiet.GetRecordCount());

    // A negative length is refused only when there is a buffer it would describe; the call after
    // this one passes the same -1 with a null buffer and still gets the length.
    ExpectInvalidLength([&] {
        QuarnWStringHelper::DoExtract(text, true, buffer, static_cast<quarn_int16>(-1), &length, &diag, nullptr);
    });
    QuarnWStringHelper::DoExtract(text, true, nullptr, static_cast<quarn_int16>(-1), &length, &diag, nullptr);
    EXPECT_EQ(6, length) << "a negative length without a buffer is harmless";
}
