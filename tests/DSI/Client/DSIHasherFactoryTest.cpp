// Columns and the hasher of each SQL type: column metadata defaults, copies
// and equality, the base-name fall-backs, and hashers that make equal SQL
// values hash equal whatever their gap bytes or scale.
#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <cstring>

#include "DSI/Client/DSIBinaryCollation.h"
#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIHasherFactory.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWTime.h"

namespace QuarnDsiHasherFactoryTest
{
    using namespace Quarn::DSI;
    using namespace Quarn::Support;

    class DSIHasherFactoryTest : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            quarn_wstring::GetEmptyString();
            Platform::InitializePlatform(false, DriverType::DRIVER);
        }
        static void TearDownTestSuite() { Platform::UninitializePlatform(); }

        DSIHasherFactoryTest() : m_metaFactory(ENC_UTF8, ENC_UTF16_LE) {}

        // Builds a column with fresh default metadata. Both metadata objects are moved into the
        // column, so a test changes them through the column afterwards. A nonzero in_subcode marks
        // a custom type.
        DSIColumn Column(quarn_int16 in_sqlType, quarn_int16 in_subcode = 0)
        {
            AutoPtr<SqlTypeMetadata> meta(m_metaFactory.CreateNewSqlTypeMetadata(in_sqlType));
            meta->SetCustomTypeSubcode(in_subcode);
            return DSIColumn(std::move(meta), AutoPtr<DSIColumnMetadata>(new DSIColumnMetadata()));
        }

        // Passes the whole object as raw bytes, gap bytes included, so leaving those out is up to
        // the hasher. T must be the C++ type that belongs to the column's SQL type.
        template <typename T>
        static quarn_uint64 HashOf(IHasher& in_hasher, const T& in_value)
        {
            return in_hasher.Hash(&in_value, sizeof(T));
        }

        SqlTypeMetadataFactory m_metaFactory;
    };

    TEST_F(DSIHasherFactoryTest, ColumnMetadata)
    {
        DSIColumnMetadata meta;
        EXPECT_TRUE(meta.m_unnamed);
        EXPECT_EQ(2, meta.m_nullable);
        EXPECT_EQ(3, meta.m_searchable);
        EXPECT_EQ(0, meta.m_updatable);
        EXPECT_EQ(2, meta.m_collatingCoercibility);
        EXPECT_FALSE(meta.m_autoUnique);
        EXPECT_FALSE(meta.m_caseSensitive);
        EXPECT_TRUE(meta.m_collation->IsSameCollation(DSIBinaryCollation::GetInstance().Get()));
        // A label that was never set is null, while the name starts out as a string that is not
        // null.
        EXPECT_TRUE(meta.m_label.IsNull());
        EXPECT_FALSE(meta.m_name.IsNull());

        // Clone returns a plain pointer that the caller owns, so it goes straight into an AutoPtr.
        // The change below touches the copy alone and is enough to break equality.
        Quarn::Support::AutoPtr<DSIColumnMetadata> copy(meta.Clone());
        EXPECT_TRUE(*copy == meta);
        copy->m_catalogName = u"other";
        EXPECT_FALSE(*copy == meta);

        DSIColumn column = Column(SQL_INTEGER);
        column.GetColumnMetadata()->m_name = u"id";
        // While the base name is null, the column's own name is returned. An empty base name
        // counts as set, so in the next check it comes back as it is, without the fall-back.
        EXPECT_EQ(quarn_wstring(u"id"), column.GetBaseColumnName());
        column.GetColumnMetadata()->m_baseColumnName = u"";
        EXPECT_EQ(quarn_wstring(u""), column.GetBaseColumnName());

        AutoPtr<DSIColumnMetadata> noCollation(new DSIColumnMetadata());
        // A column cannot exist without a collation: the constructor throws when the metadata
        // holds a null one.
        noCollation->m_collation = SharedPtr<ICollation>();
        EXPECT_THROW(DSIColumn(AutoPtr<SqlTypeMetadata>(m_metaFactory.CreateNewSqlTypeMetadata(SQL_INTEGER)),
                               std::move(noCollation)),
                     ErrorException);
    }

    TEST_F(DSIHasherFactoryTest, GapBytesNeverCount)
    {
        AutoPtr<IHasher> hasher = Column(SQL_TYPE_TIME).CreateHasher(3);
        ASSERT_FALSE(hasher.IsNull());
        TDWTime a;
        TDWTime b;
        // The fill must come before the fields are assigned. It leaves 0 in the gaps of one object
        // and 0xEE in those of the other, so any gap byte that was hashed would make the results
        // differ.
        std::memset(static_cast<void*>(&a), 0, sizeof(a));
        std::memset(static_cast<void*>(&b), 0xEE, sizeof(b));
        a.Hour = b.Hour = 10;
        a.Minute = b.Minute = 20;
        a.Second = b.Second = 30;
        // The fractions differ on purpose: for this column they are not part of the value, and the
        // hashes must still agree.
        a.Fraction = 500000000;
        b.Fraction = 700000000;
        EXPECT_EQ(HashOf(*hasher, a), HashOf(*hasher, b));
        // Guards against a hasher that ignores its input: one second more has to change the
        // result.
        b.Second = 31;
        EXPECT_NE(HashOf(*hasher, a), HashOf(*hasher, b));

        AutoPtr<IHasher> interval = Column(SQL_INTERVAL_DAY_TO_HOUR).CreateHasher(0);
        ASSERT_FALSE(interval.IsNull());
        TDWDayHourInterval x;
        TDWDayHourInterval y;
        // The same check for an interval, with all its value fields set alike after two different
        // fills.
        std::memset(static_cast<void*>(&x), 0x00, sizeof(x));
        std::memset(static_cast<void*>(&y), 0x5A, sizeof(y));
        x.Day = y.Day = 4;
        x.Hour = y.Hour = 5;
        x.IsNegative = y.IsNegative = true;
        EXPECT_EQ(HashOf(*interval, x), HashOf(*interval, y));
    }

    TEST_F(DSIHasherFactoryTest, IntegersAndNumerics)
    {
        AutoPtr<IHasher> integer = Column(SQL_INTEGER).CreateHasher(9);
        DSIBinaryHasher binary;
        binary.SetSeed(9);
        const quarn_int32 seven = 7;
        // The four bytes of 7, low byte first. With the same seed of 9, the integer hasher must
        // give what the binary hasher gives for these bytes.
        const quarn_uint8 bytes[] = {7, 0, 0, 0};
        EXPECT_EQ(binary.Hash(bytes, 4), integer->Hash(&seven, 4));

        AutoPtr<IHasher> decimal = Column(SQL_DECIMAL).CreateHasher(0);
        AutoPtr<IHasher> numeric = Column(SQL_NUMERIC).CreateHasher(0);
        // 250 with scale 2 and 25 with scale 1 are both 2.5. They must hash alike, also across
        // DECIMAL and NUMERIC.
        EXPECT_EQ(HashOf(*decimal, TDWExactNumericType(quarn_int16(250), 2)),
                  HashOf(*numeric, TDWExactNumericType(quarn_int16(25), 1)));
        // Zero is one value however it was built, so a last argument of -1 or 1 must make no
        // difference.
        EXPECT_EQ(HashOf(*decimal, TDWExactNumericType(quarn_uint32(0), quarn_int16(0), quarn_int16(-1))),
                  HashOf(*decimal, TDWExactNumericType(quarn_uint32(0), quarn_int16(0), quarn_int16(1))));
        // The digits are the same, but 2.5 is not 25, so the scale has to count.
        EXPECT_NE(HashOf(*decimal, TDWExactNumericType(quarn_int16(25), 1)),
                  HashOf(*decimal, TDWExactNumericType(quarn_int16(25), 0)));
        // A null pointer gives the seed, here 0, whatever length is passed.
        EXPECT_EQ(0u, decimal->Hash(nullptr, 68));
    }

    TEST_F(DSIHasherFactoryTest, WhichColumnsGetAHasher)
    {
        // Floating-point columns get no hasher. CreateHasher then returns a null AutoPtr instead
        // of throwing, so callers must check it before use.
        EXPECT_TRUE(Column(SQL_DOUBLE).CreateHasher(1).IsNull());
        EXPECT_TRUE(Column(SQL_REAL).CreateHasher(1).IsNull());
        // A custom subcode is enough to lose the hasher, although a plain SQL_INTEGER column has
        // one.
        EXPECT_TRUE(Column(SQL_INTEGER, 3).CreateHasher(1).IsNull());

        AutoPtr<IHasher> text = Column(SQL_VARCHAR).CreateHasher(0);
        AutoPtr<IHasher> bytes = Column(SQL_VARBINARY).CreateHasher(0);
        ASSERT_FALSE(text.IsNull());
        ASSERT_FALSE(bytes.IsNull());
        // Text goes through the trimming hasher of the collation, so trailing blanks do not count.
        // In binary data the same two bytes are content and change the hash.
        EXPECT_EQ(text->Hash("ab", 2), text->Hash("ab \t", 4));
        EXPECT_NE(bytes->Hash("ab", 2), bytes->Hash("ab \t", 4));

        AutoPtr<IHasher> one = Column(SQL_BIGINT).CreateHasher(1);
        AutoPtr<IHasher> two = Column(SQL_BIGINT).CreateHasher(2);
        const quarn_int64 value = 42;
        // The seed given to CreateHasher changes the hash of the same value, and for a null
        // pointer it comes back unchanged.
        EXPECT_NE(HashOf(*one, value), HashOf(*two, value));
        EXPECT_EQ(1u, one->Hash(nullptr, 8));
        EXPECT_EQ(2u, two->Hash(nullptr, 8));
    }
}
