// The store of values supplied at execution time and converted ahead.

#include <gtest/gtest.h>

#include <sql.h>

#include <cstring>
#include <string>

#include "ODBC/QueryManager/PreConvertedPushedParameterData.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

using Quarn::ODBC::PreConvertedPushedParameterData;
using namespace Quarn::Support;

namespace PreConvertedTests
{
    class PreConvertedTest : public ::testing::Test
    {
    protected:
        // The bytes are filled in even for a null, so that the null mark alone makes the
        // difference.
        AutoPtr<SqlData> Int(quarn_int32 in_value, bool in_null = false)
        {
            AutoPtr<SqlData> v = m_data.CreateNewSqlData(m_intMeta.Get());
            std::memcpy(v->GetBuffer(), &in_value, sizeof(in_value));
            v->SetNull(in_null);
            return v;
        }
        // The length is set before the buffer is fetched, so that the copy goes into a buffer
        // meant for a text of that size.
        AutoPtr<SqlData> Text(const std::string& in_text)
        {
            AutoPtr<SqlData> v = m_data.CreateNewSqlData(m_charMeta.Get());
            v->SetNull(false);
            v->SetLength(static_cast<quarn_uint32>(in_text.size()));
            std::memcpy(v->GetBuffer(), in_text.data(), in_text.size());
            return v;
        }
        // Goes by the stored length, since the bytes need not end in a zero.
        static std::string TextOf(const SqlData& in_value)
        {
            return std::string(static_cast<const char*>(in_value.GetBuffer()), in_value.GetLength());
        }

        // Has to stay ahead of the two metadata members: members are initialised in the order they
        // are declared, and both of those are created from this factory.
        SqlTypeMetadataFactory m_meta{ENC_UTF8, ENC_UTF16_LE};
        SqlDataFactory m_data;
        AutoPtr<SqlTypeMetadata> m_intMeta{m_meta.CreateNewSqlTypeMetadata(SQL_INTEGER)};
        AutoPtr<SqlTypeMetadata> m_charMeta{m_meta.CreateNewSqlTypeMetadata(SQL_VARCHAR)};
    };
}
using namespace PreConvertedTests;

TEST_F(PreConvertedTest, FixedLengthValuesNullsAndDefaultsRoundTrip)
{
    PreConvertedPushedParameterData store(2);
    // Parameters are numbered from 1, and each needs its context before a value is added. The flag
    // is false for fixed-length values and true for values that carry a length.
    store.AddContext(2, false);
    EXPECT_FALSE(store.HasContext(1));
    // The value is destroyed at the end of this statement, so the store has to keep the data and
    // not the pointer.
    store.AddConvertedValue(2, Int(7).Get());
    store.AddConvertedValue(2, Int(0, true).Get());
    // A null pointer records a default, which is a different thing from a value marked null.
    store.AddConvertedValue(2, nullptr);
    store.AddConvertedValue(2, Int(9).Get());

    AutoPtr<SqlData> out = Int(-1);
    // Values come back in the order they were added. The result is true for a value or a null and
    // false for a default.
    ASSERT_TRUE(store.GetNextConvertedValue(2, *out));
    EXPECT_FALSE(out->IsNull());
    EXPECT_EQ(7, *static_cast<quarn_int32*>(out->GetBuffer()));
    ASSERT_TRUE(store.GetNextConvertedValue(2, *out));
    EXPECT_TRUE(out->IsNull());
    // A default leaves the value as it was.
    EXPECT_FALSE(store.GetNextConvertedValue(2, *out));
    EXPECT_TRUE(out->IsNull());
    ASSERT_TRUE(store.GetNextConvertedValue(2, *out));
    EXPECT_EQ(9, *static_cast<quarn_int32*>(out->GetBuffer()));
}

TEST_F(PreConvertedTest, VariableLengthValuesCarryTheirLengthAndTakeAppendedPieces)
{
    PreConvertedPushedParameterData store(1);
    store.AddContext(1, true);
    store.AddConvertedValue(1, Text("abc").Get());
    // The piece joins the value added last, so 3 and 4 characters come back as one value of length
    // 7.
    store.AppendDataToPreviouslyAddedConvertedValue(1, *Text("defg"));
    // An empty text is a value of length 0, not a null, and takes a place of its own in the order.
    store.AddConvertedValue(1, Text("").Get());
    store.AddConvertedValue(1, Text("xyz").Get());

    AutoPtr<SqlData> out = Text("");
    ASSERT_TRUE(store.GetNextConvertedValue(1, *out));
    EXPECT_EQ("abcdefg", TextOf(*out));
    // A skipped value keeps the next read on its own value.
    store.SkipNextConvertedValue(1);
    ASSERT_TRUE(store.GetNextConvertedValue(1, *out));
    EXPECT_EQ("xyz", TextOf(*out));
}

TEST_F(PreConvertedTest, ASkippedRowKeepsLaterRowsAligned)
{
    PreConvertedPushedParameterData store(1);
    store.AddContext(1, false);
    store.AddConvertedValue(1, Int(4).Get());
    store.AddConvertedValue(1, nullptr);
    store.AddConvertedValue(1, Int(5).Get());
    // The two skips pass over the 4 and the default. If a default took no place, the second skip
    // would swallow the 5.
    store.SkipNextConvertedValue(1);
    store.SkipNextConvertedValue(1);
    AutoPtr<SqlData> out = Int(0);
    ASSERT_TRUE(store.GetNextConvertedValue(1, *out));
    EXPECT_EQ(5, *static_cast<quarn_int32*>(out->GetBuffer()));
}

TEST_F(PreConvertedTest, ABrokenStoreEndsTheProcess)
{
    PreConvertedPushedParameterData store(1);
    store.AddContext(1, true);
    // No value has been added yet, so the very first read is already past the end. The read runs
    // in a child process and leaves this store untouched.
    AutoPtr<SqlData> out = Text("");
    // Reading past the last value.
    EXPECT_DEATH(store.GetNextConvertedValue(1, *out), "ReadIndex");
    // Appending to a null value.
    store.AddConvertedValue(1, Int(0, true).Get());
    // The entry added last is null and has no bytes that a piece could be joined to.
    EXPECT_DEATH(store.AppendDataToPreviouslyAddedConvertedValue(1, *Text("x")), "Assertion Failed");
}
