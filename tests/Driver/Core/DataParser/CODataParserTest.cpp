// The literal parser without a node: how many elements each literal splits
// into (its information line says), and texts that are not values of the
// column's type refused at the place they stop being one, never read without
// end.
#include "../../DriverTestSupport.h"

#include "Core/DataParser/CODataParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    using namespace DriverTest;

    // Feeds literals and hand-built column records to CODataParser's static calls, with no node
    // behind them. The helpers build the record tree a literal is read against, and ElementsOf
    // turns the parser's log into a short string that a table of cases can compare. The tests go
    // from accepted literals and their element counts, through refusals with their key, state and
    // place, to the flag for a cut fraction, the holder after null, and the text CqlLiteralOf
    // writes back. The case tables hold records by address, so a record must outlive the loop that
    // reads it.
    SourceColumnRecord Scalar(quarn_int32 in_type, const std::string& in_name = std::string())
    {
        SourceColumnRecord record;
        record.m_valueType = in_type;
        record.m_columnName = in_name;
        return record;
    }

    // The order of the children matters: a map takes its key type first and its value type second,
    // a tuple one type per item in item order, a list or set a single element type. Taking the
    // vector by value lets callers write a braced list, which is then moved into the record.
    SourceColumnRecord Composite(quarn_int32 in_type, std::vector<SourceColumnRecord> in_children)
    {
        SourceColumnRecord record;
        record.m_valueType = in_type;
        record.m_nestedRecords = std::move(in_children);
        return record;
    }

    // The element counts of the information lines, the innermost first.
    std::string ElementsOf(const SourceColumnRecord& in_record, const std::string& in_literal)
    {
        LineLogger log;
        COValueHolder holder;
        const Quarn::Support::quarn_string text(in_literal);
        // Only the log matters here, so the returned flag is dropped. A literal that is refused
        // throws out of this helper and fails the calling test.
        CODataParser::ConvertStringToCassUdtObject(holder, in_record, &text, 0, nullptr, &log);
        const std::vector<std::string> lines = log.Lines("INFO");
        std::string counts;
        for (const std::string& line : lines)
        {
            // Each nested value logs its own line before the value around it, so [[1, 2], [3]]
            // gives 2, then 1, then 2 for the outer list.
            const size_t start = line.find("Vector Size : ");
            const size_t end = line.find(" Query : ");
            // Information lines without both markers are passed over. If the parser's wording
            // changed, no line would match and the result would be an empty string, not a wrong
            // count.
            if ((std::string::npos != start) && (std::string::npos != end))
            {
                // 14 is the length of "Vector Size : ", so the cut starts at the number and ends
                // just before " Query : ". The comma goes in front of each count but the first.
                counts += (counts.empty() ? "" : ",") + line.substr(start + 14, end - start - 14);
            }
        }
        return counts;
    }

    const SourceColumnRecord& IntList()
    {
        // Static so that the reference stays valid after the return and &IntList() can be stored
        // in the case tables. ListOf returns by value, so its results need a named local before
        // their address is taken.
        static const SourceColumnRecord s_record = Composite(CASS_VALUE_TYPE_LIST, {Scalar(CASS_VALUE_TYPE_INT)});
        return s_record;
    }

    SourceColumnRecord ListOf(quarn_int32 in_type)
    {
        return Composite(CASS_VALUE_TYPE_LIST, {Scalar(in_type)});
    }
}

TEST(CODataParserTest, LiteralsSplitIntoTheirElements)
{
    const SourceColumnRecord textList = ListOf(CASS_VALUE_TYPE_TEXT);
    const SourceColumnRecord textIntMap =
            Composite(CASS_VALUE_TYPE_MAP, {Scalar(CASS_VALUE_TYPE_TEXT), Scalar(CASS_VALUE_TYPE_INT)});
    const SourceColumnRecord listOfLists = Composite(CASS_VALUE_TYPE_LIST, {IntList()});
    const SourceColumnRecord listOfMaps = Composite(CASS_VALUE_TYPE_LIST, {textIntMap});
    const SourceColumnRecord pair =
            Composite(CASS_VALUE_TYPE_TUPLE, {Scalar(CASS_VALUE_TYPE_INT), Scalar(CASS_VALUE_TYPE_TEXT)});
    const SourceColumnRecord triple = Composite(CASS_VALUE_TYPE_TUPLE, {Scalar(CASS_VALUE_TYPE_INT),
                                                                        Scalar(CASS_VALUE_TYPE_TEXT),
                                                                        Scalar(CASS_VALUE_TYPE_DOUBLE)});
    const SourceColumnRecord listOfPairs = Composite(CASS_VALUE_TYPE_LIST, {pair});
    const SourceColumnRecord stampList = ListOf(CASS_VALUE_TYPE_TIMESTAMP);
    const SourceColumnRecord inetList = ListOf(CASS_VALUE_TYPE_INET);
    const SourceColumnRecord timeIntMap =
            Composite(CASS_VALUE_TYPE_MAP, {Scalar(CASS_VALUE_TYPE_TIME), Scalar(CASS_VALUE_TYPE_INT)});
    const SourceColumnRecord inetIntMap =
            Composite(CASS_VALUE_TYPE_MAP, {Scalar(CASS_VALUE_TYPE_INET), Scalar(CASS_VALUE_TYPE_INT)});
    struct Case
    {
        const SourceColumnRecord* m_record;
        const char* m_literal;
        // The expected counts joined by commas, in the order of the log lines, not the order in
        // which the brackets open.
        const char* m_elements;
    };
    const Case cases[] = {
        {&IntList(), "[1, 2, 3]", "3"},
        {&IntList(), " [ -1 ,+2,3 ] ", "3"},
        {&IntList(), "[ ]", "0"},
        {&IntList(), "[]", "0"},
        {&textList, "['a,b', \"c\", $$d'e$$]", "3"},
        {&textList, "['it''s']", "1"},
        // A quote written twice stays inside its text, as CQL writes it.
        {&textList, "['a''b', 'c''''d', '', '''']", "4"},
        {&textIntMap, "{'k1': 1, 'k2': 2}", "4"},
        {&textIntMap, "{}", "0"},
        {&listOfLists, "[[1, 2], [3]]", "2,1,2"},
        {&listOfMaps, "[{'a': 1}, {'b': 2}]", "2,2,2"},
        {&listOfPairs, "[(1, 'x'), (2, 'y')]", "2,2,2"},
        // A tuple's items left out are null, and a value without
        // parentheses is its first item, as CQL takes them.
        {&listOfPairs, "[7]", "1,1"},
        {&pair, "(1, 'x')", "2"},
        {&pair, "(null, 'x')", "2"},
        {&triple, "(1)", "1"},
        {&triple, "7", "1"},
        // Times, timestamps and addresses in CQL's quotes, and bare as the
        // driver once wrote them.
        {&stampList, "['2024-01-01 10:00:00+0000', '2024-01-01T10:00:00.123Z', '2024-01-02 11:30:00-02:30']", "3"},
        {&stampList, "[2024-01-01 10:00:00, 2024-01-02 11:30:00]", "2"},
        {&inetList, "['127.0.0.1', '::1']", "2"},
        {&inetList, "[127.0.0.1, ::1, fe80::1]", "3"},
        {&timeIntMap, "{'23:59:59.999999999': 1, 00:00:00: 2}", "4"},
        {&inetIntMap, "{::1: 1, 10.0.0.1: 2}", "4"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.m_elements, ElementsOf(*c.m_record, c.m_literal)) << c.m_literal;
    }
}

TEST(CODataParserTest, TextsThatAreNoValueOfTheTypeAreRefusedAtTheirPlace)
{
    const SourceColumnRecord textList = ListOf(CASS_VALUE_TYPE_TEXT);
    const SourceColumnRecord textMap =
            Composite(CASS_VALUE_TYPE_MAP, {Scalar(CASS_VALUE_TYPE_TEXT), Scalar(CASS_VALUE_TYPE_TEXT)});
    const SourceColumnRecord intSet = Composite(CASS_VALUE_TYPE_SET, {Scalar(CASS_VALUE_TYPE_INT)});
    const SourceColumnRecord mapOfLists =
            Composite(CASS_VALUE_TYPE_MAP, {Scalar(CASS_VALUE_TYPE_TEXT), IntList()});
    const SourceColumnRecord triple = Composite(CASS_VALUE_TYPE_TUPLE, {Scalar(CASS_VALUE_TYPE_INT),
                                                                        Scalar(CASS_VALUE_TYPE_TEXT),
                                                                        Scalar(CASS_VALUE_TYPE_DOUBLE)});
    const SourceColumnRecord blobList = ListOf(CASS_VALUE_TYPE_BLOB);
    const SourceColumnRecord boolList = ListOf(CASS_VALUE_TYPE_BOOLEAN);
    const SourceColumnRecord uuidList = ListOf(CASS_VALUE_TYPE_UUID);
    const SourceColumnRecord stampList = ListOf(CASS_VALUE_TYPE_TIMESTAMP);
    const SourceColumnRecord timeList = ListOf(CASS_VALUE_TYPE_TIME);
    const SourceColumnRecord inetList = ListOf(CASS_VALUE_TYPE_INET);
    constexpr const char* REFUSED = "COCompositeTextRefused";
    constexpr const char* BEYOND = "COCompositeElementOutOfRange";
    struct Case
    {
        const SourceColumnRecord* m_record;
        const char* m_literal;
        // The message key of the expected error; it also decides which state and which parameter
        // the loop checks.
        const char* m_key;
        // The character (from 1) where the text stops being a value.
        const char* m_at;
    };
    // Places count from 1 over the whole literal, brackets and spaces included. In [1, 2 the end
    // itself is the place, one past the five characters. In ['abc, 'd'] the quote at 8 closes the
    // text 'abc, ', so the stray d at 9 is refused, while a text that is never closed is reported
    // at its opening quote, as 2 in ['abc. A scalar that is malformed as a whole, such as 0xabc
    // with its odd number of digits, is reported where it begins. 2147483648 is one more than an
    // int holds, so it has the form of a number but gets the range error.
    const Case cases[] = {
        {&IntList(), "[1, null, 3]", REFUSED, "5"},
        {&IntList(), "[1, 2", REFUSED, "6"},
        {&IntList(), "[1,, 2]", REFUSED, "4"},
        {&IntList(), "[1 2]", REFUSED, "4"},
        {&IntList(), "{1, 2}", REFUSED, "1"},
        {&IntList(), "[1, 2] 3", REFUSED, "8"},
        {&IntList(), "[1, x]", REFUSED, "5"},
        {&IntList(), "[1.5]", REFUSED, "2"},
        {&IntList(), "['1']", REFUSED, "2"},
        {&IntList(), "[2147483648]", BEYOND, "2"},
        {&intSet, "{1: 2}", REFUSED, "3"},
        {&textList, "['abc, 'd']", REFUSED, "9"},
        {&textList, "['abc", REFUSED, "2"},
        {&textList, "[abc]", REFUSED, "2"},
        {&textMap, "{'a'}", REFUSED, "5"},
        {&textMap, "{'a': 'b', 'c': 'd}", REFUSED, "17"},
        {&textMap, "{'a': null}", REFUSED, "7"},
        {&mapOfLists, "{'a': 1, 'b': 2}", REFUSED, "7"},
        {&mapOfLists, "{'a': [1, 2}", REFUSED, "12"},
        {&triple, "(1, 'a', 2.0, 99)", REFUSED, "15"},
        {&triple, "()", REFUSED, "2"},
        {&triple, "{'a': 1}", REFUSED, "1"},
        {&blobList, "[0xabc]", REFUSED, "2"},
        {&blobList, "[0x12zz]", REFUSED, "2"},
        {&boolList, "[true, maybe]", REFUSED, "8"},
        {&uuidList, "[123e4567-e89b-12d3-a456]", REFUSED, "2"},
        {&stampList, "['2024-01-01 00:00:00+99']", REFUSED, "2"},
        {&stampList, "['yesterday']", REFUSED, "2"},
        {&timeList, "['25:00:00']", REFUSED, "2"},
        {&inetList, "['127.0.0.1.5']", REFUSED, "2"},
    };
    for (const Case& c : cases)
    {
        const Quarn::Support::quarn_string text(c.m_literal);
        // Declared outside the try so that a literal which is wrongly taken leaves both empty, and
        // the checks after the catch then fail for it.
        std::string key;
        std::vector<std::string> parameters;
        try
        {
            COValueHolder holder;
            CODataParser::ConvertStringToCassUdtObject(holder, *c.m_record, &text, 0, nullptr, nullptr);
        }
        catch (const ErrorException& e)
        {
            key = e.GetLocalizableDiagnostic().GetMessageKey().GetAsAnsiString(ENC_UTF8);
            for (const quarn_wstring& p : e.GetParameterTexts())
            {
                parameters.push_back(p.GetAsAnsiString(ENC_UTF8));
            }
            // The key picks the state: a number too large for its type is a range error, and a
            // text that cannot be read as the type is an invalid cast.
            const bool range = (std::string(BEYOND) == key);
            EXPECT_EQ(range ? Quarn::Support::DIAG_NUMERIC_VAL_OUT_OF_RANGE : Quarn::Support::DIAG_INVALID_CHAR_VAL_FOR_CAST,
                      e.GetDiagState())
                    << c.m_literal;
        }
        EXPECT_EQ(c.m_key, key) << c.m_literal;
        // Must be an ASSERT, since the next line indexes the vector. It ends the test at the first
        // literal with another number of parameters, so later cases are then not run.
        ASSERT_EQ(3u, parameters.size()) << c.m_literal;
        // The two messages order their parameters differently: the place is at index 2 for the
        // range error and at index 1 for the refusal.
        EXPECT_EQ(c.m_at, parameters[(std::string(BEYOND) == key) ? 2 : 1]) << c.m_literal << ": " << parameters[2];
    }
}

TEST(CODataParserTest, ATimeBeyondTheDayIsOutOfRange)
{
    const SourceColumnRecord timeList = ListOf(CASS_VALUE_TYPE_TIME);
    // Both lie just past 23:59:59.999999999, the last time of a day: one through its seconds, the
    // other through its hour.
    for (const char* literal : {"['23:59:60']", "['24:00:00']"})
    {
        const Quarn::Support::quarn_string text(literal);
        try
        {
            COValueHolder holder;
            CODataParser::ConvertStringToCassUdtObject(holder, timeList, &text, 0, nullptr, nullptr);
            // Reached only if the call returned without throwing, which would mean the time was
            // accepted.
            ADD_FAILURE() << literal << " taken";
        }
        catch (const ErrorException& e)
        {
            // Either the time's own reading or the day's end refuses it; it
            // is never sent.
            EXPECT_TRUE((Quarn::Support::DIAG_DATETIME_FIELD_OVERFLOW == e.GetDiagState()) ||
                        (Quarn::Support::DIAG_INVALID_CHAR_VAL_FOR_CAST == e.GetDiagState()))
                    << literal;
        }
    }
}

TEST(CODataParserTest, ATimestampsFractionPastMillisecondsIsToldAsCut)
{
    struct Case
    {
        const char* m_literal;
        bool m_cut;
    };
    // Only digits that carry a value count as cut: .123000000 loses nothing, .1234 loses its 4,
    // and .000000001 loses everything it had. One cut element is enough for the whole list, as the
    // second case shows with a first element that has no fraction.
    const Case cases[] = {
        {"['2024-01-01 00:00:00.123']", false},
        {"['2024-01-01 00:00:00', '2024-01-01 00:00:00.1234']", true},
        {"['2024-01-01 00:00:00.123000000+0200']", false},
        {"['2024-01-01 00:00:00.000000001']", true},
    };
    const SourceColumnRecord stamps = ListOf(CASS_VALUE_TYPE_TIMESTAMP);
    for (const Case& c : cases)
    {
        const Quarn::Support::quarn_string text(c.m_literal);
        COValueHolder holder;
        EXPECT_EQ(c.m_cut, CODataParser::ConvertStringToCassUdtObject(holder, stamps, &text, 0, nullptr, nullptr))
                << c.m_literal;
    }
    // A timestamp alone, as a field of a user-defined type is read.
    const Quarn::Support::quarn_string alone("2024-01-01 00:00:00.1234");
    COValueHolder holder;
    // A scalar record takes the bare text, with neither brackets nor quotes, and returns the same
    // flag as a list does.
    EXPECT_TRUE(CODataParser::ConvertStringToCassUdtObject(holder, Scalar(CASS_VALUE_TYPE_TIMESTAMP), &alone, 0,
                                                           nullptr, nullptr));
}

TEST(CODataParserTest, NullLeavesTheHolderEmpty)
{
    COValueHolder holder;
    const Quarn::Support::quarn_string nullText("null");
    const Quarn::Support::quarn_string spacedNull(" NULL ");
    // The word null is matched in either case and with spaces around it, and a null pointer means
    // the same. All three calls share one holder, so a value left by any of them would show in the
    // check at the end.
    CODataParser::ConvertStringToCassUdtObject(holder, IntList(), &nullText, 0, nullptr, nullptr);
    CODataParser::ConvertStringToCassUdtObject(holder, IntList(), &spacedNull, 0, nullptr, nullptr);
    CODataParser::ConvertStringToCassUdtObject(holder, IntList(), nullptr, 0, nullptr, nullptr);
    EXPECT_TRUE(holder.IsEmpty());
}

TEST(CODataParserTest, EverySpellingOfAValueGivesItsOneCqlLiteral)
{
    const SourceColumnRecord textSet = Composite(CASS_VALUE_TYPE_SET, {Scalar(CASS_VALUE_TYPE_TEXT)});
    const SourceColumnRecord intTextMap =
            Composite(CASS_VALUE_TYPE_MAP, {Scalar(CASS_VALUE_TYPE_INT), Scalar(CASS_VALUE_TYPE_TEXT)});
    const SourceColumnRecord pair =
            Composite(CASS_VALUE_TYPE_TUPLE, {Scalar(CASS_VALUE_TYPE_INT), Scalar(CASS_VALUE_TYPE_TEXT)});
    const SourceColumnRecord stampInet = Composite(
            CASS_VALUE_TYPE_LIST, {Composite(CASS_VALUE_TYPE_TUPLE, {Scalar(CASS_VALUE_TYPE_TIMESTAMP),
                                                                     Scalar(CASS_VALUE_TYPE_INET)})});
    // Doubles and decimals are set apart because they are written by different rules: a double by
    // its value, so 1e0 becomes 1, a decimal with its scale kept.
    const SourceColumnRecord doubles = ListOf(CASS_VALUE_TYPE_DOUBLE);
    const SourceColumnRecord decimals = ListOf(CASS_VALUE_TYPE_DECIMAL);
    const SourceColumnRecord scalars = Composite(
            CASS_VALUE_TYPE_TUPLE, {Scalar(CASS_VALUE_TYPE_BOOLEAN), Scalar(CASS_VALUE_TYPE_BLOB),
                                    Scalar(CASS_VALUE_TYPE_DATE), Scalar(CASS_VALUE_TYPE_TIME),
                                    Scalar(CASS_VALUE_TYPE_BIGINT)});
    struct Case
    {
        const SourceColumnRecord* m_record;
        const char* m_text;
        const char* m_literal;
    };
    // Elements keep their written order, even in a set. Items left off a tuple stay off, so 7
    // becomes (7), while a written null is kept. 01:00:00+0100 is 00:00:00 in UTC; a timestamp's
    // .5 is filled to three digits and a time's to nine. 1.50E+3 has the digits 150 and scale 2 -
    // 3 = -1, hence 150E+1; 0.10 has scale 2 and keeps its last zero. The bigint is the lowest
    // 64-bit value, whose positive counterpart does not fit the type.
    const Case cases[] = {
        {&IntList(), "[9,9]", "[9, 9]"},
        {&IntList(), " [ +9 , 09 ] ", "[9, 9]"},
        {&IntList(), "[]", "[]"},
        {&textSet, "{'b','a'}", "{'b', 'a'}"},
        {&textSet, "{$$it's$$, \"x\"}", "{'it''s', 'x'}"},
        {&intTextMap, "{1:'x'}", "{1: 'x'}"},
        {&pair, "7", "(7)"},
        {&pair, "( 1 ,null )", "(1, null)"},
        // A timestamp is written in UTC whatever its zone.
        {&stampInet, "[('2024-01-01 01:00:00+0100', ::1)]", "[('2024-01-01 00:00:00+0000', '::1')]"},
        {&stampInet, "[('2024-01-01T00:00:00.5Z', '10.0.0.1')]", "[('2024-01-01 00:00:00.500+0000', '10.0.0.1')]"},
        {&doubles, "[1e0, -0.5, NaN, -Infinity]", "[1, -0.5, NaN, -Infinity]"},
        // A decimal keeps the scale it is written with, a negative one as
        // its unscaled digits and exponent.
        {&decimals, "[100, 1E+20, 1.50E+3, -1.5E+3, 0.10]", "[100, 1E+20, 150E+1, -15E+2, 0.10]"},
        {&scalars, "(TRUE, 0xab, 2024-02-29, '23:59:59.5', -9223372036854775808)",
         "(true, 0xab, '2024-02-29', '23:59:59.500000000', -9223372036854775808)"},
        {&IntList(), "null", "null"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.m_literal, CODataParser::CqlLiteralOf(*c.m_record, Quarn::Support::quarn_string(c.m_text)))
                << c.m_text;
    }
    // CqlLiteralOf refuses an unclosed list with the same key as the conversion into a holder,
    // instead of returning part of a literal.
    EXPECT_EQ("COCompositeTextRefused", ErrorKeyOf([&] {
                  CODataParser::CqlLiteralOf(IntList(), Quarn::Support::quarn_string("[9, 9"));
              }));
}
