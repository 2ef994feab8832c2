// The parameter-list and diagnostic builders: every parameter form, keeping
// and spending a builder, and the macros of the throw sites.

#include <gtest/gtest.h>

#include "Support/Exceptions/LocalizableDiagnosticBuilder.h"
#include "Support/Exceptions/SupportException.h"

#include <functional>

namespace QuarnDiagnosticBuilderTest {

using namespace Quarn::Support;

// Turns every parameter into its text in list order, so that one vector comparison checks the
// count, the order and the contents. A nested diagnostic shows up in its log form.
std::vector<std::u16string> Texts(const LocalizableStringVec& in_parameters)
{
    std::vector<std::u16string> texts;
    for (const LocalizableString& parameter : in_parameters)
    {
        texts.push_back(parameter.ToString().GetAsPlatformWString());
    }
    return texts;
}

TEST(LocalizableStringVecBuilder, EveryParameterForm)
{
    // Ten parameters follow although 8 is passed here, so the number is not an upper limit.
    LocalizableStringVecBuilder builder(8);
    // Forms with a length take just that many units: 3 Latin-1 bytes give "été" and drop " and
    // more", and u"abcdef" with 2 gives "ab". QUARN_NTS reads up to the terminator. The integer is
    // the largest 64-bit value, which a signed conversion would print as -1.
    builder.AddParameter(quarn_wstring(u"wide"))
        .AddParameter(quarn_string("narrow"))
        .AddParameter("pointer")
        .AddParameter(std::u16string(u"u16"))
        .AddParameter("\xE9t\xE9 and more", 3, ENC_LATIN1)
        .AddParameter("nts", QUARN_NTS, ENC_UTF8)
        .AddParameter(u"abcdef", 2)
        .AddParameter(u"whole")
        .AddParameter(static_cast<quarn_uint64>(18446744073709551615ULL))
        .AddParameter(LocalizableDiagnostic(SUPPORT_ERROR, u"Nested"));
    EXPECT_EQ(std::vector<std::u16string>({ u"wide", u"narrow", u"pointer", u"u16", u"\u00E9t\u00E9", u"nts", u"ab",
                                            u"whole", u"18446744073709551615",
                                            u"LocalizableDiagnostic(MessageKey=\"Nested\" ComponentID=3)" }),
              Texts(builder.GetParameters()));
    // Narrow and wide literals can be mixed in one macro call.
    EXPECT_EQ(std::vector<std::u16string>({ u"a", u"b", u"c" }), Texts(QRV_LOCALIZABLE_STRING_VEC3("a", u"b", "c")));
}

TEST(LocalizableDiagnosticBuilder, KeepAndSpend)
{
    LocalizableDiagnosticBuilder builder(101, u"Key", 2);
    builder.AddParameter("one").AddParameter(static_cast<quarn_uint64>(2));
    // Passing true leaves the parameters in the builder, so the next Build gives an equal
    // diagnostic. The call without an argument further down hands them over and ends the builder's
    // use.
    const LocalizableDiagnostic first = builder.Build(true);
    const LocalizableDiagnostic second = builder.Build(true);
    EXPECT_EQ(first.ToString(), second.ToString());
    EXPECT_EQ(u"LocalizableDiagnostic(MessageKey=\"Key\" ComponentID=101 Params=[one, 2])",
              first.ToString().GetAsPlatformWString());

    const LocalizableDiagnostic last = builder.Build();
    EXPECT_EQ(first.ToString(), last.ToString());
    EXPECT_EQ(101, last.GetComponentId());
    EXPECT_EQ(2u, last.GetParameters().size());

    // A spent builder refuses further use.
    const std::pair<const char16_t*, std::function<void()>> uses[] = {
        { u"LocalizableDiagnosticBuilder::AddParameter", [&]() { builder.AddParameter("x"); } },
        { u"LocalizableDiagnosticBuilder::Build", [&]() { builder.Build(true); } },
    };
    // Each use is stored as a function and runs only here, inside the try. The paired name is
    // expected as the first of the three InvalidOperation parameters.
    for (const auto& use : uses)
    {
        try
        {
            use.second();
            // ADD_FAILURE records the failure and carries on, so the second use is still tried if
            // the first did not throw.
            ADD_FAILURE() << "a spent builder was used";
        }
        catch (const InvalidOperationException& e)
        {
            EXPECT_EQ(u"InvalidOperation", e.GetLocalizableDiagnostic().GetMessageKey().GetAsPlatformWString());
            ASSERT_EQ(3u, e.GetParameterTexts().size());
            EXPECT_EQ(use.first, e.GetParameterTexts()[0].GetAsPlatformWString());
        }
    }
}

TEST(LocalizableDiagnosticBuilder, NullKeyIsRefused)
{
    try
    {
        // A default-constructed quarn_wstring is null, and the constructor refuses it before any
        // builder exists.
        LocalizableDiagnosticBuilder builder(SUPPORT_ERROR, quarn_wstring());
        FAIL() << "a null key was accepted";
    }
    catch (const InvalidOperationException& e)
    {
        ASSERT_EQ(3u, e.GetParameterTexts().size());
        EXPECT_EQ(u"LocalizableDiagnosticBuilder::LocalizableDiagnosticBuilder",
                  e.GetParameterTexts()[0].GetAsPlatformWString());
    }
}

TEST(LocalizableDiagnosticBuilder, Macros)
{
    // The component prints as its number, and Params is left out altogether when there are no
    // parameters.
    EXPECT_EQ(u"LocalizableDiagnostic(MessageKey=\"K\" ComponentID=4)",
              QRV_LOCALIZABLE_DIAG(SQL_ENGINE_ERROR, u"K").ToString().GetAsPlatformWString());
    // Six different texts, so a swapped or dropped macro argument would show in the comparison.
    const LocalizableDiagnostic six = QRV_LOCALIZABLE_DIAG6(SUPPORT_ERROR, u"K", "1", "2", "3", "4", "5", "6");
    EXPECT_EQ(std::vector<std::u16string>({ u"1", u"2", u"3", u"4", u"5", u"6" }), Texts(six.GetParameters()));
}

} // namespace QuarnDiagnosticBuilderTest
