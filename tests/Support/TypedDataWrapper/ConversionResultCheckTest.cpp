// What Check makes of a conversion result: warnings posted, errors thrown or
// posted, the out-of-range parameters, the custom SQLSTATE path.
#include <gtest/gtest.h>

#include <vector>

#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/IWarningListener.h"
#include "Support/TypedDataWrapper/ConversionResult.h"

namespace QuarnConversionResultCheckTest {

using namespace Quarn::Support;

// Calls Check with a listener, a column, a row and a throw flag, and observes both ways a result
// can leave it: as a diagnostic collected by the listener or as an exception. Check returns false
// for the warnings and true for the errors it posts. Each test owns its listener, so the counts
// cover that test's calls alone.
class CollectingListener : public IWarningListener
{
public:
    // Stores a copy, so the diagnostics can be read after Check has returned.
    void Post(const PostedDiagnostic& in_diagnostic) override { m_posted.push_back(in_diagnostic); }

    std::vector<PostedDiagnostic> m_posted;
};

TEST(ConversionResultCheckTest, WarningsArePostedEvenWhenAskedToThrow)
{
    CollectingListener listener;
    // The throw flag is true here, yet a warning is still posted and the call returns false.
    EXPECT_FALSE(ConversionResult::MAKE_STRING_RIGHT_TRUNCATION().Check(&listener, 2, 7, true));
    EXPECT_FALSE(ConversionResult::MAKE_FRACTIONAL_TRUNCATION(1).Check(&listener, 2, 7, true));
    // An assertion that ends the test, because the lines below index into the vector.
    ASSERT_EQ(2u, listener.m_posted.size());
    EXPECT_FALSE(listener.m_posted[0].m_isError);
    EXPECT_EQ(DIAG_STR_RIGHT_TRUNC_WARNING, listener.m_posted[0].m_diagState);
    EXPECT_EQ(quarn_wstring(u"StrRightTrunc"), listener.m_posted[0].m_messageKey);
    // Check takes the column before the row, so the arguments 2 and 7 arrive as column 2 and row
    // 7.
    EXPECT_EQ(7, listener.m_posted[0].m_rowNumber);
    EXPECT_EQ(2, listener.m_posted[0].m_columnNumber);
    EXPECT_EQ(DIAG_FRACTIONAL_TRUNC, listener.m_posted[1].m_diagState);
}

TEST(ConversionResultCheckTest, ErrorsAreThrownOrPosted)
{
    CollectingListener listener;
    EXPECT_TRUE(ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST().Check(&listener, 1, 1, false));
    ASSERT_EQ(1u, listener.m_posted.size());
    EXPECT_TRUE(listener.m_posted[0].m_isError);
    EXPECT_EQ(DIAG_INVALID_CHAR_VAL_FOR_CAST, listener.m_posted[0].m_diagState);
    try
    {
        ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST().Check(&listener, 1, 1, true);
        // Reached only when Check returns instead of throwing.
        FAIL();
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ(DIAG_INVALID_CHAR_VAL_FOR_CAST, e.GetDiagState());
        EXPECT_EQ(quarn_wstring(u"InvalidCharValForCast"), e.GetMessageKeyOrText());
    }
    // Still the one diagnostic from the first call: an error that is thrown is not posted as well.
    EXPECT_EQ(1u, listener.m_posted.size());
}

TEST(ConversionResultCheckTest, OutOfRangeNamesColumnAndRow)
{
    CollectingListener listener;
    // The parameters are column, then row, and a zero becomes "Unknown": column 0 with row 5 gives
    // "Unknown" and "5".
    EXPECT_TRUE(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(0).Check(&listener, 0, 5, false));
    ASSERT_EQ(1u, listener.m_posted.size());
    EXPECT_EQ(DIAG_NUMERIC_VAL_OUT_OF_RANGE, listener.m_posted[0].m_diagState);
    ASSERT_EQ(2u, listener.m_posted[0].m_parameters.size());
    EXPECT_EQ(quarn_wstring(u"Unknown"), listener.m_posted[0].m_parameters[0]);
    EXPECT_EQ(quarn_wstring(u"5"), listener.m_posted[0].m_parameters[1]);
    try
    {
        // The reverse case on the throwing path: column 3 with row 0 gives "3" and "Unknown",
        // carried by the exception.
        ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(1).Check(&listener, 3, 0, true);
        FAIL();
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ(DIAG_NUMERIC_VAL_OUT_OF_RANGE, e.GetDiagState());
        ASSERT_EQ(2u, e.GetParameterTexts().size());
        EXPECT_EQ(quarn_wstring(u"3"), e.GetParameterTexts()[0]);
        EXPECT_EQ(quarn_wstring(u"Unknown"), e.GetParameterTexts()[1]);
    }
}

TEST(ConversionResultCheckTest, CustomStateCarriesItsSqlState)
{
    CollectingListener listener;
    // With CONV_CUSTOM_STATE the SQLSTATE given here is reported as it stands, and 101 comes back
    // as the component id.
    const ConversionResult custom(quarn_wstring(u"MyKey"), false, 101, CONV_CUSTOM_STATE, 2, 2, SQLState("HY000"));
    EXPECT_TRUE(custom.Check(&listener, 1, 2, false));
    ASSERT_EQ(1u, listener.m_posted.size());
    EXPECT_STREQ("HY000", listener.m_posted[0].m_sqlState.GetState());
    EXPECT_EQ(101, listener.m_posted[0].m_componentId);
    try
    {
        custom.Check(&listener, 1, 2, true);
        FAIL();
    }
    catch (const ErrorException& e)
    {
        EXPECT_STREQ("HY000", e.GetSQLState().GetState());
    }
}

TEST(ConversionResultCheckTest, TheDataStoreIntervalResultHasNoMapping)
{
    CollectingListener listener;
    // The throw flag is false, but a state without a mapping throws anyway, and as
    // SupportException rather than ErrorException.
    EXPECT_THROW(ConversionResult::DSI_INVALID_MULTI_FIELD_INTERVAL_CONVERSION_RESULT().Check(&listener, 1, 1, false),
                 SupportException);
    // The exception leaves before anything reaches the listener.
    EXPECT_TRUE(listener.m_posted.empty());
}

TEST(ConversionResultCheckTest, PreformattedErrorsCarryTheirText)
{
    CollectingListener listener;
    EXPECT_TRUE(ConversionResult::MAKE_NULL_IND_PTR_NOT_SUPPLIED().Check(&listener, 1, 1, false));
    ASSERT_EQ(1u, listener.m_posted.size());
    // A preformatted diagnostic is marked as such and has -1 as its component id, while its
    // diagnostic state is still set.
    EXPECT_TRUE(listener.m_posted[0].m_isPreformatted);
    EXPECT_EQ(-1, listener.m_posted[0].m_componentId);
    EXPECT_EQ(DIAG_INDICATOR_VAR_REQD, listener.m_posted[0].m_diagState);
}

} // namespace QuarnConversionResultCheckTest
