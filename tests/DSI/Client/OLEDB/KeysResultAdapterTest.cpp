// The key rowsets: the referential rules as words (whole or in pieces), and
// the key position shown as an unsigned integer that gets the catalog's small
// integer in its full width.
#include "DSI/Client/OLEDB/ForeignKeysResultAdapter.h"
#include "DSI/Client/OLEDB/PrimaryKeysResultAdapter.h"
#include "SchemaAdapterTestSupport.h"

namespace QuarnKeysResultAdapterTest
{
    using namespace QuarnOleDbTest;

    // Adds nothing to the shared fixture but its own suite name. The inherited SetUp has to run
    // first, because MakeResult and MakeOutput both use factories that it installs.
    class KeysResultAdapterTest : public SchemaAdapterTest
    {
    };

    TEST_F(KeysResultAdapterTest, RulesBecomeWordsAndRulesWithoutAWordNull)
    {
        // Pairs a catalog value with the text expected for it. RetrieveText gives "NULL" for a
        // NULL value, so the codes 1, 5 and -1 must come out as NULL, just like the NULL cell, and
        // not as some word.
        const std::vector<std::pair<Cell, std::string>> rules = {
            { Int(0), "CASCADE" }, { Int(1), "NULL" },        { Int(2), "SET NULL" }, { Int(3), "NO ACTION" },
            { Int(4), "SET DEFAULT" }, { Int(5), "NULL" }, { Int(-1), "NULL" },     { Null(), "NULL" },
        };
        const size_t columns = Kind3Shape(DSI_MDT_FOREIGN_KEYS).size();
        std::vector<CellRow> rows;
        // Row i holds rule i in column 13 and rule 7 - i in column 14. Row 3, for example, holds 3
        // and 4 and must read "NO ACTION" and "SET DEFAULT", so an adapter that mixed up the two
        // columns would be caught.
        for (size_t i = 0; i < rules.size(); ++i)
        {
            // The delete rule runs through the list backwards.
            rows.push_back(RowOf(columns, { { 13, rules[i].first }, { 14, rules[rules.size() - 1 - i].first } }));
        }
        AutoPtr<IResult> adapter =
            SchemaResultAdapter::WrapMetadataResult(DSI_MDT_FOREIGN_KEYS, {}, MakeResult(DSI_MDT_FOREIGN_KEYS, rows));

        // The fake's shape has small integers here, so a wide text type shows that the adapter
        // replaced both columns. They stay nullable because a rule may have no word.
        ExpectColumn(*adapter, 13, "UPDATE_RULE", TDW_SQL_WVARCHAR, 1);
        ExpectColumn(*adapter, 14, "DELETE_RULE", TDW_SQL_WVARCHAR, 1);
        for (size_t i = 0; i < rules.size(); ++i)
        {
            SCOPED_TRACE(i);
            ASSERT_TRUE(adapter->Move(DSI_DIR_NEXT, 0));
            EXPECT_EQ(rules[i].second, RetrieveText(*adapter, 13));
            EXPECT_EQ(rules[rules.size() - 1 - i].second, RetrieveText(*adapter, 14));
        }
    }

    TEST_F(KeysResultAdapterTest, ARuleWordComesInPieces)
    {
        const size_t columns = Kind3Shape(DSI_MDT_FOREIGN_KEYS).size();
        AutoPtr<IResult> adapter = SchemaResultAdapter::WrapMetadataResult(
            DSI_MDT_FOREIGN_KEYS, {}, MakeResult(DSI_MDT_FOREIGN_KEYS, { RowOf(columns, { { 14, Int(3) } }) }));
        ASSERT_TRUE(adapter->Move(DSI_DIR_NEXT, 0));
        AutoPtr<SqlData> piece = MakeOutput(*adapter, 14);
        std::string word;
        quarn_signed_native offset = 0;
        bool more = true;
        // Sizes and offsets are in bytes. The nine UTF-16 characters of the word take 18 bytes, so
        // one piece of 6 bytes holds at most three of them and the loop has to go round several
        // times.
        while (more)
        {
            more = adapter->RetrieveData(14, piece.Get(), offset, 6);
            word += quarn_wstring(piece.Get()).GetAsAnsiString(ENC_UTF8);
            // The next offset comes from the length delivered, not the length asked for, so the
            // final 18 also proves that the piece lengths add up to the whole word.
            offset += piece->GetLength();
        }
        EXPECT_EQ("NO ACTION", word);
        EXPECT_EQ(18, offset);
    }

    TEST_F(KeysResultAdapterTest, TheKeyPositionIsAnUnsignedIntegerInItsFullWidth)
    {
        struct Rowset
        {
            DSIMetadataTableId m_tableId;
            quarn_uint16 m_ordinal;
        };
        // Column 12 of the foreign keys and column 6 of the primary keys are both small integers
        // in Kind3Shape.
        for (const Rowset& rowset : { Rowset{ DSI_MDT_FOREIGN_KEYS, 12 }, Rowset{ DSI_MDT_PRIMARY_KEYS, 6 } })
        {
            SCOPED_TRACE(rowset.m_tableId);
            const size_t columns = Kind3Shape(rowset.m_tableId).size();
            // The second row is all NULL, to check that a NULL position is not turned into a
            // number.
            AutoPtr<IResult> adapter = SchemaResultAdapter::WrapMetadataResult(
                rowset.m_tableId, {},
                MakeResult(rowset.m_tableId, { RowOf(columns, { { rowset.m_ordinal, Int(3) }, { 0, Text(u"ks") } }),
                                               RowOf(columns, {}) }));
            ExpectColumn(*adapter, rowset.m_ordinal, "ORDINAL", TDW_SQL_UINTEGER, 0);

            ASSERT_TRUE(adapter->Move(DSI_DIR_NEXT, 0));
            // An output that held another value before: all four bytes are the key position's.
            AutoPtr<SqlData> ordinal = MakeOutput(*adapter, rowset.m_ordinal);
            // The fake writes just the two bytes of its small integer. If the adapter passed the
            // output straight through, the upper bytes would stay 0xFF and the value would read
            // 0xFFFF0003, which is 4294901763, instead of 3.
            std::memset(ordinal->GetBuffer(), 0xFF, ordinal->GetLength());
            // Called directly and not through Retrieve, which would make a new output and lose the
            // bytes filled in above.
            EXPECT_FALSE(
                adapter->RetrieveData(rowset.m_ordinal, ordinal.Get(), quarn_signed_native(0), RETRIEVE_WHOLE));
            EXPECT_FALSE(ordinal->IsNull());
            EXPECT_EQ(3, ReadOutput(*ordinal));
            EXPECT_EQ("ks", RetrieveText(*adapter, 0));

            ASSERT_TRUE(adapter->Move(DSI_DIR_NEXT, 0));
            // Retrieve reports NULL as -1. A four-byte value is widened with zeros, so no real key
            // position can read as -1.
            EXPECT_EQ(-1, Retrieve(*adapter, rowset.m_ordinal));
        }
    }
}
