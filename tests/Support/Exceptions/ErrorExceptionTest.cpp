// ErrorException: the log text of ToString, message lookup through a message
// source and its cache, what(), row and column setters, the Support error
// table and exception classes, and the checked size cast.

#include <gtest/gtest.h>

#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/LocalizableDiagnosticBuilder.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/IMessageSource.h"

#include <map>

namespace QuarnErrorExceptionTest {

using namespace Quarn::Support;

// Gives the platform's char16_t string, so that results compare directly with u"" literals.
std::u16string U(const quarn_wstring& in_string)
{
    return in_string.GetAsPlatformWString();
}

// Messages are "<locale>:<key>" followed by "(<param>)" for each parameter;
// the native error code counts the lookups.
class RecordingMessageSource : public IMessageSource
{
public:
    // Adds 1000 to the component, so a code that came from here (1003 for component 3) can't be
    // mistaken for a lookup count.
    quarn_int32 GetNativeErrorCode(const quarn_wstring& in_messageKey, quarn_int32 in_componentId) override
    {
        return 1000 + in_componentId;
    }

    quarn_wstring LoadMessage(
        const quarn_string& in_locale,
        const quarn_wstring& in_messageKey,
        quarn_int32 in_componentId,
        const std::vector<quarn_wstring>& in_parameters,
        quarn_int32& out_nativeErrorCode) override
    {
        // Goes through the overload without parameters, so a message with parameters still counts
        // as one lookup.
        quarn_wstring text = LoadMessage(in_locale, in_messageKey, in_componentId, out_nativeErrorCode);
        for (const quarn_wstring& parameter : in_parameters)
        {
            text += u"(" + parameter + quarn_wstring(u")");
        }
        return text;
    }

    quarn_wstring LoadMessage(
        const quarn_string& in_locale,
        const quarn_wstring& in_messageKey,
        quarn_int32 in_componentId,
        quarn_int32& out_nativeErrorCode) override
    {
        // Counts before it assigns: the first lookup reports code 1. Tests read m_lookups to see
        // whether a text came from the source or from the exception's cache.
        out_nativeErrorCode = ++m_lookups;
        return quarn_wstring(in_locale) + quarn_wstring(u":") + in_messageKey;
    }

    quarn_int32 m_lookups = 0;
};

TEST(ErrorException, ToStringOfAnUnformattedException)
{
    const ErrorException plain(DIAG_GENERAL_ERROR, SUPPORT_ERROR, u"SomeKey");
    // No row or column was given, and both print as UNKNOWN. The diagnostic's own text sits in a
    // quoted field, so its inner quotes are escaped.
    EXPECT_EQ(u"Unformatted ErrorException: {Message=\"LocalizableDiagnostic(MessageKey=\\\"SomeKey\\\" "
              u"ComponentID=3)\" ComponentID=3' RowNumber=UNKNOWN ColumnNumber=UNKNOWN DiagState=63}",
              U(plain.ToString()));
    EXPECT_STREQ("Unformatted ErrorException: {Message=\"LocalizableDiagnostic(MessageKey=\\\"SomeKey\\\" "
                 "ComponentID=3)\" ComponentID=3' RowNumber=UNKNOWN ColumnNumber=UNKNOWN DiagState=63}",
                 plain.what());

    // Used as a parameter below, where it must print its key, component and parameters inside the
    // outer list.
    const LocalizableDiagnostic nested(SQL_ENGINE_ERROR, u"Inner", std::vector<quarn_wstring>{ u"x" });
    const ErrorException withParams(
        DIAG_STR_RIGHT_TRUNC_ERR,
        LocalizableDiagnosticBuilder(101, u"Say \"hi\"").AddParameter(u"p1").AddParameter(nested).Build(),
        0, 7);
    // Each level of quoting puts one backslash before a quote and leaves existing backslashes
    // alone. The quotes around hi pass two levels and end up with two backslashes; those around
    // Inner pass only the outer one and have one. Row 0 is a real position and prints as 0, not as
    // UNKNOWN.
    EXPECT_EQ(u"Unformatted ErrorException: {Message=\"LocalizableDiagnostic(MessageKey=\\\"Say \\\\\"hi\\\\\"\\\" "
              u"ComponentID=101 Params=[p1, LocalizableDiagnostic(MessageKey=\\\"Inner\\\" ComponentID=4 Params=[x])])\" "
              u"ComponentID=101' RowNumber=0 ColumnNumber=7 DiagState=30}",
              U(withParams.ToString()));

    // An exception built from an SQLSTATE prints it as CustomState and still reports the general
    // error state, 63. Column -1 prints as UNKNOWN although the row is known.
    const ErrorException custom(SQLState("42S02"), 101, u"NoTable", 12, -1);
    EXPECT_EQ(u"Unformatted ErrorException: {Message=\"LocalizableDiagnostic(MessageKey=\\\"NoTable\\\" "
              u"ComponentID=101)\" ComponentID=101' RowNumber=12 ColumnNumber=UNKNOWN CustomState=\"42S02\" "
              u"DiagState=63}",
              U(custom.ToString()));
    EXPECT_TRUE(custom.HasCustomSQLState());
    EXPECT_FALSE(plain.HasCustomSQLState());
}

TEST(ErrorException, PreformattedExceptionsAreTheirText)
{
    const ErrorException e(PreformattedMessageTag(), DIAG_INVALID_ATTR_VAL, 77, u"Final text");
    EXPECT_EQ(u"Final text", U(e.ToString()));
    EXPECT_TRUE(e.HasPreformattedMessage());
    EXPECT_EQ(u"Final text", U(e.GetMessageKeyOrText()));
    RecordingMessageSource source;
    EXPECT_EQ(u"Final text", U(e.GetMessageText(&source, "en-US")));
    // The ready text was returned without asking the source, even though one was passed.
    EXPECT_EQ(0, source.m_lookups);
    EXPECT_EQ(77, e.GetLocalizableDiagnostic().GetNativeErrorCode());
    EXPECT_EQ(0, e.GetComponentId());
    EXPECT_STREQ("Final text", e.what());

    const ErrorException withState(PreformattedMessageTag(), SQLState("HY000"), 5, u"T");
    // An SQLSTATE given as text is kept for GetSQLState; it does not choose the diagnostic state,
    // which stays the general error.
    EXPECT_EQ(DIAG_GENERAL_ERROR, withState.GetDiagState());
    EXPECT_STREQ("HY000", withState.GetSQLState().GetState());
}

TEST(ErrorException, MessageLookupIsCachedAndSharedWithWhat)
{
    const ErrorException e(
        DIAG_GENERAL_ERROR,
        LocalizableDiagnosticBuilder(SUPPORT_ERROR, u"Outer")
            .AddParameter(u"plain")
            .AddParameter(LocalizableDiagnostic(SUPPORT_ERROR, u"Inner"))
            .Build());
    EXPECT_FALSE(e.HasPreformattedMessage());
    // Calling what() before any lookup must not fix the text for good: it gives the log form here
    // and the looked-up message later.
    const char* before = e.what();
    // Position 0 means that the text starts with this phrase.
    EXPECT_EQ(0, std::string(before).find("Unformatted ErrorException"));

    RecordingMessageSource source;
    // The nested diagnostic is looked up first, then the outer message.
    EXPECT_EQ(u"fr:Outer(plain)(fr:Inner)", U(e.GetMessageText(&source, "fr")));
    EXPECT_EQ(2, source.m_lookups);
    // The first successful lookup decides the text. Asking again in "de" returns the French one,
    // and the count stays at 2, so the locale matters only on the first call.
    EXPECT_EQ(u"fr:Outer(plain)(fr:Inner)", U(e.GetMessageText(&source, "de")));
    EXPECT_EQ(2, source.m_lookups);
    EXPECT_TRUE(e.HasPreformattedMessage());
    // Once the cache is filled the exception acts as preformatted, so this call, ToString and
    // what() all give the message and no longer the key or the log form.
    EXPECT_EQ(u"fr:Outer(plain)(fr:Inner)", U(e.GetMessageKeyOrText()));
    EXPECT_EQ(u"fr:Outer(plain)(fr:Inner)", U(e.ToString()));
    EXPECT_STREQ("fr:Outer(plain)(fr:Inner)", e.what());

    // A copy shares the cache; what() stays valid across later fills.
    const ErrorException copy(e);
    const char* text = copy.what();
    ASSERT_EQ(2u, copy.GetParameterTexts().size());
    EXPECT_EQ(u"plain", U(copy.GetParameterTexts()[0]));
    // Parameter texts are not localized: the nested diagnostic appears in its log form here,
    // although the cached message holds "fr:Inner" in its place.
    EXPECT_EQ(0, copy.GetParameterTexts()[1].Find(u"LocalizableDiagnostic(MessageKey=\"Inner\""));
    // The pointer was taken before the parameter texts were built and must still read the same.
    EXPECT_STREQ("fr:Outer(plain)(fr:Inner)", text);
}

TEST(ErrorException, LookupWithoutMessageSource)
{
    const ErrorException e(DIAG_GENERAL_ERROR, SUPPORT_ERROR, u"Key");
    // A null source gives a fixed text and does not throw. That text is cached like any other, so
    // the real source passed below can no longer replace it.
    EXPECT_EQ(u"Cannot create a message with a NULL message source.", U(e.GetMessageText(nullptr, "")));
    EXPECT_STREQ("Cannot create a message with a NULL message source.", e.what());
    RecordingMessageSource source;
    EXPECT_EQ(u"Cannot create a message with a NULL message source.", U(e.GetMessageText(&source, "en")));
}

TEST(ErrorException, RowAndColumnOverwriteRules)
{
    // Row 3 is known and column -1 is not, which gives the setters one case of each.
    ErrorException e(DIAG_GENERAL_ERROR, SUPPORT_ERROR, u"Key", 3, -1);
    // Without the overwrite flag a known position stays: 5 is ignored and the row remains 3. The
    // column starts at -1, so the first plain call sets it to 9 and the later 1 is ignored.
    e.SetRowNumber(5);
    EXPECT_EQ(3, e.GetRowNumber());
    e.SetRowNumber(5, true);
    EXPECT_EQ(5, e.GetRowNumber());
    e.SetColumnNumber(9);
    EXPECT_EQ(9, e.GetColumnNumber());
    e.SetColumnNumber(1);
    EXPECT_EQ(9, e.GetColumnNumber());
}

TEST(ErrorException, NativeErrorCodesOfDiagnostics)
{
    RecordingMessageSource source;
    const LocalizableDiagnostic key(SUPPORT_ERROR, u"Key");
    // The code of a keyed diagnostic comes from the source: 1000 + 3.
    EXPECT_EQ(1003, key.GetNativeErrorCode(&source));
    EXPECT_FALSE(key.IsPreformatted());
    // Without a source a keyed diagnostic has no code to give and asserts. EXPECT_DEATH runs the
    // call in a child process, so the test itself goes on.
    EXPECT_DEATH(key.GetNativeErrorCode(), "Assertion Failed: Should never be called, is not preformatted!");
    const LocalizableDiagnostic preformatted(u"Text", 42);
    // A preformatted diagnostic keeps its own code and does not take the source's, which would be
    // above 1000 for a positive component.
    EXPECT_EQ(42, preformatted.GetNativeErrorCode(&source));
    EXPECT_TRUE(preformatted.GetParameters().empty());
}

TEST(SupportError, TableRowsAndBounds)
{
    struct Case
    {
        SupportErrorType m_type;
        DiagState m_state;
        const char16_t* m_key;
    };
    // Rows picked from across the table, each with the state and key it must yield. An entry
    // inserted or removed in the enum but not in the table would shift the rows after it and show
    // up here.
    const Case cases[] = {
        { QU_ERR_STR_RIGHT_TRUNC, static_cast<DiagState>(4), u"StrRightTrunc" },
        { QU_ERR_NUMERIC_VAL_OUT_OF_RANGE, static_cast<DiagState>(32), u"NumericValOutOfRange" },
        { QU_ERR_TDW_NUMERIC_STRING, static_cast<DiagState>(37), u"TDWNumericStringError" },
        { QU_ERR_INVALID_PARAM_SQL_TYPE, static_cast<DiagState>(66), u"InvalidParamSqlDataType" },
        { QU_ERR_OUT_OF_MEM_TO_SERIALIZE, static_cast<DiagState>(73), u"OutOfMemToSerialize" },
        { QU_ERR_PROCESS_HANDLE, DIAG_GENERAL_ERROR, u"ProcessHandleError" },
    };
    for (const Case& c : cases)
    {
        const SupportError error(c.m_type);
        EXPECT_EQ(c.m_state, error.GetDiagState()) << c.m_type;
        EXPECT_EQ(c.m_key, U(error.GetMessageKey())) << c.m_type;
        // The table knows nothing of positions, so an error built from a type alone has row and
        // column -1.
        EXPECT_EQ(-1, error.GetRowNum());
        EXPECT_EQ(-1, error.GetColumnNum());
    }
    // Every row of the table is in place.
    for (int type = QU_ERR_MIN; type <= QU_ERR_MAX; ++type)
    {
        // A type without a table row would have a null key. The loop covers both ends of the
        // range, and the two checks after it step outside.
        EXPECT_FALSE(SupportError(static_cast<SupportErrorType>(type)).GetMessageKey().IsNull());
    }
    EXPECT_DEATH(SupportError(static_cast<SupportErrorType>(79)), "Assertion Failed: in_errType <= QU_ERR_MAX");
    EXPECT_DEATH(SupportError(static_cast<SupportErrorType>(-1)), "Assertion Failed: in_errType >= QU_ERR_MIN");
}

TEST(SupportException, ClassesCarryTheirErrors)
{
    // The braces are needed: with parentheses the line would declare a function taking a
    // SupportError named QU_ERR_NUMERIC_VAL_OUT_OF_RANGE.
    const SupportException range{ SupportError(QU_ERR_NUMERIC_VAL_OUT_OF_RANGE) };
    EXPECT_EQ(static_cast<DiagState>(32), range.GetDiagState());
    EXPECT_EQ(u"NumericValOutOfRange", U(range.GetLocalizableDiagnostic().GetMessageKey()));
    EXPECT_EQ(SUPPORT_ERROR, range.GetComponentId());
    EXPECT_EQ(-1, range.GetRowNumber());
    EXPECT_EQ(-1, range.GetColumnNumber());
    EXPECT_FALSE(range.HasMessageParams());

    const ProductException product(u"GetFileErr");
    // A product exception is given only a key and takes the general error state and the Support
    // component.
    EXPECT_EQ(DIAG_GENERAL_ERROR, product.GetDiagState());
    EXPECT_EQ(SUPPORT_ERROR, product.GetComponentId());
    EXPECT_FALSE(product.HasMessageParams());

    const SupportException withTexts(SupportError(QU_ERR_LIB_LOAD), std::vector<quarn_wstring>{ u"libx.so", u"why" });
    // The texts come back in the order given, which matters because messages refer to parameters
    // by position.
    EXPECT_EQ(std::vector<quarn_wstring>({ u"libx.so", u"why" }), withTexts.GetParameterTexts());

    // Catching goes by type.
    EXPECT_THROW(throw BadPrecisionException(SupportError(QU_ERR_PREC_EXCEEDED)), BadTypeMetadataException);
    // EXPECT_THROW accepts a derived type, so these two checks hold the inheritance that handlers
    // of the base classes depend on.
    EXPECT_THROW(throw StartupInitException(u"Key"), ProductException);
    try
    {
        // The macro supplies the file and line of this spot as the two parameters.
        QUARN_THROW_INVALID_ARGUMENT();
    }
    catch (const InvalidArgumentException& e)
    {
        EXPECT_EQ(u"InvalidArgument", U(e.GetLocalizableDiagnostic().GetMessageKey()));
        ASSERT_EQ(2u, e.GetParameterTexts().size());
        // Find gives -1 when nothing matches. The name is searched for, not compared, because the
        // file text may carry a directory.
        EXPECT_NE(-1, e.GetParameterTexts()[0].Find(u"ErrorExceptionTest.cpp"));
        const std::u16string line = U(e.GetParameterTexts()[1]);
        // An empty string would also pass the digits-only check below, since find_first_not_of
        // then returns npos too.
        EXPECT_FALSE(line.empty());
        EXPECT_EQ(std::u16string::npos, line.find_first_not_of(u"0123456789")) << e.GetParameterTexts()[1].GetAsAnsiString(ENC_UTF8);
    }
}

TEST(CheckedSizeCast, RangeOfAnUnsigned32BitSize)
{
    // 4294967295 is 2^32 - 1, the largest value that fits; 4294967296 in the failure list is the
    // first that does not. Zero is accepted and -1 refused, so both edges are tested from both
    // sides.
    EXPECT_EQ(4294967295u, CheckedSizeCast(4294967295LL, "F", "file.cpp", 1));
    EXPECT_EQ(0u, CheckedSizeCast(0, "F", "file.cpp", 1));
    const std::pair<quarn_int64, const char16_t*> failures[] = {
        { -1, u"trying to assign a negative number to an unsigned type." },
        { 4294967296LL, u"due to being outside the bound of the new type." },
    };
    for (const auto& failure : failures)
    {
        try
        {
            CheckedSizeCast(failure.first, "Caller", "file.cpp", 12);
            // Reached only when the cast did not throw; it names the value and lets the loop go
            // on.
            ADD_FAILURE() << failure.first;
        }
        catch (const ErrorException& e)
        {
            EXPECT_EQ(u"NumberCastError", U(e.GetLocalizableDiagnostic().GetMessageKey()));
            ASSERT_EQ(7u, e.GetParameterTexts().size());
            // The reason sits at index 3, followed by the caller's name and the line passed in.
            // The line is kept as text, so 12 is compared with "12".
            EXPECT_EQ(failure.second, U(e.GetParameterTexts()[3]));
            EXPECT_EQ(u"Caller", U(e.GetParameterTexts()[4]));
            EXPECT_EQ(u"12", U(e.GetParameterTexts()[5]));
        }
    }
}

} // namespace QuarnErrorExceptionTest
