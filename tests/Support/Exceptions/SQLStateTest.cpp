// The SQLSTATE value and its table of diagnostic states.

#include <gtest/gtest.h>

#include "Support/Exceptions/SQLState.h"

namespace QuarnSQLStateTest {

using Quarn::Support::DiagState;
using Quarn::Support::SQLState;

// Samples the table by number, from the first state, 0, to the last, 106. The rows between them
// would reveal a missing or doubled entry, because every later code would shift.
TEST(SQLStateTest, DiagnosticStatesMapThroughTheTable)
{
    struct Case
    {
        int state;
        const char* sqlState;
    };
    for (const Case& c : {Case{0, "01000"}, Case{7, "01S00"}, Case{14, "01S09"}, Case{15, "07001"},
                          Case{49, "3C000"}, Case{62, "44000"}, Case{63, "HY000"}, Case{83, "HY090"},
                          Case{101, "HYC00"}, Case{106, "IM009"}})
    {
        // Prints the number of the state, since the expected code alone would not say which row is
        // wrong.
        EXPECT_STREQ(c.sqlState, SQLState(static_cast<DiagState>(c.state)).GetState()) << c.state;
    }
    EXPECT_STREQ("HY000", SQLState(Quarn::Support::DIAG_GENERAL_ERROR).GetState());
}

TEST(SQLStateTest, TextKeepsFiveCharactersAndSetIsAnyNonZeroByte)
{
    EXPECT_FALSE(SQLState().IsSet());
    EXPECT_STREQ("", SQLState().GetState());
    // The character '0' is a non-zero byte, so a text of five zeros counts as set.
    EXPECT_TRUE(SQLState("00000").IsSet());
    EXPECT_STREQ("42S02", SQLState("42S02 and more").GetState());
    // Shorter text is kept as it is and not padded to five characters.
    EXPECT_STREQ("HY", SQLState("HY").GetState());
    EXPECT_FALSE(SQLState("").IsSet());
    EXPECT_EQ(SQLState("HY000"), SQLState(Quarn::Support::DIAG_GENERAL_ERROR));
    EXPECT_NE(SQLState("HY000"), SQLState("HY001"));
    SQLState copy = SQLState("22003");
    EXPECT_STREQ("22003", copy.GetState());
}

TEST(SQLStateDeathTest, StatesOutsideTheTableEndTheProcess)
{
    // This style starts the test program afresh for each death check instead of only forking,
    // which is more reliable when threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // 107 is the first number past the table. The message is matched as a regular expression,
    // hence the escaped parentheses.
    EXPECT_DEATH(SQLState(static_cast<DiagState>(107)), "Assertion Failed: \\(\\(FIRST_WARNING <= in_diagState\\)");
    EXPECT_DEATH(SQLState{Quarn::Support::DIAG_INVALID}, "Assertion Failed: ");
    // The cast gives the null pointer the type of the text constructor's argument.
    EXPECT_DEATH(SQLState(static_cast<const char*>(nullptr)), "Assertion Failed: in_sqlState");
}

} // namespace QuarnSQLStateTest
