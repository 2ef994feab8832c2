// The comparators of index key columns: the data engine's own when its
// engine services supply one, the key-set comparator of the type otherwise,
// floating-point values in the key set's total order.
#include "DSIExtFrameTestSupport.h"

#include "DSI/Client/DSIColumnMetadata.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtEngineServices.h"
#include "SQLEngine/ETree/TemporaryTable/ETIndexComparator.h"
#include "SQLEngine/ETree/TemporaryTable/ETKeySet.h"
#include "Support/AutoPtr.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace QuarnIndexComparatorTest
{
    using namespace QuarnDsiExtFrameTest;
    using Quarn::DSI::DSIColumnMetadata;

    // The caller owns the metadata. Where a test writes TypeOf(...).Get() inside a call, the
    // metadata lives until that full expression ends, so the comparators made that way are
    // compared after their metadata is gone.
    AutoPtr<SqlTypeMetadata> TypeOf(quarn_int16 in_sqlType, bool in_isUnsigned = false)
    {
        return AutoPtr<SqlTypeMetadata>(SingletonWrapperT<SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
            in_sqlType, in_isUnsigned));
    }

    // T is named at each call because the comparator sees just addresses and sizes. It has to be
    // the C type of the SQL type under test, otherwise the length passed would not match the cell:
    // quarn_int16 for SMALLINT passes 2 bytes, quarn_int32 for INTEGER passes 4.
    template <typename T>
    quarn_int32 CompareValues(ETCellComparator& in_comparator, T in_left, T in_right)
    {
        return in_comparator.Compare(&in_left, sizeof(T), &in_right, sizeof(T));
    }

    // Lengths go over in bytes, not characters, and without a terminator: u"ab" passes 4 and u"ab
    // " passes 8.
    quarn_int32 CompareText(ETCellComparator& in_comparator, const std::u16string& in_left, const std::u16string& in_right)
    {
        return in_comparator.Compare(in_left.data(), static_cast<quarn_uint32>(2 * in_left.size()), in_right.data(),
                                     static_cast<quarn_uint32>(2 * in_right.size()));
    }

    /// Orders INTEGER values backwards and marks what it made.
    class BackwardsInteger : public ETCellComparator
    {
    public:
        quarn_int32 Compare(const void* in_left, quarn_uint32 in_leftLength, const void* in_right,
                            quarn_uint32 in_rightLength) override
        {
            // Both values start at zero and the copy is capped at four bytes, so a shorter cell
            // leaves the remaining bytes zero and a longer one cannot write past the integer.
            // Copying also avoids any alignment demand on the cell's address.
            quarn_int32 left = 0;
            quarn_int32 right = 0;
            std::memcpy(&left, in_left, std::min<size_t>(sizeof(left), in_leftLength));
            std::memcpy(&right, in_right, std::min<size_t>(sizeof(right), in_rightLength));
            // Comparing instead of subtracting keeps extreme values from overflowing. For -5 and 3
            // this gives 1, where the standard comparator gives -1, and the tests tell the two
            // apart by that sign.
            return (left < right) ? 1 : ((right < left) ? -1 : 0);
        }
    };

    // Answers for INTEGER alone and counts the requests it gets, so a test can see both which
    // comparator won and whether the factory was consulted at all.
    class BackwardsIntegers : public DSIExtCellComparatorFactory
    {
    public:
        AutoPtr<ETCellComparator> CreateCellComparator(const SqlTypeMetadata* in_metadata) override
        {
            // Counted before the type is looked at, so a request that ends without a comparator
            // counts too.
            ++m_asked;
            if (SQL_INTEGER == in_metadata->GetSqlType())
            {
                return AutoPtr<ETCellComparator>(new BackwardsInteger());
            }
            // An empty pointer means this factory has nothing for the type. ETIndexComparator and
            // ETKeySet then take the standard comparator.
            return {};
        }

        // Never set back, so the tests compare running totals: 1 after the first request, 2 after
        // the second.
        int m_asked = 0;
    };

    class BackwardsServices : public DSIExtEngineServices
    {
    public:
        using DSIExtEngineServices::DSIExtEngineServices;
        void CreateCellComparatorFactory() override { m_cellComparatorFactory = Quarn::Support::MakeAutoPtr<BackwardsIntegers>(); }
    };

    /// A bundle whose data source took the comparator factory away.
    class NoHookServices : public DSIExtEngineServices
    {
    public:
        using DSIExtEngineServices::DSIExtEngineServices;
        // Leaves the member empty, so GetCellComparatorFactory returns null. This differs from the
        // default factory, which exists but answers with nothing.
        void CreateCellComparatorFactory() override { m_cellComparatorFactory.Reset(); }
    };

    class BackwardsEngine : public TinyEngine
    {
    public:
        explicit BackwardsEngine(IStatement* in_statement) : TinyEngine(in_statement, true) {}

        // Puts the backwards factory into the engine's own context, where the tests fetch it
        // through GetContext()->GetEngineServices().
        AutoPtr<DSIExtEngineServices> CreateEngineServices() override
        {
            return AutoPtr<DSIExtEngineServices>(new BackwardsServices(GetStatement()->GetParentConnection()));
        }
    };

    class ETIndexComparatorTest : public FrameFixture
    {
    protected:
        // A default-constructed column serves every comparator here. It matters for the character
        // types, whose collation comes from the column.
        DSIColumnMetadata m_column;
    };

TEST_F(ETIndexComparatorTest, WithoutTheDataEnginesOwnEveryTypeGetsItsStandardComparator)
{
    Quarn::Support::AutoPtr<TinyEngine> engine = MakeEngine();
    NoHookServices noHook(nullptr);
    noHook.Initialize(engine.Get());
    // Stops the test if a factory is present, because the second provider in the loop would then
    // no longer be the case of services without one.
    ASSERT_EQ(nullptr, noHook.GetCellComparatorFactory());
    // No provider, a provider without a factory, and the default factory,
    // which answers nothing, all give the standard comparators.
    for (DSIExtEngineServices* provider : {static_cast<DSIExtEngineServices*>(nullptr), static_cast<DSIExtEngineServices*>(&noHook),
                                           engine->GetContext()->GetEngineServices()})
    {
        AutoPtr<ETCellComparator> integer = ETIndexComparator::CreateCellComparator(TypeOf(SQL_INTEGER).Get(), &m_column, provider);
        EXPECT_EQ(-1, CompareValues<quarn_int32>(*integer, -5, 3));
        EXPECT_EQ(0, CompareValues<quarn_int32>(*integer, 7, 7));

        AutoPtr<ETCellComparator> unsignedBig =
            ETIndexComparator::CreateCellComparator(TypeOf(SQL_BIGINT, true).Get(), &m_column, provider);
        // Read as signed, the largest unsigned value would be -1 and sort before 1. The result 1
        // therefore shows that the unsigned flag of the metadata reaches the comparator.
        EXPECT_EQ(1, CompareValues<quarn_uint64>(*unsignedBig, std::numeric_limits<quarn_uint64>::max(), 1));

        // Characters through the column's collation: the BINARY one drops
        // trailing blanks and orders code units of the type's encoding.
        AutoPtr<ETCellComparator> text = ETIndexComparator::CreateCellComparator(TypeOf(SQL_WVARCHAR).Get(), &m_column, provider);
        EXPECT_NE(nullptr, dynamic_cast<ETTrimCharCellComparator*>(text.Get()));
        EXPECT_EQ(0, CompareText(*text, u"ab", u"ab  "));
        // Code unit 0x42 comes before 0x61, so upper case sorts ahead of lower case. A comparison
        // that ignored case would put "a" before "B" and return 1.
        EXPECT_EQ(-1, CompareText(*text, u"B", u"a"));
        EXPECT_EQ(-1, CompareText(*text, u"a", u"ab"));

        AutoPtr<ETCellComparator> bytes = ETIndexComparator::CreateCellComparator(TypeOf(SQL_VARBINARY).Get(), &m_column, provider);
        // The first byte decides, taken as unsigned: 0x01 is below 0x80 although the left cell is
        // longer. As signed bytes 0x80 would be -128 and the order would turn round.
        const quarn_uint8 low[] = {0x01, 0xFF};
        const quarn_uint8 high[] = {0x80};
        EXPECT_EQ(-1, bytes->Compare(low, 2, high, 1));

        // Floating-point keys keep the key set's total order: NaN after
        // +infinity, equal only to another NaN; -0.0 equals +0.0.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        AutoPtr<ETCellComparator> real = ETIndexComparator::CreateCellComparator(TypeOf(SQL_REAL).Get(), &m_column, provider);
        // REAL cells are four-byte floats, while the loop below passes eight-byte doubles for both
        // FLOAT and DOUBLE, as ODBC defines those types.
        EXPECT_EQ(-1, CompareValues<float>(*real, 1.5f, 2.5f));
        EXPECT_EQ(1, CompareValues<float>(*real, std::nanf(""), 2.5f));
        EXPECT_EQ(0, CompareValues<float>(*real, std::nanf(""), std::nanf("")));
        for (const quarn_int16 type : {static_cast<quarn_int16>(SQL_FLOAT), static_cast<quarn_int16>(SQL_DOUBLE)})
        {
            AutoPtr<ETCellComparator> wide = ETIndexComparator::CreateCellComparator(TypeOf(type).Get(), &m_column, provider);
            EXPECT_EQ(1, CompareValues<double>(*wide, 2.0, -2.0));
            EXPECT_EQ(1, CompareValues<double>(*wide, nan, inf));
            EXPECT_EQ(-1, CompareValues<double>(*wide, 3.0, nan));
            EXPECT_EQ(0, CompareValues<double>(*wide, nan, nan));
            // The two zeros differ in their sign bit, so a comparison of raw bytes would keep them
            // apart and split one key into two.
            EXPECT_EQ(0, CompareValues<double>(*wide, -0.0, 0.0));
        }
    }
}

TEST_F(ETIndexComparatorTest, ADataEnginesOwnComparatorIsAskedFirstAndKept)
{
    BackwardsEngine engine(&m_statement);
    DSIExtEngineServices* services = engine.GetContext()->GetEngineServices();
    ASSERT_NE(nullptr, services);
    // The cast proves that the context holds this test's factory and gives access to its counter.
    BackwardsIntegers* hook = dynamic_cast<BackwardsIntegers*>(services->GetCellComparatorFactory());
    ASSERT_NE(nullptr, hook);

    AutoPtr<ETCellComparator> integer = ETIndexComparator::CreateCellComparator(TypeOf(SQL_INTEGER).Get(), &m_column, services);
    EXPECT_NE(nullptr, dynamic_cast<BackwardsInteger*>(integer.Get()));
    EXPECT_EQ(1, CompareValues<quarn_int32>(*integer, -5, 3));
    // One request for one comparator. The factory's answer is used as it comes, without asking
    // again.
    EXPECT_EQ(1, hook->m_asked);

    // A type the data engine has nothing for falls back to the standard one.
    AutoPtr<ETCellComparator> small = ETIndexComparator::CreateCellComparator(TypeOf(SQL_SMALLINT).Get(), &m_column, services);
    EXPECT_EQ(nullptr, dynamic_cast<BackwardsInteger*>(small.Get()));
    EXPECT_EQ(-1, CompareValues<quarn_int16>(*small, -5, 3));
    // The SMALLINT request reached the factory as well and raised the count, so the fallback
    // happens after the refusal and not by skipping the factory for that type.
    EXPECT_EQ(2, hook->m_asked);
}

TEST_F(ETIndexComparatorTest, AKeySetAsksTheDataEnginesFactoryFirstForEveryKey)
{
    BackwardsEngine engine(&m_statement);
    DSIExtEngineServices* services = engine.GetContext()->GetEngineServices();
    BackwardsIntegers* hook = dynamic_cast<BackwardsIntegers*>(services->GetCellComparatorFactory());
    ASSERT_NE(nullptr, hook);
    // The key infos take raw pointers to the metadata, so these owners are declared before the key
    // sets and outlive them.
    AutoPtr<SqlTypeMetadata> integer = TypeOf(SQL_INTEGER);
    AutoPtr<SqlTypeMetadata> small = TypeOf(SQL_SMALLINT);
    const std::vector<ETColumnKeyInfo> infos{ETColumnKeyInfo(0, integer.Get(), {}, true),
                                             ETColumnKeyInfo(1, small.Get(), {}, false)};

    ETKeySet keys(infos, services, 1);
    ASSERT_EQ(2u, keys.GetKeys().size());
    // Building the key set already asks once per key, before any row is compared: two keys, two
    // requests, the second one declined.
    EXPECT_EQ(2, hook->m_asked);
    // Key 0 is INTEGER and carries the factory's comparator. Key 1 is SMALLINT and got the
    // standard one, so one key set can mix both kinds.
    EXPECT_NE(nullptr, dynamic_cast<BackwardsInteger*>(keys.GetKeys()[0].m_cellComparator));
    EXPECT_EQ(1, CompareValues<quarn_int32>(*keys.GetKeys()[0].m_cellComparator, -5, 3));
    EXPECT_EQ(nullptr, dynamic_cast<BackwardsInteger*>(keys.GetKeys()[1].m_cellComparator));
    EXPECT_EQ(-1, CompareValues<quarn_int16>(*keys.GetKeys()[1].m_cellComparator, -5, 3));

    // Without a provider the type's comparator.
    ETKeySet standard(infos, nullptr, 1);
    EXPECT_EQ(nullptr, dynamic_cast<BackwardsInteger*>(standard.GetKeys()[0].m_cellComparator));
    EXPECT_EQ(-1, CompareValues<quarn_int32>(*standard.GetKeys()[0].m_cellComparator, -5, 3));
    // Still 2: with a null provider the key set never reaches the factory, even though the same
    // key infos are used.
    EXPECT_EQ(2, hook->m_asked);
}

TEST_F(ETIndexComparatorTest, RefusedTypes)
{
    // Null metadata is refused with an error before a comparator could be chosen, even though a
    // column is given.
    EXPECT_EQ("InvalidArgument", ErrorKey([&] { ETIndexComparator::CreateCellComparator(nullptr, &m_column, nullptr); }));
    std::string parameter;
    EXPECT_EQ("InvalidSqlDataType",
              ErrorKey([&] { ETIndexComparator::CreateCellComparator(TypeOf(SQL_UNKNOWN_TYPE).Get(), &m_column, nullptr); },
                       &parameter));
}
}
