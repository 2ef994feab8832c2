// Arithmetic in the select list, run by the driver's SQL engine against the
// plain node (QueryMode=0) and checked against the values CQL mode reads:
// each operator over a column and a literal, unary minus, strings joined by
// +, a timestamp moved by a day count, an exact product, and division by zero
// reported as the statement's error while rows are fetched.
#include "SqlEngineTestSupport.h"

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <cstring>
#include <map>

namespace
{
    using namespace SqlEngineTesting;

    // Both readers of this fixture run a statement through the same path (prepare, execute, one
    // buffer per column, move row by row) and differ in what they keep: ReadRows gives sorted
    // numbers that can be compared by position, ReadCells gives bytes that are looked up by the
    // first column.
    class SqlEngineArithmeticTest : public SqlEngineNodeTest
    {
    protected:
        SqlEngineArithmeticTest() : SqlEngineNodeTest("ar_") {}

        /// Executes the text and reads every row's columns as numbers (-1e300
        /// for NULL), by each column's own type.
        std::vector<std::vector<double>> ReadRows(const std::string& in_text)
        {
            AutoPtr<Quarn::DSI::IQueryExecutor> executor = Prepare(in_text);
            IResult* result = Execute(*executor);
            // Without a result the caller gets no rows, which the tests catch by their checks for
            // an empty list or for equal sizes.
            if (nullptr == result)
            {
                return {};
            }
            Quarn::DSI::IColumns* columns = result->GetSelectColumns();
            const quarn_uint16 count = columns->GetColumnCount();
            // One buffer per column is made up front and refilled for each row, so a value has to
            // be copied out before the next move.
            std::vector<Quarn::Support::AutoPtr<TypedValue>> cells;
            for (quarn_uint16 c = 0; c < count; ++c)
            {
                cells.push_back(Quarn::Support::MakeAutoPtr<TypedValue>(columns->GetColumn(c)->GetMetadata()->GetSqlType()));
            }
            std::vector<std::vector<double>> rows;
            while (result->Move(Quarn::DSI::DSI_DIR_NEXT, 0))
            {
                std::vector<double> row;
                for (quarn_uint16 c = 0; c < count; ++c)
                {
                    TypedValue& cell = *cells[c];
                    // Reads from offset 0, at most 8 bytes, which is the width of the largest
                    // types AsNumber accepts (a 64-bit integer or a double).
                    result->RetrieveData(c, cell.m_data.Get(), static_cast<quarn_signed_native>(0),
                                         static_cast<quarn_unsigned_native>(8));
                    row.push_back(cell.m_data->IsNull() ? -1e300 : AsNumber(cell));
                }
                rows.push_back(row);
            }
            // Cassandra returns partitions in token order, not key order. Sorting compares rows
            // column by column, so two results line up by index as long as their first columns
            // rise together, as customer_id and customer_id + 1 do.
            std::sort(rows.begin(), rows.end());
            return rows;
        }

        /// Executes the text and reads every row's cells as their raw bytes
        /// (by each column's type; wide text as UTF-8), keyed by the first
        /// column, an integer.
        std::map<quarn_int32, std::vector<std::string>> ReadCells(const std::string& in_text)
        {
            AutoPtr<Quarn::DSI::IQueryExecutor> executor = Prepare(in_text);
            IResult* result = Execute(*executor);
            if (nullptr == result)
            {
                return {};
            }
            Quarn::DSI::IColumns* columns = result->GetSelectColumns();
            const quarn_uint16 count = columns->GetColumnCount();
            std::vector<Quarn::Support::AutoPtr<TypedValue>> cells;
            // Filled in step with cells, so both are indexed by the column number.
            std::vector<bool> utf16;
            for (quarn_uint16 c = 0; c < count; ++c)
            {
                const Quarn::Support::SqlTypeMetadata* type = columns->GetColumn(c)->GetMetadata();
                // Text arrives in the column's own encoding.
                utf16.push_back(type->IsAnyCharacterType() && (ENC_UTF16_LE == type->GetEncoding()));
                cells.push_back(Quarn::Support::MakeAutoPtr<TypedValue>(type->GetSqlType(), 4096));
                // The buffer is built from the SQL type and a size alone, so the column's
                // precision and scale are copied over for types whose value depends on them, such
                // as an exact number.
                cells.back()->m_metadata->SetPrecision(type->GetPrecision());
                cells.back()->m_metadata->SetScale(type->GetScale());
            }
            std::map<quarn_int32, std::vector<std::string>> rows;
            while (result->Move(Quarn::DSI::DSI_DIR_NEXT, 0))
            {
                std::vector<std::string> row;
                for (quarn_uint16 c = 0; c < count; ++c)
                {
                    result->RetrieveData(c, cells[c]->m_data.Get(), static_cast<quarn_signed_native>(0),
                                         static_cast<quarn_unsigned_native>(4096));
                    TypedValue& cell = *cells[c];
                    if (utf16[c])
                    {
                        // Wide text as UTF-8, to compare with narrow text.
                        const std::string bytes = cell.Bytes();
                        // The constructor is given a count of UTF-16 units, not of bytes: 6 bytes
                        // make 3 units.
                        row.push_back(quarn_wstring(reinterpret_cast<const char16_t*>(bytes.data()),
                                                    static_cast<quarn_int32>(bytes.size() / 2))
                                          .GetAsAnsiString(ENC_UTF8));
                    }
                    else
                    {
                        row.push_back(cell.Bytes());
                    }
                }
                quarn_int32 key = 0;
                // The key is taken from the integer's own bytes, not parsed from text. The copy is
                // bounded by both sizes, so a shorter cell leaves the remaining bytes of key at
                // zero.
                std::memcpy(&key, row[0].data(), std::min<size_t>(sizeof(key), row[0].size()));
                // A second row with the same key replaces the first, so the statement's first
                // column has to be unique for no row to be lost.
                rows[key] = row;
            }
            return rows;
        }

        // Widens to double so that columns of different types fit one vector. A 64-bit integer
        // stays exact only up to 2^53 in magnitude.
        static double AsNumber(TypedValue& in_cell)
        {
            switch (in_cell.m_metadata->GetSqlType())
            {
                case SQL_INTEGER:
                    return in_cell.As<quarn_int32>();
                case SQL_BIGINT:
                    return static_cast<double>(in_cell.As<quarn_int64>());
                case SQL_DOUBLE:
                case SQL_FLOAT:
                    return in_cell.As<double>();
                default:
                    // An unexpected type fails the test without ending it; the 0 only lets the
                    // reading go on.
                    ADD_FAILURE() << "a column of type " << in_cell.m_metadata->GetSqlType();
                    return 0;
            }
        }
    };

    TEST_F(SqlEngineArithmeticTest, EachOperatorOverAColumnMatchesTheValuesCqlModeReads)
    {
        Open(u"1");
        const std::vector<std::vector<double>> ids = ReadRows("SELECT customer_id FROM quarn_demo.customers");
        // With no customers the comparison loop below would run zero times and pass.
        ASSERT_FALSE(ids.empty());

        // The SQL mode, and the default mode, which runs the text in the
        // engine too: it is SQL, so nothing falls back to CQL.
        for (const char16_t* mode : {u"0", u"2"})
        {
            Open(mode);
            const std::vector<std::vector<double>> computed = ReadRows(
                "SELECT customer_id + 1, customer_id * 2, customer_id - 10, customer_id / 2, -customer_id, "
                "customer_id + customer_id * customer_id FROM quarn_demo.customers");
            // Has to stop the test on a mismatch, because the loop indexes computed by the
            // positions of ids.
            ASSERT_EQ(ids.size(), computed.size());
            for (size_t i = 0; i < ids.size(); ++i)
            {
                const double id = ids[i][0];
                // The arithmetic here is in doubles, so the engine's division of an integer column
                // has to keep the fraction. For id 3 the row is 4, 6, -7, 1.5, -3, 12; the last
                // value also shows that the product binds first, as left to right would give 18.
                EXPECT_EQ((std::vector<double>{id + 1, id * 2, id - 10, id / 2, -id, id + id * id}), computed[i]);
            }
            EXPECT_FALSE(AnyLineContains(m_connection->m_lines.Lines("INFO"), "Falling back to trying CQL."));
        }
    }

    TEST_F(SqlEngineArithmeticTest, StringsJoinTimestampsMoveByDaysAndExactProductsKeepTheirScale)
    {
        Open(u"1");
        std::map<quarn_int32, std::vector<std::string>> plain =
            ReadCells("SELECT customer_id, name, signed_up FROM quarn_demo.customers");
        ASSERT_FALSE(plain.empty());

        Open(u"0");
        std::map<quarn_int32, std::vector<std::string>> computed =
            ReadCells("SELECT customer_id, name + '!', signed_up + 1, 2.50 * customer_id FROM quarn_demo.customers");
        ASSERT_EQ(plain.size(), computed.size());
        for (const auto& [id, row] : plain)
        {
            const std::vector<std::string>& out = computed[id];
            // Looking up an id that is absent from computed inserts an empty row; this check stops
            // the test before that row is indexed.
            ASSERT_EQ(4u, out.size());
            EXPECT_EQ(row[1] + "!", out[1]) << id;

            Quarn::Support::TDWTimestamp before;
            Quarn::Support::TDWTimestamp after;
            // The cell has to be exactly one timestamp structure, since its bytes are copied over
            // the object below.
            ASSERT_EQ(sizeof(before), row[2].size());
            std::memcpy(&before, row[2].data(), sizeof(before));
            std::memcpy(&after, out[2].data(), sizeof(after));
            EXPECT_TRUE(before.AddDays(1) == after) << id;

            Quarn::Support::TDWExactNumericType product;
            // The cast to void* marks the raw copy over a class object as intended.
            std::memcpy(static_cast<void*>(&product), out[3].data(), sizeof(product));
            // Works out 2.5 times the id in integers, so no rounding enters. For id 3, 15 / 2
            // gives 7 and the odd id adds ".50", so "7.50"; for id 4 it is "10.00".
            EXPECT_EQ(std::to_string(id * 5 / 2) + ((0 == id % 2) ? ".00" : ".50"), product.ToString(true)) << id;
        }
    }

    TEST_F(SqlEngineArithmeticTest, DivisionByZeroIsTheStatementsErrorWhenTheRowIsRead)
    {
        Open(u"0");
        // The whole of ReadRows runs inside ErrorKeyOf, so an error raised while moving or
        // retrieving is caught as well as one from executing.
        EXPECT_EQ("DivisionByZero", ErrorKeyOf([&] { ReadRows("SELECT customer_id / 0 FROM quarn_demo.customers"); }));
        // Here the divisor is no literal zero: it becomes zero from the row's own values.
        EXPECT_EQ("DivisionByZero",
                  ErrorKeyOf([&] { ReadRows("SELECT 1 / (customer_id - customer_id) FROM quarn_demo.customers"); }));
    }
}
