// Texts of the engine's ids and the SQL type-name maps.
#include <gtest/gtest.h>

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/QRUtils.h"
#include "Support/AutoPtr.h"

namespace
{
    using namespace Quarn::SQLEngine;
    using Quarn::Support::quarn_wstring;

    // Samples the engine's lookup tables at chosen ids and names, with the ids and type codes
    // written as plain numbers so that a shifted enumeration shows up. The two directions fail
    // differently: an id without a text raises QRInvalidArgumentException, while a type name that
    // is not known gives 0. The remaining tests cover how qualified names are joined and how a
    // TableSpecification takes ownership of its constraints and columns.
    TEST(QRUtilsTest, IdTexts)
    {
        // The digit at the end of a name does not follow the id order: LOCATE2 comes before
        // LOCATE3, but SUBSTRING3, at 16, comes before SUBSTRING2, at 17. Sorting the texts by
        // name would therefore break the mapping.
        const std::pair<int, const char16_t*> scalar[] = {
            {0, u"ASCII"}, {7, u"LOCATE2"}, {8, u"LOCATE3"}, {16, u"SUBSTRING3"}, {17, u"SUBSTRING2"},
            {23, u"CURRENT_TIME1"}, {25, u"CURRENT_TIMESTAMP1"}, {31, u"HOUR"}, {41, u"WEEK_ISO"}, {60, u"RAND0"},
            {61, u"RAND1"}, {69, u"IFNULL"}, {70, u"NULL"}, {73, u"CAST"}, {75, u"UPPER"}};
        for (const auto& entry : scalar)
        {
            EXPECT_EQ(quarn_wstring(entry.second), QRGetStringForScalarFn(static_cast<QRScalarFnId>(entry.first)))
                << entry.first;
        }
        // 30 is a gap inside the range, 76 lies just past UPPER at 75, and -1 lies below the
        // start. A plain range check would let 30 through.
        for (int missing : {30, 76, -1})
        {
            EXPECT_THROW(QRGetStringForScalarFn(static_cast<QRScalarFnId>(missing)), QRInvalidArgumentException)
                << missing;
        }

        EXPECT_EQ(quarn_wstring(u"STDDEV_POP"), QRGetStringForAggrFn(QR_FUNCT_STDDEV_POP));
        EXPECT_EQ(quarn_wstring(u"AVG"), QRGetStringForAggrFn(QR_FUNCT_AVG));
        // 2 and 10 are ids without an aggregate text, so they must raise an error and not give an
        // empty or neighbouring name.
        EXPECT_THROW(QRGetStringForAggrFn(static_cast<QRAggrFnId>(2)), QRInvalidArgumentException);
        EXPECT_THROW(QRGetStringForAggrFn(static_cast<QRAggrFnId>(10)), QRInvalidArgumentException);

        EXPECT_EQ(quarn_wstring(u"GE"), QRGetStringForComparisonType(QR_COMP_GE));
        EXPECT_EQ(quarn_wstring(u"LE"), QRGetStringForComparisonType(QR_COMP_LE));
        EXPECT_THROW(QRGetStringForComparisonType(static_cast<QRComparisonType>(6)), QRInvalidArgumentException);

        EXPECT_EQ(quarn_wstring(u"division"), QRGetStringForArithmeticFn(QR_ARITH_DIVISION));
        EXPECT_EQ(quarn_wstring(u"negation"), QRGetStringForArithmeticFn(QR_ARITH_NEGATION));
        EXPECT_THROW(QRGetStringForArithmeticFn(static_cast<QRArithmeticFnId>(5)), QRInvalidArgumentException);
    }

    TEST(QRUtilsTest, TypeNameMaps)
    {
        // Case is ignored, but the SQL_ prefix is required: "BIGINT" gives 0 where "SQL_BIGINT"
        // gives -5. SQL_DATE yields 91, the code that ODBC 3 gives to SQL_TYPE_DATE.
        const std::pair<const char16_t*, int> odbc[] = {
            {u"SQL_LONGVARCHAR", -1}, {u"sql_longvarbinary", -4}, {u"SQL_DATE", 91}, {u"SQL_TYPE_TIMESTAMP", 93},
            {u"SQL_INTERVAL_DAY_TO_SECOND", 110}, {u"Sql_Guid", -11}, {u"SQL_BIGINT", -5}, {u"BIGINT", 0},
            {u"SQL_NOTHING", 0}};
        for (const auto& entry : odbc)
        {
            EXPECT_EQ(entry.second, QRGetSqlTypeForOdbcTypeName(quarn_wstring(entry.first)));
        }

        // This map takes names as written in SQL, again in any case. It is separate from the ODBC
        // map, so "BIGINT" is unknown here too. Blanks count: "char varying" gives 12, but
        // "CHARVARYING" gives 0.
        const std::pair<const char16_t*, int> sql92[] = {
            {u"char varying", 12}, {u"NATIONAL CHARACTER VARYING", -9}, {u"DOUBLE PRECISION", 8}, {u"dec", 3},
            {u"BIGINT", 0}, {u"INTERVAL YEAR TO MONTH", 107},
            // The parser names these two with blanks; the underscore
            // spellings are kept as aliases.
            {u"INTERVAL DAY TO SECOND", 110}, {u"interval hour to second", 112}, {u"INTERVAL_DAY TO SECOND", 110},
            {u"INTERVAL_HOUR TO SECOND", 112}, {u"INTERVAL_MINUTE TO SECOND", 0}, {u"CHARVARYING", 0}};
        for (const auto& entry : sql92)
        {
            EXPECT_EQ(entry.second, QRGetSqlTypeForTypeName(quarn_wstring(entry.first)));
        }
    }

    TEST(QRUtilsTest, QualifiedNames)
    {
        const quarn_wstring dot(u".");
        // With the flag on, an empty schema keeps its separator, which gives "c..t". With it off,
        // catalog and schema are dropped even when they are filled in, and only "t" is left.
        EXPECT_EQ(quarn_wstring(u"c..t"), QRUtils::BuildQualifiedName(true, u"c", u"", u"t", dot));
        EXPECT_EQ(quarn_wstring(u"c.s.t"), QRUtils::BuildQualifiedName(true, u"c", u"s", u"t", dot));
        EXPECT_EQ(quarn_wstring(u"t"), QRUtils::BuildQualifiedName(false, u"c", u"s", u"t", dot));
    }
}

#include "DSI/Core/DSIResultSetColumns.h"
#include "SQLEngine/Core/TableSpecification.h"

namespace
{
    TEST(QRUtilsTest, TableSpecificationsTakeTheirPartsOver)
    {
        std::vector<Quarn::Support::AutoPtr<TableConstraint>> constraints;
        // The columns are listed as 1, 0 on purpose: the order of a key's columns must survive and
        // not be sorted.
        constraints.push_back(Quarn::Support::MakeAutoPtr<PrimaryKeyConstraint>(std::vector<quarn_uint16>{1, 0}));
        constraints.push_back(Quarn::Support::MakeAutoPtr<UniqueConstraint>(std::vector<quarn_uint16>{2}));
        // The raw pointer is kept only to compare addresses later. The AutoPtr built from it below
        // takes ownership, so nothing here may delete it.
        Quarn::DSI::IColumns* columns = new Quarn::DSI::DSIResultSetColumns(true);
        Quarn::Support::SharedPtr<TableSpecification> newTable(new TableSpecification(
            u"c", u"s", u"t", constraints, Quarn::Support::AutoPtr<Quarn::DSI::IColumns>(columns)));

        // The constructor moves the constraints out of the caller's vector, which is left empty
        // and cannot be used to build a second table.
        EXPECT_TRUE(constraints.empty());
        EXPECT_EQ(quarn_wstring(u"t"), newTable->GetName());
        EXPECT_EQ(quarn_wstring(u"s"), newTable->GetSchemaName());
        EXPECT_EQ(columns, newTable->GetColumns());
        ASSERT_EQ(2u, newTable->GetConstraints().size());
        // The reference points into the specification, so it is valid only while newTable is
        // alive.
        TableConstraint& key = *newTable->GetConstraints()[0];
        EXPECT_EQ((std::vector<quarn_uint16>{1, 0}), key.GetAsPrimaryKeyConstraint()->GetColumns());
        // Asking a constraint for the wrong kind raises an error and does not give null, so
        // callers should look at GetConstraintKind first.
        EXPECT_THROW(key.GetAsUniqueConstraint(), QRInvalidOperationException);
        // The clone has its own owner and keeps the kind of its source, which is still held by the
        // table.
        Quarn::Support::AutoPtr<TableConstraint> copy = newTable->GetConstraints()[1]->Clone();
        EXPECT_EQ(TC_UNIQUE, copy->GetConstraintKind());
        EXPECT_THROW(copy->GetAsPrimaryKeyConstraint(), QRInvalidOperationException);
    }
}
