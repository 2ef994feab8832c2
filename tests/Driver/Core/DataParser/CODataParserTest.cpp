// The literal parser without a node: how many elements each literal splits
// into (its information line says), and broken literals refused instead of
// read without end.
#include "../../DriverTestSupport.h"

#include "Core/DataParser/CODataParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    using namespace DriverTest;

    SourceColumnRecord Scalar(quarn_int32 in_type, const std::string& in_name = std::string())
    {
        SourceColumnRecord record;
        record.m_valueType = in_type;
        record.m_columnName = in_name;
        return record;
    }

    SourceColumnRecord Composite(quarn_int32 in_type, std::vector<SourceColumnRecord> in_children)
    {
        SourceColumnRecord record;
        record.m_valueType = in_type;
        record.m_nestedRecords = std::move(in_children);
        return record;
    }

    // The element counts of the information lines, the outermost first.
    std::string ElementsOf(const SourceColumnRecord& in_record, const std::string& in_literal)
    {
        LineLogger log;
        COValueHolder holder;
        const Quarn::Support::quarn_string text(in_literal);
        CODataParser::ConvertStringToCassUdtObject(holder, in_record, &text, 0, nullptr, &log);
        const std::vector<std::string> lines = log.Lines("INFO");
        std::string counts;
        for (const std::string& line : lines)
        {
            const size_t start = line.find("Vector Size : ");
            const size_t end = line.find(" Query : ");
            if ((std::string::npos != start) && (std::string::npos != end))
            {
                counts += (counts.empty() ? "" : ",") + line.substr(start + 14, end - start - 14);
            }
        }
        return counts;
    }
}

TEST(CODataParserTest, LiteralsSplitIntoTheirElements)
{
    const SourceColumnRecord intList = Composite(CASS_VALUE_TYPE_LIST, {Scalar(CASS_VALUE_TYPE_INT)});
    const SourceColumnRecord textList = Composite(CASS_VALUE_TYPE_LIST, {Scalar(CASS_VALUE_TYPE_TEXT)});
    const SourceColumnRecord textIntMap =
            Composite(CASS_VALUE_TYPE_MAP, {Scalar(CASS_VALUE_TYPE_TEXT), Scalar(CASS_VALUE_TYPE_INT)});
    const SourceColumnRecord listOfLists = Composite(CASS_VALUE_TYPE_LIST, {intList});
    const SourceColumnRecord listOfMaps = Composite(CASS_VALUE_TYPE_LIST, {textIntMap});
    const SourceColumnRecord pair =
            Composite(CASS_VALUE_TYPE_TUPLE, {Scalar(CASS_VALUE_TYPE_INT), Scalar(CASS_VALUE_TYPE_TEXT)});
    const SourceColumnRecord listOfPairs = Composite(CASS_VALUE_TYPE_LIST, {pair});
    const SourceColumnRecord stampList = Composite(CASS_VALUE_TYPE_LIST, {Scalar(CASS_VALUE_TYPE_TIMESTAMP)});
    struct Case
    {
        const SourceColumnRecord* m_record;
        const char* m_literal;
        const char* m_elements;
    };
    const Case cases[] = {
        {&intList, "[1, 2, 3]", "3"},
        {&intList, "[1, null, 3]", "3"},
        {&intList, "[1,,3]", "3"},
        {&intList, "[ ]", "0"},
        {&intList, "[]", "0"},
        {&textList, "['a,b', \"c\"]", "2"},
        {&textList, "['it''s']", "1"},
        // A quote written twice stays inside its text, as CQL writes it.
        {&textList, "['a''b', 'c''''d', '', '''']", "4"},
        {&textIntMap, "{'k1': 1, 'k2': 2}", "4"},
        {&listOfLists, "[[1, 2], [3]]", "2,2,1"},
        {&listOfMaps, "[{'a': 1}, {'b': 2}]", "2,2,2"},
        {&listOfPairs, "[(1, 'x'), (2, 'y')]", "2,2,2"},
        {&pair, "(1, 'x')", "2"},
        {&stampList, "[2024-01-01 10:00:00, 2024-01-02 11:30:00]", "2"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.m_elements, ElementsOf(*c.m_record, c.m_literal)) << c.m_literal;
    }
}

TEST(CODataParserTest, BrokenLiteralsAreRefusedAndNeverReadWithoutEnd)
{
    const SourceColumnRecord textList = Composite(CASS_VALUE_TYPE_LIST, {Scalar(CASS_VALUE_TYPE_TEXT)});
    const SourceColumnRecord textMap =
            Composite(CASS_VALUE_TYPE_MAP, {Scalar(CASS_VALUE_TYPE_TEXT), Scalar(CASS_VALUE_TYPE_TEXT)});
    const SourceColumnRecord mapOfLists =
            Composite(CASS_VALUE_TYPE_MAP, {Scalar(CASS_VALUE_TYPE_TEXT), Composite(CASS_VALUE_TYPE_LIST, {Scalar(CASS_VALUE_TYPE_INT)})});
    const SourceColumnRecord intList = Composite(CASS_VALUE_TYPE_LIST, {Scalar(CASS_VALUE_TYPE_INT)});
    struct Case
    {
        const SourceColumnRecord* m_record;
        const char* m_literal;
        const char* m_key;
    };
    const Case cases[] = {
        {&textList, "['abc, 'd']", ""},
        {&textList, "['abc", "COInvalidCustomerInput"},
        {&textMap, "{'a': 'b', 'c': 'd}", "COInvalidCustomerInput"},
        {&mapOfLists, "{'a': 1, 'b': 2}", "COInvalidCustomerInput"},
        {&mapOfLists, "{'a': [1, 2}", "COInvalidCustomerInput"},
        {&intList, "[1, x]", "NumberConverterError"},
    };
    for (const Case& c : cases)
    {
        LineLogger log;
        COValueHolder holder;
        const Quarn::Support::quarn_string text(c.m_literal);
        const std::string key = ErrorKeyOf([&] {
            try
            {
                CODataParser::ConvertStringToCassUdtObject(holder, *c.m_record, &text, 0, nullptr, &log);
            }
            catch (const ErrorException&)
            {
                throw;
            }
            catch (...)
            {
                throw ErrorException(Quarn::Support::DIAG_GENERAL_ERROR, 0, quarn_wstring("other"));
            }
        });
        if (std::string("NumberConverterError") == c.m_key)
        {
            EXPECT_NE("", key) << c.m_literal;
        }
        else
        {
            EXPECT_EQ(c.m_key, key) << c.m_literal;
        }
    }

    // Null and "null" leave the holder empty.
    COValueHolder holder;
    const Quarn::Support::quarn_string nullText("null");
    CODataParser::ConvertStringToCassUdtObject(holder, intList, &nullText, 0, nullptr, nullptr);
    CODataParser::ConvertStringToCassUdtObject(holder, intList, nullptr, 0, nullptr, nullptr);
    EXPECT_TRUE(holder.IsEmpty());
}
