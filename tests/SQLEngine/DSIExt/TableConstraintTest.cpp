// Primary-key and unique constraints: their column order, typed access and copies.
#include "SQLEngine/Core/TableConstraint.h"

#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
    using namespace Quarn::SQLEngine;

    // Turns the outcome of a call into text that can be compared: the first message parameter of
    // the ErrorException, an empty string if it carries none, or "no error" if the call returns.
    // Other exception types pass through and fail the test.
    std::string FirstParameterOfRefusal(const std::function<void()>& in_call)
    {
        try
        {
            in_call();
        }
        catch (const Quarn::Support::ErrorException& e)
        {
            return e.GetParameterTexts().empty() ? "" : e.GetParameterTexts()[0].GetAsAnsiString(Quarn::Support::ENC_UTF8);
        }
        return "no error";
    }
}

TEST(TableConstraintTest, ColumnsKeepTheStatementsOrderAndFormsAreTyped)
{
    // The columns are given in descending order, so a constraint that sorted them would return 0,
    // 1 and fail.
    PrimaryKeyConstraint key({1, 0});
    EXPECT_EQ(TC_PRIMARY_KEY, key.GetConstraintKind());
    EXPECT_EQ((std::vector<quarn_uint16>{1, 0}), key.GetColumns());
    EXPECT_EQ(&key, key.GetAsPrimaryKeyConstraint());
    // Asking for the wrong form throws instead of returning null, and the error's first parameter
    // names the method called.
    EXPECT_EQ("GetAsUniqueConstraint", FirstParameterOfRefusal([&] { key.GetAsUniqueConstraint(); }));

    UniqueConstraint unique({4});
    EXPECT_EQ(TC_UNIQUE, unique.GetConstraintKind());
    EXPECT_EQ(1u, unique.GetColumns().size());
    EXPECT_EQ(&unique, unique.GetAsUniqueConstraint());
    EXPECT_EQ("GetAsPrimaryKeyConstraint", FirstParameterOfRefusal([&] { unique.GetAsPrimaryKeyConstraint(); }));
}

TEST(TableConstraintTest, ClonesAreSeparateObjectsOfTheSameForm)
{
    const UniqueConstraint unique({2, 3});
    const Quarn::Support::AutoPtr<TableConstraint> copy = unique.Clone();
    ASSERT_NE(nullptr, copy);
    // Both sides are compared as base pointers, since the copy is held as a TableConstraint.
    EXPECT_NE(static_cast<const TableConstraint*>(&unique), copy.Get());
    EXPECT_EQ(TC_UNIQUE, copy->GetConstraintKind());
    EXPECT_EQ(unique.GetColumns(), copy->GetColumns());
    EXPECT_NE(nullptr, copy->GetAsUniqueConstraint());

    const PrimaryKeyConstraint key({0});
    // The temporary clone lives until the end of this statement, long enough for the check on the
    // pointer it returns.
    EXPECT_NE(nullptr, key.Clone()->GetAsPrimaryKeyConstraint());
}
