// The OLE DB type indicator of every SQL type code, signed and unsigned,
// against one table; codes outside the table have no indicator.

#include <gtest/gtest.h>

#include <map>

#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

namespace OleDbTypeTest {

using namespace Quarn::Support;

// The expected indicators for one SQL type code. The two fields differ only for the codes -6, -5,
// 4 and 5; for the others in the table the signed flag must have no effect.
struct OleDbTypes
{
    quarn_uint16 m_signed;
    quarn_uint16 m_unsigned;
};

TEST(OleDbTypeTest, EveryCodeMapsToItsIndicatorAndTheRestToNone)
{
    const std::map<quarn_int16, OleDbTypes> expected = {
        { -11, { 72, 72 } },   { -10, { 130, 130 } }, { -9, { 130, 130 } },  { -8, { 130, 130 } },
        { -7, { 11, 11 } },    { -6, { 16, 17 } },    { -5, { 20, 21 } },    { -4, { 128, 128 } },
        { -3, { 128, 128 } },  { -2, { 128, 128 } },  { -1, { 129, 129 } },  { 1, { 129, 129 } },
        { 2, { 131, 131 } },   { 3, { 14, 14 } },     { 4, { 3, 19 } },      { 5, { 2, 18 } },
        { 6, { 4, 4 } },       { 7, { 4, 4 } },       { 8, { 5, 5 } },       { 9, { 133, 133 } },
        { 10, { 134, 134 } },  { 11, { 135, 135 } },  { 12, { 129, 129 } },  { 91, { 133, 133 } },
        { 92, { 134, 134 } },  { 93, { 135, 135 } },  { 101, { 3, 3 } },     { 102, { 3, 3 } },
        { 103, { 3, 3 } },     { 104, { 3, 3 } },     { 105, { 3, 3 } },     { 106, { 129, 129 } },
        { 107, { 129, 129 } }, { 108, { 129, 129 } }, { 109, { 129, 129 } }, { 110, { 129, 129 } },
        { 111, { 129, 129 } }, { 112, { 129, 129 } }, { 113, { 129, 129 } },
    };

    SqlDataTypeUtilities utilities;
    // The range takes in every code of the table and the gaps between them, such as 0 and 13 to
    // 90, so a code mapped by accident shows up as well.
    for (int code = -200; code <= 200; ++code)
    {
        SCOPED_TRACE(code);
        const quarn_int16 sqlType = static_cast<quarn_int16>(code);
        const auto found = expected.find(sqlType);
        // A code missing from the table expects 0 for both signs.
        const OleDbTypes types = (found == expected.end()) ? OleDbTypes{ 0, 0 } : found->second;
        EXPECT_EQ(types.m_signed, utilities.GetOleDbType(sqlType, true));
        EXPECT_EQ(types.m_unsigned, utilities.GetOleDbType(sqlType, false));
        // The second lookup function has to agree with the first; it is compared for the signed
        // case.
        EXPECT_EQ(types.m_signed, utilities.GetOLEDBTypeForSqlType(sqlType, true));
    }
    // The ends of the 16-bit range lie far outside the loop and must also give 0.
    EXPECT_EQ(0, utilities.GetOleDbType(-32768, true));
    EXPECT_EQ(0, utilities.GetOleDbType(32767, false));
}

}
