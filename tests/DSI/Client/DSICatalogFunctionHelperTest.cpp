// The catalog function helper: the length of every tag's column (from the
// connection's name limits, fixed, or none), the 1024 that stands in for "no
// limit", the refusal of numbers that are no tags, and the default collation.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "DSI/Client/DSIBinaryCollation.h"
#include "DSI/Core/DSIConnProperties.h"
#include "CatalogColumnTestObjects.h"

namespace QuarnDsiCatalogColumnTest
{
    class CatalogFunctionHelperTest : public CatalogColumnTest
    {
    };

    TEST_F(CatalogFunctionHelperTest, EveryTagTakesItsLengthFromItsSource)
    {
        // Distinct limits, so that a tag reading the wrong property shows.
        const std::map<quarn_int32, quarn_uint16> limits = {
            {DSI_CONN_MAX_CATALOG_NAME_LEN, 101}, {DSI_CONN_MAX_SCHEMA_NAME_LEN, 102},
            {DSI_CONN_MAX_TABLE_NAME_LEN, 103},   {DSI_CONN_MAX_PROCEDURE_NAME_LEN, 104},
            {DSI_CONN_MAX_COLUMN_NAME_LEN, 105},  {DSI_CONN_MAX_USER_NAME_LEN, 106},
            {DSI_CONN_MAX_IDENTIFIER_LEN, 107}};
        // The limits are set on the connection before the helper is asked, and each has its own
        // value, so every expected length from 101 to 107 points back to one property.
        for (const auto& limit : limits)
        {
            SetConnectionLength(limit.first, limit.second);
        }

        // Maps an expected length to the tags that have it. The groups from 101 to 107 follow the
        // limits above, the others are fixed lengths.
        const std::map<quarn_uint16, std::set<quarn_int32>> expected = {
            {101, {0, 29, 34, 82, 84, 87, 104, 113, 116, 126}},
            {102, {1, 30, 35, 83, 85, 88, 105, 114, 117, 127}},
            {103, {2, 31, 36, 112, 128}},
            {104, {5, 73}},
            {105, {10, 32, 33, 37, 41, 45, 50, 122}},
            {106, {11, 12, 92}},
            {107, {44}},
            {1, {47}},
            {3, {14}},
            {32, {3, 13, 53, 54, 55}},
            {128, {16, 61, 86, 89, 90, 102, 103, 106, 107, 115, 118, 120, 123}},
            {254, {4, 27, 110, 111}},
            {4000, {22, 91, 125}}};
        // Asking for the size of these numbers is an error, so the loop skips them;
        // NumbersThatAreNoTagsAreRefused covers them.
        const std::set<quarn_int32> noTags = {51, 52, 67, 68, 69, 70, 74};

        for (quarn_int32 tag = 0; tag <= DSI_MAX_COLUMN_TAG; ++tag)
        {
            if (noTags.count(tag))
            {
                continue;
            }
            SCOPED_TRACE(tag);
            // Stays 0 for a tag in no group, which is the expected size of a column without a
            // length, for example tag 6. A tag added to the range is therefore expected to give 0
            // until it is entered in the table.
            quarn_uint16 length = 0;
            for (const auto& group : expected)
            {
                if (group.second.count(tag))
                {
                    // Each tag belongs in one group only. If it were listed twice, the larger
                    // length would win, as the map is walked in ascending order.
                    length = group.first;
                }
            }
            // The table id does not matter to the base helper.
            EXPECT_EQ(length, m_helper.GetColumnSize(tag, DSI_MDT_TABLES));
            EXPECT_EQ(length, m_helper.GetColumnSize(tag, DSI_MDT_USER_DEFINED_TYPES));
        }
    }

    TEST_F(CatalogFunctionHelperTest, ANameLimitOfZeroMeansNoLimitAndIsReadAtEachCall)
    {
        // The connection base's own limits pass through as they are.
        EXPECT_EQ(1024, m_helper.GetColumnSize(DSI_CATALOG_NAME_COLUMN_TAG, DSI_MDT_TABLES));
        EXPECT_EQ(256, m_helper.GetColumnSize(DSI_SCHEMA_NAME_COLUMN_TAG, DSI_MDT_TABLES));
        EXPECT_EQ(255, m_helper.GetColumnSize(DSI_INDEX_QUALIFIER_COLUMN_TAG, DSI_MDT_STATISTICS));

        SetConnectionLength(DSI_CONN_MAX_IDENTIFIER_LEN, 0);
        EXPECT_EQ(1024, m_helper.GetColumnSize(DSI_INDEX_QUALIFIER_COLUMN_TAG, DSI_MDT_STATISTICS));
        SetConnectionLength(DSI_CONN_MAX_CATALOG_NAME_LEN, 128);
        EXPECT_EQ(128, m_helper.GetColumnSize(DSI_CATALOG_NAME_COLUMN_TAG, DSI_MDT_TABLES));
        // A second tag follows the same catalog limit, so one change to the property moves both
        // columns.
        EXPECT_EQ(128, m_helper.GetColumnSize(DSI_SCOPE_CATALOG_COLUMN_TAG, DSI_MDT_ATTRIBUTES));
        // The largest value of a 16-bit unsigned length must come through without being cut or
        // wrapped. Going back to 0 afterwards gives 1024 again, so no earlier limit is kept.
        SetConnectionLength(DSI_CONN_MAX_CATALOG_NAME_LEN, 65535);
        EXPECT_EQ(65535, m_helper.GetColumnSize(DSI_CATALOG_NAME_COLUMN_TAG, DSI_MDT_TABLES));
        SetConnectionLength(DSI_CONN_MAX_CATALOG_NAME_LEN, 0);
        EXPECT_EQ(1024, m_helper.GetColumnSize(DSI_CATALOG_NAME_COLUMN_TAG, DSI_MDT_TABLES));
    }

    TEST_F(CatalogFunctionHelperTest, NumbersThatAreNoTagsAreRefused)
    {
        // The gaps that the first test skips, followed by 130, 200 and a negative number.
        for (quarn_int32 tag : {51, 52, 67, 68, 69, 70, 74, 130, 200, -1})
        {
            SCOPED_TRACE(tag);
            // A refused number must end in an error that names it. Returning 0 would not do,
            // because 0 is a valid answer for a tag without a length.
            EXPECT_EQ("InvalidColumnTag " + std::to_string(tag),
                      ErrorOf([&] { m_helper.GetColumnSize(tag, DSI_MDT_COLUMNS); }));
        }
    }

    TEST_F(CatalogFunctionHelperTest, TheCollationIsTheProcessDefault)
    {
        // 51 is refused by GetColumnSize, yet GetCollation still answers it: the collation does
        // not depend on the tag being valid.
        for (quarn_int32 tag : {0, 47, 15, 51})
        {
            SharedPtr<ICollation> collation = m_helper.GetCollation(tag, DSI_MDT_TABLES);
            ASSERT_NE(nullptr, collation.Get());
            EXPECT_EQ(DSIBinaryCollation::GetInstance().Get(), collation.Get());
        }
    }
}
