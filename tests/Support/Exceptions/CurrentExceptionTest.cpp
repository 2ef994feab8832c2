// The current-exception helpers: whatever a catch (...) caught becomes an
// ErrorException, a diagnostic or a text; and the throw trace.

#include <gtest/gtest.h>

#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/IMessageSource.h"
#include "Support/QuarnAssert.h"
#include "Tools/TracedProcess.h"

#include <cstdlib>
#include <stdexcept>

namespace QuarnCurrentExceptionTest {

using namespace Quarn::Support;

// Throws a copy of its argument and asks for the diagnostic while the handler is still active,
// since the helper reads the exception being handled and takes no exception argument. MessageOf
// below does the same for the text form. The tests pass one value of each kind through these two
// templates and compare what comes back.
template <typename T>
LocalizableDiagnostic DiagnosticOf(const T& in_thrown)
{
    try
    {
        // The thrown type is the deduced one after array decay: DiagnosticOf("pointer") deduces
        // char[8] but throws a const char*, so string literals exercise the pointer handlers.
        throw in_thrown;
    }
    catch (...)
    {
        // The 9 is the native error code for exceptions that bring none of their own. The
        // preformatted cases read it back.
        return ErrorException::GetCurrentExceptionLocalizableDiagnostic(9);
    }
}

// With the default null source the text must come from the exception itself; with a source, a key
// is looked up. The locale "xx" never shows in a result, because FixedMessageSource ignores it.
template <typename T>
quarn_wstring MessageOf(const T& in_thrown, IMessageSource* in_source = nullptr)
{
    try
    {
        throw in_thrown;
    }
    catch (...)
    {
        return GetCurrentExceptionMessage(in_source, "xx");
    }
}

// The text tells which overload was called: only the one with parameters adds " with " and the
// first parameter. That overload uses at(0), so calling it with an empty list throws instead of
// returning a text.
class FixedMessageSource : public IMessageSource
{
public:
    quarn_int32 GetNativeErrorCode(const quarn_wstring&, quarn_int32) override { return 0; }
    quarn_wstring LoadMessage(const quarn_string&, const quarn_wstring& in_key, quarn_int32,
                              const std::vector<quarn_wstring>& in_parameters, quarn_int32& out_code) override
    {
        out_code = 1;
        return u"text of " + in_key + quarn_wstring(u" with ") + in_parameters.at(0);
    }
    quarn_wstring LoadMessage(const quarn_string&, const quarn_wstring& in_key, quarn_int32, quarn_int32& out_code) override
    {
        out_code = 1;
        return u"text of " + in_key;
    }
};

TEST(CurrentException, DiagnosticOfEveryThrownKind)
{
    // Each row pairs a converted exception with its expected text. Narrow, char16_t and wchar_t
    // strings are separate thrown types and need a row each; the int matches no known type and
    // gets the fixed text.
    const std::pair<LocalizableDiagnostic, const char16_t*> preformatted[] = {
        { DiagnosticOf(std::runtime_error("boom")), u"boom" },
        { DiagnosticOf(std::string("narrow")), u"narrow" },
        { DiagnosticOf(std::u16string(u"wide")), u"wide" },
        { DiagnosticOf(quarn_wstring(u"quarn")), u"quarn" },
        { DiagnosticOf("pointer"), u"pointer" },
        { DiagnosticOf(u"wide pointer"), u"wide pointer" },
        { DiagnosticOf(L"wchar_t pointer"), u"wchar_t pointer" },
        { DiagnosticOf(42), u"Unknown exception type." },
    };
    for (const auto& c : preformatted)
    {
        EXPECT_TRUE(c.first.IsPreformatted()) << quarn_wstring(c.second).GetAsAnsiString(ENC_UTF8);
        EXPECT_EQ(c.second, c.first.GetMessageKey().GetAsPlatformWString());
        EXPECT_EQ(9, c.first.GetNativeErrorCode());
    }

    // An exception that already carries a diagnostic keeps its key and parameters. Its native code
    // is not asked for, because a diagnostic that is not preformatted asserts when asked without a
    // message source.
    const LocalizableDiagnostic fromError =
        DiagnosticOf(SupportException(SupportError(QU_ERR_SWAP_LIMIT), std::vector<quarn_wstring>{ u"p" }));
    EXPECT_EQ(u"SwapLimitErr", fromError.GetMessageKey().GetAsPlatformWString());
    EXPECT_EQ(1u, fromError.GetParameters().size());

    const LocalizableDiagnostic fromDiagnostic = DiagnosticOf(LocalizableDiagnostic(101, u"Own"));
    EXPECT_EQ(u"Own", fromDiagnostic.GetMessageKey().GetAsPlatformWString());
    EXPECT_EQ(101, fromDiagnostic.GetComponentId());

    // A bare LocalizableString has no key of its own, so it becomes the single parameter of a
    // WrapperMessage diagnostic under the Support component.
    const LocalizableDiagnostic wrapped = DiagnosticOf(LocalizableString(quarn_wstring(u"bare")));
    EXPECT_EQ(u"WrapperMessage", wrapped.GetMessageKey().GetAsPlatformWString());
    EXPECT_EQ(SUPPORT_ERROR, wrapped.GetComponentId());
    // ASSERT stops the test here if the list is empty, before the next line indexes it.
    ASSERT_EQ(1u, wrapped.GetParameters().size());
    EXPECT_EQ(u"bare", wrapped.GetParameters()[0].ToString().GetAsPlatformWString());
}

TEST(CurrentException, AsErrorException)
{
    try
    {
        // The function name, file and line make three parameters, which is the count expected
        // after the conversion.
        throw InvalidOperationException(SupportError(QU_ERR_INVALID_OPR), MakeInvalidOperationParameters("F", "f.cpp", 3));
    }
    catch (...)
    {
        const ErrorException e = ErrorException::GetCurrentExceptionAsErrorException();
        EXPECT_EQ(u"InvalidOperation", e.GetLocalizableDiagnostic().GetMessageKey().GetAsPlatformWString());
        EXPECT_EQ(3u, e.GetParameterTexts().size());
    }
    try
    {
        throw std::logic_error("logic");
    }
    catch (...)
    {
        // A standard exception has no state or position, so the result gets the general error
        // state and row -1. Its what() becomes the ready text and the argument 5 the native code.
        const ErrorException e = ErrorException::GetCurrentExceptionAsErrorException(5);
        EXPECT_EQ(DIAG_GENERAL_ERROR, e.GetDiagState());
        EXPECT_EQ(-1, e.GetRowNumber());
        EXPECT_EQ(u"logic", e.ToString().GetAsPlatformWString());
        EXPECT_EQ(5, e.GetLocalizableDiagnostic().GetNativeErrorCode());
    }
}

TEST(CurrentException, MessageWithAndWithoutSource)
{
    FixedMessageSource source;
    const ErrorException error(DIAG_GENERAL_ERROR, SUPPORT_ERROR, u"Key");
    // Without a source the message is the same as the exception's own ToString.
    EXPECT_EQ(error.ToString(), MessageOf(error));
    EXPECT_EQ(u"text of Key", MessageOf(error, &source).GetAsPlatformWString());
    const LocalizableDiagnostic diagnostic(SUPPORT_ERROR, u"Diag", std::vector<quarn_wstring>{ u"x" });
    // The diagnostic has a parameter, so the lookup takes the longer overload: "text of " + "Diag"
    // + " with " + "x".
    EXPECT_EQ(u"text of Diag with x", MessageOf(diagnostic, &source).GetAsPlatformWString());
    EXPECT_EQ(diagnostic.ToString(), MessageOf(diagnostic));
    EXPECT_EQ(u"what", MessageOf(std::invalid_argument("what")).GetAsPlatformWString());
    EXPECT_EQ(u"Unknown exception type.", MessageOf(3.5).GetAsPlatformWString());
}

TEST(CurrentException, MessageNoFail)
{
    try
    {
        throw u"wide literal \u00E9";
    }
    catch (...)
    {
        // Starts as true, so the check below passes only if the call itself clears the flag.
        bool failed = true;
        const char* text = quarn_getCurrentExceptionMessageNoFail(&failed);
        EXPECT_FALSE(failed);
        // The wide text comes back as UTF-8: U+00E9 turns into the two bytes C3 A9.
        EXPECT_STREQ("wide literal \xC3\xA9", text);
        // The caller owns the returned buffer and releases it with free, which needs the const
        // cast.
        std::free(const_cast<char*>(text));
    }
}

TEST(CurrentException, ThrowSitesTraceTheirExpression)
{
    const std::string path = QuarnTestTrace::TraceFilePath("throw");
    // A log left by an earlier run could satisfy the searches below, so it goes first. The path is
    // kept without ".log", which is added wherever the file is touched.
    QuarnTestTrace::RemoveOldFile(path + ".log");
    QUARN_RUN_TRACED("1:" + path, "", {
        try
        {
            // The trace is expected to hold the argument as written in the source, type name and
            // quotes included, and not just the what() text. The handler keeps the exception from
            // leaving the traced block.
            QUARN_THROW(std::runtime_error("thrown here"));
        }
        catch (const std::runtime_error&)
        {
        }
    });
    const std::string trace = QuarnTestTrace::ReadFile(path + ".log");
    EXPECT_NE(std::string::npos, trace.find("Throwing: std::runtime_error(\"thrown here\")")) << trace;
    EXPECT_NE(std::string::npos, trace.find("Current stack trace:")) << trace;
}

TEST(CurrentException, ErrorTraceWritesTheExceptionText)
{
    const std::string path = QuarnTestTrace::TraceFilePath("error");
    QuarnTestTrace::RemoveOldFile(path + ".log");
    QUARN_RUN_TRACED("1:" + path, "", {
        try
        {
            throw ProductException(u"TracedKey");
        }
        catch (...)
        {
            QUARN_ERROR_TRACE(ErrorException::GetCurrentExceptionAsErrorException());
        }
    });
    const std::string trace = QuarnTestTrace::ReadFile(path + ".log");
    // The diagnostic's text stands inside the quoted Message field, so in the log the quotes
    // around the key have a backslash before them.
    EXPECT_NE(std::string::npos, trace.find("Exception: Unformatted ErrorException: {Message=\"LocalizableDiagnostic("
                                            "MessageKey=\\\"TracedKey\\\"")) << trace;
}

} // namespace QuarnCurrentExceptionTest
