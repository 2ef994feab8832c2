// A relational conversion hands rows on unchanged and converts the listed
// columns into the type each read asks for: warnings go to the listener,
// errors end the read, NULL stays NULL, unlisted columns are not touched.
#include "ETSqlRunSupport.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/ETRelationalConvert.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"

namespace QuarnSqlRunTest
{
namespace
{
    /// Two columns of rows held in memory: DECIMAL text and INTEGER values.
    class TwoColumnRows : public ETRelationalExpr
    {
    public:
        // The number of rows comes from the integers alone, so the list of numbers must be at
        // least as long, or reading column 1 of a later row throws from at().
        TwoColumnRows(std::vector<std::optional<quarn_int32>> in_integers, std::vector<const char*> in_numbers) :
            m_integers(std::move(in_integers)), m_numbers(std::move(in_numbers))
        {
        }

        void AcceptVisitor(ETNodeVisitor* in_visitor) override { in_visitor->VisitTable(this); }
        ETNodeType GetNodeType() const override { return ET_NT_TABLE; }
        quarn_size_t GetChildCount() const override { return 0; }
        ETNode* GetChild(quarn_size_t) const override { return nullptr; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"TwoColumnRows"); }
        void Open(const Context&) override
        {
            // The cursor starts before the first row, so the first move lands on index 0. Reading
            // before any move throws, because -1 cast to size_t lies outside the vectors.
            m_row = -1;
            m_open = true;
        }
        void Close() override { m_open = false; }
        bool IsOpen() const override { return m_open; }
        void Reset() override { m_row = -1; }
        quarn_uint16 GetColumnCount() const override { return 2; }
        bool GetRowCount(quarn_uint64&) override { return false; }
        bool IsOffsetSupported() const override { return false; }
        bool MarkCell(quarn_uint16) override { return false; }
        quarn_uint16 GetBookmarkSize() const override { return 0; }
        void GetBookmark(quarn_uint8*) override {}
        void GotoBookmark(const quarn_uint8*) override {}

        // Column 0 is written as a raw 32-bit integer, so the request passed in must hold an
        // INTEGER buffer whatever type the reader above wants. Any other column number is answered
        // with the text.
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override
        {
            ++m_reads;
            Support::SqlData* data = io_request.GetSqlData();
            if (0 == in_column)
            {
                const std::optional<quarn_int32>& value = m_integers.at(static_cast<size_t>(m_row));
                // The flag is written for values as well as for NULL, so a request reused after a
                // NULL row does not stay NULL. For a NULL the buffer keeps its old content.
                data->SetNull(!value.has_value());
                if (value)
                {
                    *static_cast<quarn_int32*>(data->GetBuffer()) = *value;
                }
                return false;
            }
            const quarn_wstring text(m_numbers.at(static_cast<size_t>(m_row)));
            return OutputText(text, data, io_request.GetOffset(), io_request.GetMaxSize());
        }

        int m_reads = 0;

    protected:
        bool DoMove(const ETMoveRequest&) override
        {
            // The step comes before the test: with three integers the row becomes 0, 1 and 2 with
            // true, then 3 with false. Further moves keep returning false until Open or Reset
            // rewinds.
            ++m_row;
            return m_row < static_cast<quarn_int64>(m_integers.size());
        }

    private:
        std::vector<std::optional<quarn_int32>> m_integers;
        std::vector<const char*> m_numbers;
        quarn_int64 m_row = -1;
        bool m_open = false;
    };

    class ETRelationalConvertTest : public SqlRunFixture
    {
    protected:
        // Creates a new type for each call, owned by the returned pointer. A length of 0 means
        // that the factory's own length stays. The tests hand only the raw pointer to their
        // requests, so they declare the type first and it outlives the request.
        static AutoPtr<Support::SqlTypeMetadata> Type(quarn_int16 in_sqlType, quarn_uint32 in_length = 0)
        {
            AutoPtr<Support::SqlTypeMetadata> type(
                Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                    in_sqlType));
            if (0 != in_length)
            {
                type->SetLengthOrIntervalPrecision(in_length);
            }
            return type;
        }

        /// The node over rows (7, "1.5"), (NULL, "abc"), (300, "2"), converting
        /// the columns whose source type is given.
        AutoPtr<ETRelationalConvert> Convert(bool in_first, bool in_second)
        {
            // One slot per column of the rows. A slot left null marks a column that is not
            // converted, and its reads go through to the operand.
            std::vector<AutoPtr<Support::SqlTypeMetadata>> sources(2);
            if (in_first)
            {
                sources[0] = Type(SQL_INTEGER);
            }
            if (in_second)
            {
                sources[1] = Type(SQL_VARCHAR, 10);
            }
            // The node takes ownership of the rows, so this pointer is valid only as long as the
            // returned node lives.
            m_rows = new TwoColumnRows({7, std::nullopt, 300}, {"1.5", "abc", "2"});
            AutoPtr<ETRelationalConvert> node(new ETRelationalConvert(
                std::move(sources), AutoPtr<ETRelationalExpr>(m_rows), &m_listener, nullptr));
            // The node is handed out open and before its first row, so a test starts with Next and
            // closes the node itself.
            node->Open(ETRelationalExpr::Context());
            return node;
        }

        static bool Next(ETRelationalExpr& io_node)
        {
            ETMoveRequest next;
            next.m_direction = DSI::DSI_DIR_NEXT;
            return io_node.Move(next);
        }

        TwoColumnRows* m_rows = nullptr;
    };

    TEST_F(ETRelationalConvertTest, ListedColumnsAreConvertedIntoTheTypeEachReadAsksFor)
    {
        AutoPtr<ETRelationalConvert> node = Convert(true, false);
        AutoPtr<Support::SqlTypeMetadata> bigint = Type(SQL_BIGINT);
        AutoPtr<Support::SqlTypeMetadata> text = Type(SQL_VARCHAR, 10);
        ETDataRequest wide(bigint.Get(), false);
        ETDataRequest asText(text.Get(), false);
        asText.SetMaxSize(-1);
        std::vector<std::string> values;
        while (Next(*node))
        {
            // One request serves all the rows, so the flag that the NULL of row 2 leaves behind is
            // cleared before 300 is read from row 3.
            wide.GetSqlData()->SetNull(false);
            node->RetrieveData(0, wide);
            values.push_back(wide.GetSqlData()->IsNull()
                                 ? std::string("NULL")
                                 : std::to_string(*static_cast<const quarn_int64*>(wide.GetSqlData()->GetBuffer())));
            // The unlisted column is the operand's own value.
            node->RetrieveData(1, asText);
            values.emplace_back(static_cast<const char*>(asText.GetSqlData()->GetBuffer()), asText.GetSqlData()->GetLength());
        }
        // The values alternate by row, integer first. "abc" arrives intact because column 1 has no
        // source type here, whereas the next test converts it and gets an error.
        EXPECT_EQ((std::vector<std::string>{"7", "1.5", "NULL", "abc", "300", "2"}), values);
        EXPECT_EQ(0, m_listener.m_posts);
        // Column 2 is one past the last. The exception type shows that the node itself checks the
        // number: the rows would take 2 for the text column and fail with the out_of_range of
        // at().
        EXPECT_THROW(node->RetrieveData(2, wide), QRInvalidArgumentException);
        node->Close();
    }

    TEST_F(ETRelationalConvertTest, WarningsArePostedAndErrorsEndTheRead)
    {
        // Both columns are converted here, so the text of column 1 can be read as a number and the
        // integers of column 0 can be narrowed.
        AutoPtr<ETRelationalConvert> node = Convert(true, true);
        AutoPtr<Support::SqlTypeMetadata> integer = Type(SQL_INTEGER);
        AutoPtr<Support::SqlTypeMetadata> tiny = Type(SQL_TINYINT);
        ETDataRequest number(integer.Get(), false);
        ETDataRequest small(tiny.Get(), false);

        ASSERT_TRUE(Next(*node));
        node->RetrieveData(1, number); // "1.5" loses its fraction: a warning
        EXPECT_EQ(1, *static_cast<const quarn_int32*>(number.GetSqlData()->GetBuffer()));
        EXPECT_EQ(1, m_listener.m_posts);
        // 7 fits the narrower type. The same request is used again for the NULL of row 2 and the
        // 300 of row 3.
        node->RetrieveData(0, small);
        EXPECT_EQ(7, *static_cast<const quarn_int8*>(small.GetSqlData()->GetBuffer()));
        // The same column read in another type is converted to that one.
        AutoPtr<Support::SqlTypeMetadata> text = Type(SQL_VARCHAR, 10);
        ETDataRequest asText(text.Get(), false);
        asText.SetMaxSize(-1);
        // The target type belongs to the request and not to the column: 7 was just read as a
        // TINYINT and now comes back from the same row as the text "7".
        node->RetrieveData(0, asText);
        EXPECT_EQ("7", std::string(static_cast<const char*>(asText.GetSqlData()->GetBuffer()),
                                   asText.GetSqlData()->GetLength()));

        ASSERT_TRUE(Next(*node));
        EXPECT_ANY_THROW(node->RetrieveData(1, number)) << "\"abc\" is no number";
        // The failed read of column 1 leaves the node usable on the same row. The request still
        // holds 7 from row 1, so the NULL flag has to come from this read.
        node->RetrieveData(0, small);
        EXPECT_TRUE(small.GetSqlData()->IsNull());

        ASSERT_TRUE(Next(*node));
        EXPECT_ANY_THROW(node->RetrieveData(0, small)) << "300 does not fit a TINYINT";
        // The number request last took part in the failed read of "abc", yet it converts "2"
        // normally: an error ends one read, not the cursor or the request.
        node->RetrieveData(1, number);
        EXPECT_EQ(2, *static_cast<const quarn_int32*>(number.GetSqlData()->GetBuffer()));
        EXPECT_FALSE(Next(*node));
        node->Close();
    }
}
}
