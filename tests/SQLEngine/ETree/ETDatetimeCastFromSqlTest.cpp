// CAST to TIME(p) and TIMESTAMP(p) from SQL text over columns, literals and
// text: the result column is described with the p fraction digits named, and
// the value keeps p digits of the fraction, the rest cut (as a cast to an
// exact type or an interval cuts), never rounded into the next second.
#include "ETSqlRunSupport.h"

#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <string>
#include <vector>

namespace QuarnSqlRunTest
{
namespace
{
    // Runs datetime casts from SQL text to a fetched value and checks both the description of the
    // result column and the stored fraction. A one-row table supplies the source values; Run
    // builds and materializes a statement, reads the column's metadata, then opens the tree, moves
    // to the row and retrieves the cell into an Answer. The first test compares such answers with
    // a table of casts. The second looks at the cut value from inside SQL, through conversion to
    // text and through an equality.
    class ETDatetimeCastFromSqlTest : public SqlRunFixture
    {
    protected:
        void SetUp() override
        {
            // The fraction of TS is all nines, so rounding to fewer digits would carry into second
            // 06 and be noticed at once. TM has differing digits, which show exactly where the cut
            // falls.
            AddTable(u"D", {{u"TS", SQL_TYPE_TIMESTAMP, false, 9}, {u"TM", SQL_TYPE_TIME, false, 9}},
                     {{std::u16string(u"2024-01-02 03:04:05.999999999"), std::u16string(u"03:04:05.678912345")}});
        }

        /// The one column of the statement's one row: its precision, column
        /// size and value as "fields.fraction" (the fraction in nanoseconds).
        struct Answer
        {
            quarn_int16 m_precision;
            quarn_uint32 m_columnSize;
            std::string m_value;
        };

        Answer Run(const char16_t* in_sql)
        {
            // The tree owns the root expression and the metadata used below, so it has to live
            // until the answer has been filled.
            AutoPtr<ETStatement> tree = Materialize(Build(in_sql));
            // The cast holds only for statements that are queries, so Run takes SELECT text and
            // nothing else.
            ETRelationalExpr* root = static_cast<ETQuery*>(tree.Get())->GetRelationalExpr();
            Support::SqlTypeMetadata* type = root->GetColumn(0)->GetMetadata();
            // Precision and size are read before Open, as they belong to the description and not
            // to a row. The value starts as "no row", so an empty result fails with a readable
            // text.
            Answer answer{type->GetPrecision(), type->GetColumnSize(0u), "no row"};
            root->Open(ETRelationalExpr::Context());
            ETMoveRequest next;
            next.m_direction = DSI::DSI_DIR_NEXT;
            if (root->Move(next))
            {
                // The request borrows the column's type, so its buffer has the layout of the type
                // the cast produced.
                ETDataRequest request(type, false);
                request.SetMaxSize(-1);
                Support::SqlData* data = request.GetSqlData();
                // Clears the flag first, so that a NULL seen below is one that RetrieveData set.
                data->SetNull(false);
                root->RetrieveData(0, request);
                char text[64];
                if (data->IsNull())
                {
                    answer.m_value = "NULL";
                }
                else if (SQL_TYPE_TIMESTAMP == type->GetSqlType())
                {
                    const auto* value = static_cast<const Support::TDWTimestamp*>(data->GetBuffer());
                    // The fraction is a count of nanoseconds, so it needs padding to nine digits:
                    // 5000000 has to print as .005000000, not as .5000000.
                    std::snprintf(text, sizeof(text), "%04d-%02u-%02u %02u:%02u:%02u.%09u", value->Year, value->Month,
                                  value->Day, value->Hour, value->Minute, value->Second, value->Fraction);
                    answer.m_value = text;
                }
                else
                {
                    // Whatever is not a timestamp is read as a time, so a statement given to Run
                    // must yield one of these two types.
                    const auto* value = static_cast<const Support::TDWTime*>(data->GetBuffer());
                    std::snprintf(text, sizeof(text), "%02u:%02u:%02u.%09u", value->Hour, value->Minute,
                                  value->Second, value->Fraction);
                    answer.m_value = text;
                }
            }
            root->Close();
            return answer;
        }
    };

    TEST_F(ETDatetimeCastFromSqlTest, ACastToAPrecisionIsDescribedWithItAndCutsTheFractionToIt)
    {
        struct Case
        {
            const char16_t* m_sql;
            quarn_int16 m_precision;
            // Characters needed to show the value: 19 for a timestamp without a fraction,
            // otherwise 20 + p for the point and the digits, so 23 for p = 3. For a time it is 8,
            // otherwise 9 + p, so 11 for p = 2.
            quarn_uint32 m_columnSize;
            const char* m_value;
        };
        // The text ending in .678999 cast to 2 digits gives .67, where rounding would give .68. In
        // the nested cast the inner TIMESTAMP(1) leaves .9, and widening to 6 digits adds zeros
        // without bringing the lost nines back.
        const Case cases[] = {
            {u"SELECT CAST(TS AS TIMESTAMP(0)) FROM D", 0, 19, "2024-01-02 03:04:05.000000000"},
            {u"SELECT CAST(TS AS TIMESTAMP(3)) FROM D", 3, 23, "2024-01-02 03:04:05.999000000"},
            {u"SELECT CAST(TS AS TIMESTAMP(6)) FROM D", 6, 26, "2024-01-02 03:04:05.999999000"},
            {u"SELECT CAST(TS AS TIMESTAMP(9)) FROM D", 9, 29, "2024-01-02 03:04:05.999999999"},
            // Without a precision the engine's own: 9 digits.
            {u"SELECT CAST(TS AS TIMESTAMP) FROM D", 9, 29, "2024-01-02 03:04:05.999999999"},
            {u"SELECT CAST({ts '2024-01-02 03:04:05.678'} AS TIMESTAMP(0)) FROM D", 0, 19,
             "2024-01-02 03:04:05.000000000"},
            {u"SELECT CAST({ts '2024-01-02 03:04:05.678'} AS TIMESTAMP(2)) FROM D", 2, 22,
             "2024-01-02 03:04:05.670000000"},
            // A text literal's own digits give way to the ones named, both
            // ways.
            {u"SELECT CAST('2024-01-02 03:04:05.678999' AS TIMESTAMP(2)) FROM D", 2, 22,
             "2024-01-02 03:04:05.670000000"},
            {u"SELECT CAST('2024-01-02 03:04:05' AS TIMESTAMP(4)) FROM D", 4, 24, "2024-01-02 03:04:05.000000000"},
            {u"SELECT {fn CONVERT(TS, SQL_TIMESTAMP(1))} FROM D", 1, 21, "2024-01-02 03:04:05.900000000"},
            {u"SELECT CAST(CAST(TS AS TIMESTAMP(1)) AS TIMESTAMP(6)) FROM D", 6, 26, "2024-01-02 03:04:05.900000000"},
            {u"SELECT CAST(TM AS TIME(0)) FROM D", 0, 8, "03:04:05.000000000"},
            {u"SELECT CAST(TM AS TIME(3)) FROM D", 3, 12, "03:04:05.678000000"},
            {u"SELECT CAST(TS AS TIME(2)) FROM D", 2, 11, "03:04:05.990000000"},
            {u"SELECT CAST('03:04:05.678' AS TIME(1)) FROM D", 1, 10, "03:04:05.600000000"},
        };
        for (const Case& c : cases)
        {
            // Names the statement in a failure message, since all cases share the same checks.
            SCOPED_TRACE(QuarnAETreeTest::Narrow(quarn_wstring(c.m_sql)));
            const Answer answer = Run(c.m_sql);
            EXPECT_EQ(c.m_precision, answer.m_precision);
            EXPECT_EQ(c.m_columnSize, answer.m_columnSize);
            EXPECT_EQ(c.m_value, answer.m_value);
        }
        // A cut is what the cast asked for: no warning.
        EXPECT_EQ(0, m_listener.m_posts);
    }

    TEST_F(ETDatetimeCastFromSqlTest, TheCutValueIsWhatTextAndComparisonsSee)
    {
        // The text shows as many digits as the cast named: none and no point for 0, ".99" for 2.
        // VARCHAR(40) leaves room for both, so the conversion to text cuts nothing itself.
        EXPECT_EQ((std::vector<std::string>{"2024-01-02 03:04:05", "2024-01-02 03:04:05.99"}),
                  (std::vector<std::string>{
                      FirstColumn(Materialize(Build(u"SELECT CAST(CAST(TS AS TIMESTAMP(0)) AS VARCHAR(40)) FROM D")).Get())
                          .at(0),
                      FirstColumn(Materialize(Build(u"SELECT CAST(CAST(TS AS TIMESTAMP(2)) AS VARCHAR(40)) FROM D")).Get())
                          .at(0)}));
        // The literal has no fraction, so the count is 1 only if the cast really removed the
        // .999999999; a fraction that was merely hidden by the description would make it 0.
        EXPECT_EQ(std::vector<std::string>{"1"},
                  FirstColumn(Materialize(Build(
                                  u"SELECT COUNT(*) FROM D WHERE CAST(TS AS TIMESTAMP(0)) = {ts '2024-01-02 03:04:05'}"))
                                  .Get()));
    }
}
}
