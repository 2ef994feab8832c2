// Tests of shared libraries: opening a library and the executable, symbol
// look-up with and without failures, and the display form of paths.
#include "Support/PlatformAbstraction/SharedLibrary.h"

#include "PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Quarn::Support;
using platform_test::ErrorKeyOf;
using platform_test::Text;

namespace shared_library_test
{
// Copies the exception's parameter texts into std::u16string, in the order the exception holds
// them, so that the tests can compare them by index with u"" literals.
std::vector<std::u16string> ParametersOf(const ErrorException& in_exception)
{
    std::vector<std::u16string> texts;
    for (const quarn_wstring& text : in_exception.GetParameterTexts())
    {
        texts.push_back(Text(text));
    }
    return texts;
}
}
using namespace shared_library_test;

TEST(SharedLibraryTest, OpensALibraryAndFindsItsSymbols)
{
    SharedLibrary library(quarn_wstring(u"libm.so.6"), nullptr);
    typedef double (*Cosine)(double);
    // GetSymbol hands back an untyped address, so the cast must match the C signature of cos.
    // Calling it with 0.0 and getting 1.0 shows that the address is the right function.
    Cosine cosine = reinterpret_cast<Cosine>(library.GetSymbol("cos", true));
    ASSERT_NE(nullptr, cosine);
    EXPECT_DOUBLE_EQ(1.0, cosine(0.0));
    // The flag decides how a missing symbol is reported: false gives null, true throws.
    EXPECT_EQ(nullptr, library.GetSymbol("no_such_symbol_here", false));
    try
    {
        library.GetSymbol("no_such_symbol_here", true);
        FAIL() << "no exception";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ(DIAG_GENERAL_ERROR, e.GetDiagState());
        // ErrorKeyOf takes a callable that throws, so the caught exception is thrown again inside
        // a lambda.
        EXPECT_EQ("LibFunctLoadErr", ErrorKeyOf([&] { throw e; }));
        const std::vector<std::u16string> parameters = ParametersOf(e);
        ASSERT_EQ(3u, parameters.size());
        EXPECT_EQ(u"\"libm.so.6\"", parameters[0]);
        EXPECT_EQ(u"no_such_symbol_here", parameters[1]);
        // The last text depends on the system, so it only has to be non-empty.
        EXPECT_FALSE(parameters[2].empty());
    }
}

TEST(SharedLibraryTest, MissingLibraryReportsItsEscapedPath)
{
    const quarn_wstring path(u"/nonexistent/lib\"quoted\".so");
    try
    {
        SharedLibrary library(path, nullptr);
        FAIL() << "no exception";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("LibLoadErr", ErrorKeyOf([&] { throw e; }));
        const std::vector<std::u16string> parameters = ParametersOf(e);
        ASSERT_EQ(2u, parameters.size());
        // Each of the two quotes inside the path is doubled and the whole is wrapped in quotes.
        EXPECT_EQ(u"\"/nonexistent/lib\"\"quoted\"\".so\"", parameters[0]);
        EXPECT_NE(std::u16string::npos, parameters[1].find(u"No such file"));
    }
}

TEST(SharedLibraryTest, TheExecutable)
{
    EXPECT_EQ(nullptr, SharedLibrary::LoadSymbolFromLibrary("Quarn_GetStepKey", false, nullptr));
    // The C library is in the executable's global scope.
    EXPECT_NE(nullptr, SharedLibrary::LoadSymbolFromLibrary("strlen", false, nullptr));
    EXPECT_EQ("MainProcFunctLoadErr",
              ErrorKeyOf([] { SharedLibrary::LoadSymbolFromLibrary("no_such_symbol_here", true, nullptr); }));
}

TEST(SharedLibraryTest, Escape)
{
    // A default-constructed string and an empty one are told apart: the first shows as a marker
    // without quotes, the second as a bare pair of quotes.
    EXPECT_EQ(u"<NULL>", Text(SharedLibrary::Escape(quarn_wstring())));
    EXPECT_EQ(u"\"\"", Text(SharedLibrary::Escape(quarn_wstring(u""))));
    EXPECT_EQ(u"\"a\"\"b\"", Text(SharedLibrary::Escape(quarn_wstring(u"a\"b"))));
}
