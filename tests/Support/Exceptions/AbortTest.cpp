// quarn_abort, the Support assertion and TABORT: each ends the process with
// its report on standard error (and in the trace when it is on).

#include <gtest/gtest.h>

#include "Support/QuarnAssert.h"
#include "TAbort.h"
#include "Tools/TracedProcess.h"

namespace QuarnAbortTest {

// The report quotes this function's name and the asserted expression, so renaming either the
// function or its parameter breaks the patterns below.
void FailAnAssertion(int in_count)
{
    QUARN_ASSERT(in_count > 10);
}

TEST(QuarnAbort, FailedAssertionEndsTheProcessWithItsReport)
{
    // In this style the child process runs the test again from its start, so statements ahead of
    // EXPECT_DEATH are executed in the child as well.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(FailAnAssertion(3),
                 "quarn_abort\\(\\) called from FailAnAssertion\\(\\) at .*AbortTest\\.cpp:[0-9]+ for reason: "
                 "Assertion Failed: in_count > 10\n"
                 "Current stack trace:\n"
                 "(.|\n)*");
}

TEST(QuarnAbort, UnknownFunctionAndLiteralPercentInTheReason)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The text put in for %s is not formatted a second time, so its own %s and %d must come out
    // unchanged. A null function name is reported as <UNKNOWN>.
    EXPECT_DEATH(Quarn::Support::quarn_abort(nullptr, "file.cpp", 12, "reason %s", "with %s and %d inside"),
                 "quarn_abort\\(\\) called from <UNKNOWN> at file\\.cpp:12 for reason: reason with %s and %d inside\n");
}

TEST(QuarnAbort, InvalidEnumValue)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(QUARN_INVALID_ENUM(42), "for reason: Invalid enum value 42\n");
}

TEST(QuarnAbort, ReportAndStackGoToTheTrace)
{
    const std::string path = QuarnTestTrace::TraceFilePath("abort");
    // Clears the log of an earlier run, which could otherwise satisfy the searches below. The
    // child repeats this before it aborts, so its own report survives.
    QuarnTestTrace::RemoveOldFile(path + ".log");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The variable is set inside the death statement, so only the child traces and the parent's
    // environment stays as it was.
    EXPECT_DEATH(
        {
            ::setenv("TR4CE", ("1:" + path).c_str(), 1);
            FailAnAssertion(0);
        },
        "Assertion Failed: in_count > 10");
    // EXPECT_DEATH has waited for the child to end, so the log can be read here.
    const std::string trace = QuarnTestTrace::ReadFile(path + ".log");
    EXPECT_NE(std::string::npos,
              trace.find("::quarn_abort_impl:")) << trace;
    EXPECT_NE(std::string::npos, trace.find("for reason: Assertion Failed: in_count > 10")) << trace;
    EXPECT_NE(std::string::npos, trace.find("Current stack trace:")) << trace;
}

void AbortWithTools(int in_size)
{
    TABORT("Assertion failed: %s", "in_size < 4");
    (void)in_size;
}

TEST(TAbort, ReportsAndEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(AbortWithTools(9),
                 "TABORT called at .*AbortTest\\.cpp:[0-9]+ in AbortWithTools: \n\n"
                 "Assertion failed: in_size < 4\n"
                 "Current stack trace:\n");
    EXPECT_DEATH(TASSERT(1 == 2), "\n\nAssertion failed: 1 == 2\n");
}

TEST(TAbort, EndsTheProcessEvenWhenPrintingFails)
{
    // A wide argument that cannot be converted makes the formatting fail.
    const wchar_t unconvertible[] = { static_cast<wchar_t>(0x7FFFFFFF), 0 };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The fallback report quotes the macro's arguments as source text, so the pattern depends on
    // the name of the local array.
    EXPECT_DEATH(TABORT("%ls", unconvertible),
                 "Exception occurred while attempting to print/trace \\[\"%ls\", unconvertible\\]\n"
                 "Current stack trace:\n");
}

} // namespace QuarnAbortTest
