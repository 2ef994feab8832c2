// Leaf values: column references and their log names, parameters and their
// listeners, DEFAULT, NULL and a condition read as BIT (three-valued).
#include "RelationalTestSupport.h"

#include "SQLEngine/ETree/Boolean/ETAnd.h"
#include "SQLEngine/ETree/Boolean/ETBooleanTrue.h"
#include "SQLEngine/ETree/Value/ETBooleanValueExpr.h"
#include "SQLEngine/ETree/Value/ETColumnRef.h"
#include "SQLEngine/ETree/Value/ETDefault.h"
#include "SQLEngine/ETree/Boolean/ETNot.h"
#include "SQLEngine/ETree/Value/ETNull.h"
#include "SQLEngine/ETree/Value/ETParameter.h"

namespace QuarnRelationalTest
{
namespace
{
    // The tests here share this fixture's two members. m_types is declared first, so it is built
    // before NewType makes the BIGINT type and destroyed after that type is gone; keep that order
    // when adding members.
    class ETLeafValuesTest : public ::testing::Test
    {
    protected:
        TypeFactoryGuard m_types;
        Support::AutoPtr<Support::SqlTypeMetadata> m_bigint{TypeFactoryGuard::NewType(SQL_BIGINT)};
    };

    TEST_F(ETLeafValuesTest, AColumnReferenceReadsItsRelationsCurrentRow)
    {
        // Three columns and two rows, so column 2 is the last one. The first NEXT reaches row 0
        // and the second row 1; the expected 12 fits row 1, column 2, both counted from 0.
        ETTable table(MakeTable(3, 2), false);
        ETColumnRef ref(&table, 2, true);
        table.Open(ETRelationalExpr::Context());
        table.Move(MoveOf(DSI::DSI_DIR_NEXT));
        table.Move(MoveOf(DSI::DSI_DIR_NEXT));
        ETDataRequest request(m_bigint.Get(), false);
        EXPECT_FALSE(ref.RetrieveData(request));
        EXPECT_EQ(12, BigIntOf(request.GetSqlData()));
        EXPECT_EQ(&ref, ref.GetAsColumnRef());
        EXPECT_TRUE(ref.IsReference());
        EXPECT_THROW(ref.GetChild(0), QRInvalidOperationException);
        EXPECT_THROW(ref.GetAsHashAggrFnWrapper(), QRInvalidOperationException);
        EXPECT_THROW(ETColumnRef(nullptr, 0, false), QRInvalidArgumentException);
    }

    TEST_F(ETLeafValuesTest, AColumnReferenceLogsTheQualifiedNameOrTheRelationAndNumber)
    {
        Support::SharedPtr<FakeTable> data = MakeTable(2, 0);
        ETTable table(data, false);
        // The metadata is changed in place through this pointer, so each temporary ETColumnRef
        // below sees the names set so far. The first expectation has to come before the catalog
        // and schema names are set, or its prefix would no longer be just the table name.
        DSI::DSIColumnMetadata* named = table.GetColumn(0)->GetColumnMetadata();
        named->m_tableName = quarn_wstring(u"orders");
        EXPECT_EQ("ETColumnRef: orders.c0", ETColumnRef(&table, 0, false).GetLogString().GetAsAnsiString(Support::ENC_UTF8));
        named->m_catalogName = quarn_wstring(u"cat");
        named->m_schemaName = quarn_wstring(u"shop");
        EXPECT_EQ("ETColumnRef: cat.shop.orders.c0", ETColumnRef(&table, 0, false).GetLogString().GetAsAnsiString(Support::ENC_UTF8));

        table.GetColumn(1)->GetColumnMetadata()->m_unnamed = true;
        // Without a column name the log falls back to the relation's own log string and the column
        // number. The relation's string keeps both dots although catalog and schema are empty, and
        // the names put on column 0's metadata do not show in it.
        EXPECT_EQ(quarn_wstring(u"ETColumnRef: ETTable: ..orders - column #1"), ETColumnRef(&table, 1, false).GetLogString());
    }

    TEST_F(ETLeafValuesTest, AParameterReadsItsDataAndItsDefaultFlagTellsTheListeners)
    {
        const quarn_int64 seven = 7;
        // The test and the parameter share this data object, so a later SetData on it is seen by
        // the parameter without handing it over again.
        Support::SharedPtr<ETParameterData> data(new ETParameterData(&seven, sizeof(seven), false, 0));
        ETParameter parameter(data);
        ETCacheInvalidationListener listener;
        parameter.RegisterCacheInvalidationListener(&listener);
        ETDataRequest request(m_bigint.Get(), false);
        parameter.RetrieveData(request);
        EXPECT_EQ(7, BigIntOf(request.GetSqlData()));

        // The same bytes again change nothing; new bytes tell the listeners.
        data->SetData(&seven, sizeof(seven));
        EXPECT_FALSE(listener.IsInvalid());
        const quarn_int64 eight = 8;
        data->SetData(&eight, sizeof(eight));
        EXPECT_TRUE(listener.IsInvalid());

        // The listener stays invalid until it is reset. Without this line the next check would
        // pass on the mark left by the new bytes and prove nothing about SetDefault.
        listener.SetInvalid(false);
        parameter.SetDefault(true);
        EXPECT_TRUE(listener.IsInvalid());
        EXPECT_TRUE(parameter.IsDefault());
        // Reading is refused while the default flag is set, but the value is kept: once the flag
        // is cleared the same request yields 8, the last bytes given.
        EXPECT_THROW(parameter.RetrieveData(request), QRInvalidOperationException);
        parameter.SetDefault(false);
        parameter.RetrieveData(request);
        EXPECT_EQ(8, BigIntOf(request.GetSqlData()));

        EXPECT_EQ(&parameter, parameter.GetAsParameter());
        // A parameter reports a bad child index as an invalid argument, whereas the column
        // reference, NULL and DEFAULT leaves report an invalid operation.
        EXPECT_THROW(parameter.GetChild(0), QRInvalidArgumentException);
        EXPECT_THROW(parameter.RegisterCacheInvalidationListener(nullptr), QRInvalidArgumentException);
    }

    TEST_F(ETLeafValuesTest, AnEmptyTextOrBinaryParameterIsEmptyNotNull)
    {
        const char text[] = "x";
        for (const quarn_int16 sqlType : {SQL_VARCHAR, SQL_WVARCHAR, SQL_VARBINARY})
        {
            Support::AutoPtr<Support::SqlTypeMetadata> type(TypeFactoryGuard::NewType(sqlType));
            // The pointer is valid and only the length is 0, so the case tested is a value of no
            // bytes; a length of 0 must not be taken for NULL.
            Support::SharedPtr<ETParameterData> data(new ETParameterData(text, 0, false, 0));
            ETParameter parameter(data);
            ETDataRequest request(type.Get(), false);
            parameter.RetrieveData(request);
            EXPECT_FALSE(request.GetSqlData()->IsNull()) << sqlType;
            EXPECT_EQ(0u, request.GetSqlData()->GetLength()) << sqlType;

            // Set again to empty after a non-empty value: still empty.
            data->SetData(text, 1);
            data->SetData(text, 0);
            // A second request is used so that the length and NULL flag left in the first one
            // cannot satisfy the checks.
            ETDataRequest again(type.Get(), false);
            parameter.RetrieveData(again);
            EXPECT_FALSE(again.GetSqlData()->IsNull()) << sqlType;
            EXPECT_EQ(0u, again.GetSqlData()->GetLength()) << sqlType;
        }
    }

    TEST_F(ETLeafValuesTest, DefaultAndNullMarkTheRequestAndLeaveTheBytes)
    {
        ETDataRequest request(m_bigint.Get(), false);
        *static_cast<quarn_int64*>(request.GetSqlData()->GetBuffer()) = 42;

        // The request holds 42 beforehand as a marker. DEFAULT sets only the request's default
        // flag here and does not make the data NULL.
        EXPECT_FALSE(ETDefault().RetrieveData(request));
        EXPECT_TRUE(request.IsDefault());
        EXPECT_FALSE(request.GetSqlData()->IsNull());

        EXPECT_FALSE(ETNull().RetrieveData(request));
        EXPECT_TRUE(request.GetSqlData()->IsNull());
        // BigIntOf reads the raw buffer even though the data is now NULL; 42 shows that ETNull set
        // the flag without clearing the bytes.
        EXPECT_EQ(42, BigIntOf(request.GetSqlData()));
        EXPECT_THROW(ETNull().GetChild(0), QRInvalidOperationException);
        EXPECT_THROW(ETDefault().GetChild(0), QRInvalidOperationException);
    }

    TEST_F(ETLeafValuesTest, AConditionReadAsBitIsOneZeroOrNull)
    {
        Support::AutoPtr<Support::SqlTypeMetadata> bit(TypeFactoryGuard::NewType(SQL_BIT));
        ETDataRequest request(bit.Get(), false);
        // Evaluates one condition and folds the result into an int: 1, 0, or -1 for NULL. The
        // request is shared by the calls, so its NULL flag is cleared first; otherwise a NULL from
        // an earlier condition could pass for the result of the next one.
        auto read = [&](Support::AutoPtr<ETBooleanExpr> in_condition) {
            ETBooleanValueExpr value(std::move(in_condition));
            request.GetSqlData()->SetNull(false);
            EXPECT_FALSE(value.RetrieveData(request));
            return request.GetSqlData()->IsNull() ? -1 : *static_cast<const quarn_uint8*>(request.GetSqlData()->GetBuffer());
        };
        EXPECT_EQ(1, read(Support::AutoPtr<ETBooleanExpr>(new ETBooleanTrue())));
        EXPECT_EQ(0, read(Support::AutoPtr<ETBooleanExpr>(new ETNot(Support::AutoPtr<ETBooleanExpr>(new ETBooleanTrue())))));

        // Inherits everything but Evaluate from ETBooleanTrue, which makes it the shortest way to
        // a condition whose result is UNKNOWN.
        class Unknown : public ETBooleanTrue
        {
        public:
            ETBoolean Evaluate() override { return ET_UNKNOWN; }
        };
        EXPECT_EQ(-1, read(Support::AutoPtr<ETBooleanExpr>(new Unknown())));
        // A condition read as a value keeps three values: UNKNOWN AND FALSE
        // is 0, UNKNOWN AND TRUE is NULL.
        auto unknownAnd = [](Support::AutoPtr<ETBooleanExpr> in_right) {
            return Support::AutoPtr<ETBooleanExpr>(
                new ETAnd(Support::AutoPtr<ETBooleanExpr>(new Unknown()), std::move(in_right)));
        };
        // The UNKNOWN operand stands on the left, so the AND has to look at the right operand to
        // tell 0 from NULL; stopping after the left one would give the same answer in both cases.
        EXPECT_EQ(0, read(unknownAnd(Support::AutoPtr<ETBooleanExpr>(
                         new ETNot(Support::AutoPtr<ETBooleanExpr>(new ETBooleanTrue()))))));
        EXPECT_EQ(-1, read(unknownAnd(Support::AutoPtr<ETBooleanExpr>(new ETBooleanTrue()))));
        EXPECT_THROW(ETBooleanValueExpr(Support::AutoPtr<ETBooleanExpr>()), QRInvalidArgumentException);
        // Nothing follows the colon: the condition inside is not part of the value's own log
        // string.
        EXPECT_EQ(quarn_wstring(u"ETBooleanValueExpr: "),
                  ETBooleanValueExpr(Support::AutoPtr<ETBooleanExpr>(new ETBooleanTrue())).GetLogString());
    }
}
}
