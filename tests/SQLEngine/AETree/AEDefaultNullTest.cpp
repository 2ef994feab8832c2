// DEFAULT and NULL as values: the borrowed target type, and the NULL
// constant's own one-character type.
#include "AETreeTestSupport.h"

#include <sqlext.h>

#include "SQLEngine/AETree/Value/AEDefault.h"
#include "SQLEngine/AETree/Value/AENull.h"
#include "Support/AutoPtr.h"

namespace QuarnAETreeTest
{
namespace
{
    TEST(AEDefaultNullTest, DefaultBorrowsAndNullMakesItsType)
    {
        TypeFactoryGuard factory;
        Quarn::Support::AutoPtr<Support::SqlTypeMetadata> target(NewType(SQL_BIGINT));
        {
            SharedPtr<AEDefault> marker(new AEDefault());
            // Without a target column DEFAULT has no type: the statement's mistake.
            EXPECT_THROW(marker->GetMetadata(), QRSqlEngineException);
            marker->SetMetadata(target.Get());
            EXPECT_EQ(target.Get(), marker->GetMetadata());
            SharedPtr<AEDefault> copy(marker->Clone());
            EXPECT_EQ(target.Get(), copy->GetMetadata());
        }
        // Both nodes are gone; the column's type is untouched.
        EXPECT_EQ(SQL_BIGINT, target->GetSqlType());

        AENull null;
        EXPECT_TRUE(null.IsNullValue());
        Support::SqlTypeMetadata* type = null.GetMetadata();
        EXPECT_EQ(SQL_WCHAR, type->GetSqlType());
        EXPECT_EQ(1u, type->GetLengthOrIntervalPrecision());
        EXPECT_EQ(type, null.GetMetadata());
        SharedPtr<AENull> copy(null.Clone());
        EXPECT_NE(type, copy->GetMetadata());
        EXPECT_EQ(SQL_WCHAR, copy->GetMetadata()->GetSqlType());
    }
}
}
