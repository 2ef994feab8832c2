// The layouts of the fixed-size standard SQL types match their structures.
#include <gtest/gtest.h>

#include "DSI/TypeDescriptor.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

namespace QuarnTypeDescriptorTest
{
    using namespace Quarn::DSI;
    using namespace Quarn::Support;

    TEST(TypeDescriptorTest, SizesAndFields)
    {
        EXPECT_EQ(sizeof(TDWDate), TypeDescriptor::GetDescriptorForStandardType(TDW_SQL_TYPE_DATE).GetSize());
        EXPECT_EQ(sizeof(TDWTime), TypeDescriptor::GetDescriptorForStandardType(TDW_SQL_TYPE_TIME).GetSize());
        EXPECT_EQ(sizeof(TDWTimestamp), TypeDescriptor::GetDescriptorForStandardType(TDW_SQL_TYPE_TIMESTAMP).GetSize());
        EXPECT_EQ(sizeof(TDWExactNumericType), TypeDescriptor::GetDescriptorForStandardType(TDW_SQL_NUMERIC).GetSize());
        const TypeDescriptor& numeric = TypeDescriptor::GetDescriptorForStandardType(TDW_SQL_DECIMAL);
        EXPECT_EQ(18u, numeric.GetFields().size());
        EXPECT_NE(nullptr, numeric.GetValidator());
        const TypeDescriptor& daySecond = TypeDescriptor::GetDescriptorForStandardType(TDW_SQL_INTERVAL_DAY_TO_SECOND);
        EXPECT_EQ(24u, daySecond.GetSize());
        EXPECT_EQ(20u, daySecond.GetFields().back().m_offset);
        // Equal layouts are still separate descriptors.
        EXPECT_NE(&TypeDescriptor::GetDescriptorForStandardType(TDW_SQL_INTERVAL_DAY_TO_HOUR),
                  &TypeDescriptor::GetDescriptorForStandardType(TDW_SQL_INTERVAL_SECOND));
        EXPECT_EQ(20u, TypeDescriptor::GetDescriptorForStandardType(TDW_SQL_GUID).GetSize());
        EXPECT_THROW(TypeDescriptor::GetDescriptorForStandardType(TDW_SQL_VARCHAR), SupportException);
    }
}
