// The connection-string syntax: separators, white space, braces and their
// escapes, precedence of DRIVER and DSN, duplicate keys, failures, and the
// builders.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Support/ConnectionSettingParser.h"
#include "Support/Exceptions/SupportException.h"

namespace QuarnConnectionSettingParserTest {

using namespace Quarn::Support;

// One parse with both of its output maps: settings holds values with the outer braces stripped and
// doubled braces undone, raw holds them as written. For Y={} settings has an empty value and raw
// has {}.
struct Parsed
{
    bool isDriver = false;
    DSIConnSettingRequestMap settings;
    DSIConnSettingRequestMap raw;
};

// Starts every parse with empty maps. A SupportException passes straight through and the partly
// filled maps are lost with it, so the failure tests call the parser directly.
Parsed Parse(const char16_t* in_text)
{
    Parsed p;
    p.isDriver = ConnectionSettingParser::ParseConnectionString(quarn_wstring(in_text), p.settings, p.raw);
    return p;
}

std::string Utf8(const quarn_wstring& in_text)
{
    return in_text.GetAsAnsiString(ENC_UTF8);
}

// Keeps the map's own iteration order, so expected pairs must be listed in that order. Keys come
// out in the spelling they were stored with.
std::vector<std::pair<std::string, std::string>> Entries(const DSIConnSettingRequestMap& in_map)
{
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& [key, value] : in_map)
    {
        entries.emplace_back(Utf8(key), Utf8(value.GetWStringValue()));
    }
    return entries;
}

typedef std::vector<std::pair<std::string, std::string>> Pairs;

// Whichever of DRIVER and DSN comes first decides the result, in any letter case, and other keys
// before it do not count. With neither present the result is false, the same as for a DSN.
TEST(ConnectionSettingParserTest, DriverOrDsnPrecedence)
{
    EXPECT_FALSE(Parse(u"DSN=a;DRIVER={b}").isDriver);
    EXPECT_TRUE(Parse(u"DRIVER={b};DSN=a").isDriver);
    EXPECT_TRUE(Parse(u"HOST=x;driver=y;DSN=z").isDriver);
    EXPECT_FALSE(Parse(u"HOST=x").isDriver);
    EXPECT_FALSE(Parse(u"").isDriver);
}

TEST(ConnectionSettingParserTest, SeparatorsAndWhiteSpace)
{
    EXPECT_EQ((Pairs{{"KEY", "v"}}), Entries(Parse(u" ; ;KEY=v").settings));
    EXPECT_TRUE(Parse(u";").settings.empty());
    EXPECT_TRUE(Parse(u"").settings.empty());
    // A blank tail is accepted after one separator, but the same tail after two is among the
    // malformed texts below.
    EXPECT_EQ((Pairs{{"KEY", "v"}}), Entries(Parse(u"KEY=v; ").settings));
    EXPECT_EQ((Pairs{{"KEY", "v "}}), Entries(Parse(u"KEY=v ").settings));
    EXPECT_EQ((Pairs{{"KEY", "v"}}), Entries(Parse(u"KEY=v").settings));
    // Blanks before a value are dropped while those after it belong to the value, so this gives "v
    // ". The key is trimmed at both ends; a blank inside a key, as in A B, stays.
    EXPECT_EQ((Pairs{{"KEY", "v "}}), Entries(Parse(u" KEY = v ;").settings));
    EXPECT_EQ((Pairs{{"KEY", ""}}), Entries(Parse(u"KEY=").settings));
    EXPECT_EQ((Pairs{{"A B", "1"}}), Entries(Parse(u"A B=1").settings));
    EXPECT_EQ((Pairs{{"A", "1"}, {"B", "2"}}), Entries(Parse(u"A=1;\tB=2;;").settings));
}

// What the scanner skips as blank is exactly what is trimmed off a key:
// the information separators are blanks, white space beyond ASCII is not.
TEST(ConnectionSettingParserTest, OneDefinitionOfBlankForSkippingAndTrimming)
{
    const struct
    {
        const char16_t* m_text;
        // Expected text is UTF-8. U+3000 comes back as the bytes E3 80 80 because it is kept as a
        // key, which is why that text parses while a lone \x1c before the equals sign fails for
        // want of a key.
        Pairs m_settings;
    } cases[] = {
        {u"\x1c;a=b", {{"a", "b"}}},
        {u"\x1f a \x1c=\x1d v", {{"a", "v"}}},
        {u"\x0b\x0c KEY\r\n=1", {{"KEY", "1"}}},
        {u"\u3000=1", {{"\xE3\x80\x80", "1"}}},
        {u"K\u2028=1", {{"K\xE2\x80\xA8", "1"}}},
        {u"\u00a0K=1", {{"\xC2\xA0K", "1"}}},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.m_settings, Entries(Parse(c.m_text).settings)) << Utf8(quarn_wstring(c.m_text));
    }
}

TEST(ConnectionSettingParserTest, BracedValuesAndTheirRawForm)
{
    // Inside braces a semicolon is plain text and }} stands for one brace, so {a;b}}c} reads as
    // a;b}c. Outside braces nothing is unescaped, so X keeps both of its braces.
    Parsed p = Parse(u"OPT={a;b}}c};X=a}}b;Y={}");
    EXPECT_EQ((Pairs{{"OPT", "a;b}c"}, {"X", "a}}b"}, {"Y", ""}}), Entries(p.settings));
    EXPECT_EQ((Pairs{{"OPT", "{a;b}}c}"}, {"X", "a}}b"}, {"Y", "{}"}}), Entries(p.raw));
    // The closing brace ends the value at once and the next key starts right behind it, without a
    // separator. That key runs up to the equals sign, so it takes in the semicolon and becomes
    // y;B.
    EXPECT_EQ((Pairs{{"A", "x"}, {"y;B", "z"}}), Entries(Parse(u"A={x}y;B=z").settings));
    // A brace opens a quoted value only as the value's first character.
    EXPECT_EQ((Pairs{{"A", "x{y"}}), Entries(Parse(u"A=x{y").settings));
    EXPECT_EQ((Pairs{{"OPT", "abc"}}), Entries(Parse(u"OPT={abc}").settings));
    EXPECT_EQ((Pairs{{"K", "\xC3\xA9t\xC3\xA9"}}), Entries(Parse(u"K={\u00e9t\u00e9}").settings));
}

TEST(ConnectionSettingParserTest, FirstOccurrenceOfAKeyWins)
{
    Parsed p = Parse(u"key=1;KEY={2};Key=3");
    // Keys match without regard to case, and the first one keeps both its spelling and its value.
    // The raw map follows the same rule, so {2} appears in neither.
    EXPECT_EQ((Pairs{{"key", "1"}}), Entries(p.settings));
    EXPECT_EQ((Pairs{{"key", "1"}}), Entries(p.raw));
}

TEST(ConnectionSettingParserTest, MalformedTextsFail)
{
    // In X={a}} the two braces read as one escaped brace, which leaves the value unclosed. The
    // texts with \x1c, \x1d and \x1f fail because a key made only of blanks is trimmed to nothing.
    for (const char16_t* text : {u"KEY", u"=v", u"OPT={abc", u"  ", u"KEY=v;; ", u"A=1;B", u"A=1; =2", u"X={a}}",
                                  u"\x1c=", u"\x1c\x1d=v", u"A=1;\x1f\t=2"})
    {
        DSIConnSettingRequestMap settings, raw;
        try
        {
            ConnectionSettingParser::ParseConnectionString(quarn_wstring(text), settings, raw);
            ADD_FAILURE() << Utf8(quarn_wstring(text));
        }
        catch (const SupportException& e)
        {
            EXPECT_EQ(quarn_wstring(u"InvalidConnStr"), e.GetMessageKeyOrText());
            EXPECT_EQ(DIAG_GENERAL_ERROR, e.GetDiagState());
        }
    }
    DSIConnSettingRequestMap settings, raw;
    // A default-constructed string is refused, whereas u"" parses to empty maps.
    EXPECT_THROW(ConnectionSettingParser::ParseConnectionString(quarn_wstring(), settings, raw), SupportException);
    // Pairs before the fault stay.
    EXPECT_THROW(ConnectionSettingParser::ParseConnectionString(quarn_wstring(u"A=1;B"), settings, raw),
                 SupportException);
    EXPECT_EQ((Pairs{{"A", "1"}}), Entries(settings));
}

TEST(ConnectionSettingParserTest, BuildConnectionStringPutsDriverOrDsnFirst)
{
    DSIConnSettingRequestMap map;
    EXPECT_EQ(quarn_wstring(u""), ConnectionSettingParser::BuildConnectionString(map, true));
    map.emplace(quarn_wstring(u"HOST"), Variant(u"h"));
    map.emplace(quarn_wstring(u"DSN"), Variant(u"d"));
    // The builder writes values as they stand and adds no braces, so a value that needs quoting
    // must already carry it in the map.
    map.emplace(quarn_wstring(u"Driver"), Variant(u"{x}"));
    map.emplace(quarn_wstring(u"AAA"), Variant(u"1"));
    // The flag only picks which key leads. The other one is still written, in its ordinary place
    // among the rest.
    EXPECT_EQ("Driver={x};AAA=1;DSN=d;HOST=h;", Utf8(ConnectionSettingParser::BuildConnectionString(map, true)));
    EXPECT_EQ("DSN=d;AAA=1;Driver={x};HOST=h;", Utf8(ConnectionSettingParser::BuildConnectionString(map, false)));
}

TEST(ConnectionSettingParserTest, ParseAndBuildRoundTripKeepsTheQuoting)
{
    // The raw map is the one to build from. The parsed PWD is a;b} and, written without its
    // quoting, would end at the semicolon and leave b} as a key with no value.
    Parsed p = Parse(u"DRIVER={My Driver};PWD={a;b}}};HOST=h");
    EXPECT_EQ("DRIVER={My Driver};HOST=h;PWD={a;b}}};",
              Utf8(ConnectionSettingParser::BuildConnectionString(p.raw, true)));
}

TEST(ConnectionSettingParserTest, BrowseString)
{
    DSIConnSettingResponseMap map;
    EXPECT_EQ(quarn_wstring(u""), ConnectionSettingParser::BuildBrowseString(map));
    // The settings made with 0 come out with a leading asterisk and this one, made with 1,
    // without. A label follows the key after a colon; no values give {}, one is written bare, and
    // several are braced and joined by commas.
    ConnectionSetting host(1);
    host.SetLabel(quarn_wstring(u"Host name"));
    ConnectionSetting mode(0);
    mode.AddValue(Variant(u"SQL"));
    mode.AddValue(Variant(u"CQL"));
    ConnectionSetting port(0);
    port.AddValue(Variant(u"9042"));
    map.emplace(quarn_wstring(u"HOST"), host);
    map.emplace(quarn_wstring(u"MODE"), mode);
    map.emplace(quarn_wstring(u"PORT"), port);
    EXPECT_EQ("HOST:Host name={};*MODE={SQL,CQL};*PORT=9042;",
              Utf8(ConnectionSettingParser::BuildBrowseString(map)));
}

TEST(ConnectionSettingParserTest, EscapeValue)
{
    struct Case
    {
        const char16_t* value;
        const char* escaped;
    };
    // A space alone does not call for braces, and an empty value stays empty instead of becoming
    // {}. A lone } becomes four characters: the opening brace, the doubled one and the closing
    // one.
    for (const Case& c : {Case{u"a}b", "{a}}b}"}, Case{u"abc", "abc"}, Case{u"a b", "a b"}, Case{u"a;b", "{a;b}"},
                          Case{u"p@ss", "{p@ss}"}, Case{u"", ""}, Case{u"}", "{}}}"}})
    {
        EXPECT_EQ(c.escaped, Utf8(ConnectionSettingParser::EscapeValue(quarn_wstring(c.value)))) << c.escaped;
    }
    // An escaped value reads back as itself.
    for (const char16_t* value : {u"a}b{c", u"x;y=z", u"}}"})
    {
        // Without escaping, x;y=z would split into K=x and a second key y.
        quarn_wstring text = quarn_wstring(u"K=") + ConnectionSettingParser::EscapeValue(quarn_wstring(value));
        DSIConnSettingRequestMap settings, raw;
        ConnectionSettingParser::ParseConnectionString(text, settings, raw);
        EXPECT_EQ(quarn_wstring(value), settings.begin()->second.GetWStringValue());
    }
}

} // namespace QuarnConnectionSettingParserTest
