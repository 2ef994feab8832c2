// Posted diagnostic records and exceptions: each form of record survives the
// trip through an exception and back, an exception's SQLSTATE, key, ready
// text and position reach the record, and a listener that keeps no locale
// answers the default one.
#include <gtest/gtest.h>

#include "Support/Exceptions/ErrorException.h"
#include "Support/IWarningListener.h"

namespace QuarnPostedDiagnosticTest {

using namespace Quarn::Support;

// Builds a record with every field chosen by the caller except the position, which is fixed at row
// 3, column 2. The two numbers differ so that swapping row and column on the way through an
// exception would be noticed.
PostedDiagnostic Record(bool in_isError, DiagState in_state, const char* in_sqlState, quarn_int32 in_component,
                        const char16_t* in_key, bool in_preformatted, std::vector<quarn_wstring> in_parameters)
{
    PostedDiagnostic record;
    record.m_isError = in_isError;
    record.m_diagState = in_state;
    // A null text leaves the SQLSTATE unset. It must not reach the SQLState constructor, which
    // asserts on null.
    if (in_sqlState)
    {
        record.m_sqlState = SQLState(in_sqlState);
    }
    record.m_componentId = in_component;
    record.m_messageKey = in_key;
    record.m_isPreformatted = in_preformatted;
    // The list was taken by value, so it can be moved into the record without touching the
    // caller's.
    record.m_parameters = std::move(in_parameters);
    record.m_rowNumber = 3;
    record.m_columnNumber = 2;
    return record;
}

TEST(PostedDiagnosticTest, EveryRecordFormSurvivesTheTripThroughAnException)
{
    // Only records in the form that the way back produces can compare equal. A record with an
    // SQLSTATE therefore has DIAG_INVALID as its state, and one with a ready text has component
    // -1; other values there would be replaced on the trip.
    const std::vector<PostedDiagnostic> records = {
        Record(false, DIAG_STR_RIGHT_TRUNC_WARNING, nullptr, 2, u"StrRightTrunc", false, {}),
        Record(false, DIAG_OPT_VAL_CHANGED, nullptr, 3, u"WithParams", false, {u"a", u"b"}),
        Record(true, DIAG_INVALID, "42S02", 4, u"NoTable", false, {u"t"}),
        Record(false, DIAG_GENERAL_WARNING, nullptr, -1, u"A ready text", true, {}),
        Record(true, DIAG_INVALID, "HY000", -1, u"Another ready text", true, {}),
    };
    for (const PostedDiagnostic& record : records)
    {
        // Adds the record's key to each failure message in this pass, which tells the records
        // apart.
        SCOPED_TRACE(record.m_messageKey.GetAsAnsiString(ENC_UTF8));
        // The kind is handed over separately because FromErrorException takes it from its caller:
        // the same exception can be posted as an error or as a warning.
        const PostedDiagnostic back =
            PostedDiagnostic::FromErrorException(record.ToErrorException(), record.m_isError);
        EXPECT_EQ(record.m_isError, back.m_isError);
        EXPECT_EQ(record.m_diagState, back.m_diagState);
        EXPECT_EQ(record.m_sqlState, back.m_sqlState);
        EXPECT_EQ(record.m_componentId, back.m_componentId);
        EXPECT_EQ(record.m_messageKey, back.m_messageKey);
        EXPECT_EQ(record.m_isPreformatted, back.m_isPreformatted);
        EXPECT_EQ(record.m_parameters, back.m_parameters);
        EXPECT_EQ(record.m_rowNumber, back.m_rowNumber);
        EXPECT_EQ(record.m_columnNumber, back.m_columnNumber);
    }
}

TEST(PostedDiagnosticTest, TheExceptionCarriesWhatTheRecordSays)
{
    const ErrorException keyed =
        Record(false, DIAG_FRACTIONAL_TRUNC, nullptr, 3, u"Key", false, {u"p"}).ToErrorException();
    EXPECT_EQ(DIAG_FRACTIONAL_TRUNC, keyed.GetDiagState());
    // The record has a diagnostic state and no SQLSTATE, so the exception must not claim a custom
    // one.
    EXPECT_FALSE(keyed.HasCustomSQLState());
    EXPECT_EQ(3, keyed.GetComponentId());
    EXPECT_EQ(quarn_wstring(u"Key"), keyed.GetMessageKeyOrText());
    ASSERT_EQ(1u, keyed.GetParameterTexts().size());
    EXPECT_EQ(3, keyed.GetRowNumber());
    EXPECT_EQ(2, keyed.GetColumnNumber());

    // With DIAG_INVALID as the state, the SQLSTATE text is what the exception is built from, and
    // it comes out unchanged.
    const ErrorException custom = Record(true, DIAG_INVALID, "01004", 3, u"Key", false, {}).ToErrorException();
    EXPECT_STREQ("01004", custom.GetSQLState().GetState());

    const ErrorException text = Record(false, DIAG_GENERAL_WARNING, nullptr, -1, u"Done", true, {}).ToErrorException();
    EXPECT_TRUE(text.HasPreformattedMessage());
    EXPECT_EQ(quarn_wstring(u"Done"), text.GetMessageKeyOrText());
    // A record has no native code to pass on, so the ready text gets 0.
    EXPECT_EQ(0, text.GetLocalizableDiagnostic().GetNativeErrorCode());

    // Neither a state nor an SQLSTATE: the general state of the record's kind.
    const PostedDiagnostic bareWarning = Record(false, DIAG_INVALID, nullptr, 3, u"K", false, {});
    const PostedDiagnostic bareError = Record(true, DIAG_INVALID, nullptr, 3, u"K", false, {});
    // The two records differ only in kind, so the state chosen here can come from nothing but
    // m_isError.
    EXPECT_EQ(DIAG_GENERAL_WARNING, bareWarning.ToErrorException().GetDiagState());
    EXPECT_EQ(DIAG_GENERAL_ERROR, bareError.ToErrorException().GetDiagState());
}

TEST(PostedDiagnosticTest, AnExceptionBecomesARecordOfEitherKind)
{
    const ErrorException custom(SQLState("42000"), 4, u"Syntax", std::vector<quarn_wstring>{u"near x"}, 5, 6);
    const PostedDiagnostic error = PostedDiagnostic::FromErrorException(custom, true);
    EXPECT_TRUE(error.m_isError);
    // The record stores DIAG_INVALID next to a custom SQLSTATE, which marks the SQLSTATE as the
    // one to use when it is turned back into an exception.
    EXPECT_EQ(DIAG_INVALID, error.m_diagState);
    EXPECT_STREQ("42000", error.m_sqlState.GetState());
    EXPECT_EQ(4, error.m_componentId);
    // The parameter texts are copied over as they are, and the position 5, 6 replaces the record's
    // defaults.
    EXPECT_EQ(std::vector<quarn_wstring>{quarn_wstring(u"near x")}, error.m_parameters);
    EXPECT_EQ(5, error.m_rowNumber);
    EXPECT_EQ(6, error.m_columnNumber);

    const ErrorException text(PreformattedMessageTag(), DIAG_GENERAL_WARNING, 77, u"Ready");
    const PostedDiagnostic warning = PostedDiagnostic::FromErrorException(text, false);
    EXPECT_FALSE(warning.m_isError);
    EXPECT_TRUE(warning.m_isPreformatted);
    // A ready text belongs to no component, which the record shows as -1. Its text takes the place
    // of the key, and m_isPreformatted tells the two apart.
    EXPECT_EQ(-1, warning.m_componentId);
    EXPECT_EQ(quarn_wstring(u"Ready"), warning.m_messageKey);
    EXPECT_EQ(DIAG_GENERAL_WARNING, warning.m_diagState);
    // The exception was built from a diagnostic state, so the record carries that state and leaves
    // its SQLSTATE unset.
    EXPECT_FALSE(warning.m_sqlState.IsSet());
}

// Overrides Post alone, so both locale calls in the test reach the base class.
class PlainListener : public IWarningListener
{
public:
    void Post(const PostedDiagnostic&) override {}
};

TEST(PostedDiagnosticTest, AListenerWithoutALocaleAnswersTheDefault)
{
    PlainListener listener;
    // The call is accepted without an error but nothing is stored, so GetLocale below still gives
    // the default.
    listener.SetLocale("fr-FR");
    EXPECT_EQ("en-US", listener.GetLocale());
}

} // namespace QuarnPostedDiagnosticTest
