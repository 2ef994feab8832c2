// The conversion node over the SQL-to-SQL converters: literal operands
// converted once (their NULL and their warning kept), values of other
// operands converted per row, and delivery in pieces (re-encoding, binary
// as hexadecimal text, restarts at offset 0).
#include "ETValueTestSupport.h"

#include "SQLEngine/ETree/Value/ETConvert.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/IWarningListener.h"
#include "Support/PlatformAbstraction/Platform.h"

namespace QuarnETreeTest
{
namespace
{
    using Support::AutoPtr;
    using Support::SharedPtr;

    class CountingListener : public Support::IWarningListener
    {
    public:
        void Post(const Support::PostedDiagnostic& in_diagnostic) override
        {
            ++m_posts;
            m_lastKey = in_diagnostic.m_messageKey.GetAsAnsiString(Support::ENC_UTF8);
        }
        int m_posts = 0;
        std::string m_lastKey;
    };

    class ETConvertTest : public TypeFactoryFixture
    {
    protected:
        // Wide text goes through the platform's encoding converters.
        static void SetUpTestSuite() { Support::Platform::InitializePlatform(false, Support::DriverType::DRIVER); }
        static void TearDownTestSuite() { Support::Platform::UninitializePlatform(); }

        AutoPtr<Support::SqlTypeMetadata> Sized(quarn_int16 in_type, quarn_uint32 in_length)
        {
            AutoPtr<Support::SqlTypeMetadata> type = Type(in_type);
            type->SetLengthOrIntervalPrecision(in_length);
            type->SetColumnSize(in_length);
            return type;
        }

        AutoPtr<ETConvert> Convert(const Support::SqlTypeMetadata* in_source, SharedPtr<ETValueExpr> in_operand,
                                   const Support::SqlTypeMetadata* in_target)
        {
            return AutoPtr<ETConvert>(new ETConvert(in_source, in_operand, in_target, &m_listener, nullptr));
        }

        /// Every piece of the node's value at most in_maxSize bytes long, from
        /// offset 0; the number of pieces in out_pieces.
        std::string Fetch(ETConvert& in_node, const Support::SqlTypeMetadata* in_target, quarn_int64 in_maxSize,
                          int* out_pieces = nullptr, bool* out_isNull = nullptr)
        {
            ETDataRequest request(const_cast<Support::SqlTypeMetadata*>(in_target), false);
            request.SetMaxSize(in_maxSize);
            std::string all;
            int pieces = 0;
            for (; pieces < 1000; )
            {
                Support::SqlData* data = request.GetSqlData();
                data->SetNull(false);
                const bool more = in_node.RetrieveData(request);
                ++pieces;
                if (out_isNull)
                {
                    *out_isNull = data->IsNull();
                }
                if (data->IsNull())
                {
                    break;
                }
                all.append(static_cast<const char*>(data->GetBuffer()), data->GetLength());
                if (!more)
                {
                    break;
                }
                request.SetOffset(request.GetOffset() + data->GetLength());
            }
            if (out_pieces)
            {
                *out_pieces = pieces;
            }
            return all;
        }

        CountingListener m_listener;
    };

    TEST_F(ETConvertTest, ALiteralIsConvertedOnceAndItsNullKept)
    {
        AutoPtr<Support::SqlTypeMetadata> source = Sized(SQL_VARCHAR, 10);
        AutoPtr<Support::SqlTypeMetadata> target = Type(SQL_INTEGER);
        ValueFeed* literal = nullptr;
        AutoPtr<ETConvert> node = Convert(source.Get(), ValueFeed::Null(&literal), target.Get());
        ASSERT_TRUE(node->UsesCache());
        for (int row = 0; row < 3; ++row)
        {
            bool isNull = false;
            Fetch(*node, target.Get(), -1, nullptr, &isNull);
            EXPECT_TRUE(isNull) << row;
        }
        EXPECT_EQ(1, literal->m_retrieves);
    }

    TEST_F(ETConvertTest, ALiteralsWarningIsPostedForEveryRow)
    {
        // 1.5 as an INTEGER loses its fraction: a warning, and the value 1.
        AutoPtr<Support::SqlTypeMetadata> source = Type(SQL_DOUBLE);
        AutoPtr<Support::SqlTypeMetadata> target = Type(SQL_INTEGER);
        ValueFeed* literal = nullptr;
        AutoPtr<ETConvert> node = Convert(source.Get(), ValueFeed::Of(1.5, &literal), target.Get());
        for (int row = 1; row <= 3; ++row)
        {
            const std::string value = Fetch(*node, target.Get(), -1);
            ASSERT_EQ(sizeof(quarn_int32), value.size());
            quarn_int32 converted = 0;
            std::memcpy(&converted, value.data(), sizeof(converted));
            EXPECT_EQ(1, converted);
            EXPECT_EQ(row, m_listener.m_posts) << row;
        }
        EXPECT_EQ(1, literal->m_retrieves);
    }

    TEST_F(ETConvertTest, ANegatedLiteralIsKeptLikeALiteral)
    {
        AutoPtr<Support::SqlTypeMetadata> source = Type(SQL_INTEGER);
        AutoPtr<Support::SqlTypeMetadata> target = Sized(SQL_VARCHAR, 3);
        SharedPtr<ETValueExpr> literal = ValueFeed::Of(quarn_int32(5));
        ValueFeed* negation = nullptr;
        SharedPtr<ETValueExpr> operand = ValueFeed::Of(quarn_int32(-5), &negation);
        negation->m_type = ET_NT_UNARY_ARITHMETIC;
        negation->m_child = literal.Get();
        AutoPtr<ETConvert> node = Convert(source.Get(), operand, target.Get());
        EXPECT_TRUE(node->UsesCache());
        EXPECT_EQ("-5", Fetch(*node, target.Get(), -1));
        EXPECT_EQ("-5", Fetch(*node, target.Get(), -1));
        EXPECT_EQ(1, negation->m_retrieves);
    }

    TEST_F(ETConvertTest, OtherOperandsAreConvertedOnEveryRow)
    {
        AutoPtr<Support::SqlTypeMetadata> source = Type(SQL_INTEGER);
        AutoPtr<Support::SqlTypeMetadata> target = Sized(SQL_VARCHAR, 20);
        ValueFeed* column = nullptr;
        SharedPtr<ETValueExpr> operand = ValueFeed::Of(quarn_int32(17), &column);
        column->m_type = ET_NT_COLUMN_REF;
        AutoPtr<ETConvert> node = Convert(source.Get(), operand, target.Get());
        EXPECT_FALSE(node->UsesCache());
        EXPECT_EQ("17", Fetch(*node, target.Get(), -1));
        column->Set(quarn_int32(-300));
        EXPECT_EQ("-300", Fetch(*node, target.Get(), -1));
        column->m_isNull = true;
        bool isNull = false;
        Fetch(*node, target.Get(), -1, nullptr, &isNull);
        EXPECT_TRUE(isNull);
        EXPECT_EQ(3, column->m_retrieves);

        // A value the target type cannot hold is an error of the row.
        AutoPtr<Support::SqlTypeMetadata> text = Sized(SQL_VARCHAR, 10);
        AutoPtr<Support::SqlTypeMetadata> integer = Type(SQL_INTEGER);
        AutoPtr<ETConvert> bad = Convert(text.Get(), ValueFeed::Text("12x", nullptr, ET_NT_COLUMN_REF), integer.Get());
        EXPECT_THROW(Fetch(*bad, integer.Get(), -1), Support::ErrorException);
    }

    TEST_F(ETConvertTest, BinaryBecomesUpperCaseHexadecimalTextInPieces)
    {
        AutoPtr<Support::SqlTypeMetadata> source = Sized(SQL_VARBINARY, 10);
        AutoPtr<Support::SqlTypeMetadata> target = Sized(SQL_VARCHAR, 20);
        AutoPtr<ETConvert> node = Convert(source.Get(), ValueFeed::Text("\x0A\xFF", nullptr, ET_NT_COLUMN_REF), target.Get());
        int pieces = 0;
        EXPECT_EQ("0AFF", Fetch(*node, target.Get(), 3, &pieces));
        EXPECT_EQ(2, pieces);
        EXPECT_EQ("0AFF", Fetch(*node, target.Get(), 64, &pieces));
        EXPECT_EQ(1, pieces);

        // And back: text to bytes, in pieces, as the whole conversion gives them.
        AutoPtr<Support::SqlTypeMetadata> text = Sized(SQL_VARCHAR, 20);
        AutoPtr<Support::SqlTypeMetadata> bytes = Sized(SQL_VARBINARY, 10);
        AutoPtr<ETConvert> back = Convert(text.Get(), ValueFeed::Text("0AFF10", nullptr, ET_NT_COLUMN_REF), bytes.Get());
        const std::string whole = Fetch(*back, bytes.Get(), -1);
        EXPECT_EQ(std::string("\x0A\xFF\x10", 3), whole);
        EXPECT_EQ(whole, Fetch(*back, bytes.Get(), 1, &pieces));
        EXPECT_EQ(3, pieces);

        // Wide text too: the bytes are not re-encoded on the way out.
        AutoPtr<Support::SqlTypeMetadata> wide = Sized(SQL_WVARCHAR, 20);
        AutoPtr<ETConvert> fromWide =
            Convert(wide.Get(), ValueFeed::Text(std::string("0\0A\0F\0F\0", 8), nullptr, ET_NT_COLUMN_REF), bytes.Get());
        EXPECT_EQ(std::string("\x0A\xFF", 2), Fetch(*fromWide, bytes.Get(), 1, &pieces));
        EXPECT_EQ(2, pieces);
    }

    TEST_F(ETConvertTest, ReEncodedTextArrivesInPiecesAndRestartsAtOffsetZero)
    {
        AutoPtr<Support::SqlTypeMetadata> source = Sized(SQL_VARCHAR, 100);
        AutoPtr<Support::SqlTypeMetadata> target = Sized(SQL_WVARCHAR, 100);
        ValueFeed* column = nullptr;
        AutoPtr<ETConvert> node =
            Convert(source.Get(), ValueFeed::Text("hello, world", &column, ET_NT_COLUMN_REF), target.Get());
        const std::string wide("h\0e\0l\0l\0o\0,\0 \0w\0o\0r\0l\0d\0", 24);
        int pieces = 0;
        EXPECT_EQ(wide, Fetch(*node, target.Get(), 10, &pieces));
        EXPECT_EQ(3, pieces);
        EXPECT_EQ(1, column->m_retrieves);

        // A fetch that stops after the first piece; the next one at offset 0
        // starts the value again instead of going on.
        ETDataRequest request(target.Get(), false);
        request.SetMaxSize(4);
        EXPECT_TRUE(node->RetrieveData(request));
        EXPECT_EQ(std::string("h\0e\0", 4), std::string(static_cast<const char*>(request.GetSqlData()->GetBuffer()),
                                                         request.GetSqlData()->GetLength()));
        column->m_bytes.assign({ 'o', 'k' });
        EXPECT_EQ(std::string("o\0k\0", 4), Fetch(*node, target.Get(), 10));
    }

    TEST_F(ETConvertTest, ItsFaceGivesAValueOfTheTargetTypeAndTheReverseConverter)
    {
        AutoPtr<Support::SqlTypeMetadata> source = Type(SQL_INTEGER);
        AutoPtr<Support::SqlTypeMetadata> target = Sized(SQL_VARCHAR, 20);
        AutoPtr<ETConvert> node = Convert(source.Get(), ValueFeed::Of(quarn_int32(1)), target.Get());
        ETConvertBase* face = node->GetAsETConvertBase();
        ASSERT_EQ(node.Get(), face);
        Support::SqlData* value = face->GetTargetSqlData();
        EXPECT_EQ(value, face->GetTargetSqlData());
        EXPECT_EQ(SQL_VARCHAR, value->GetMetadata()->GetSqlType());
        EXPECT_NE(nullptr, face->GetReverseConverter());
        EXPECT_EQ(&m_listener, face->GetWarningListener());
        EXPECT_EQ(ET_NT_CONVERT, node->GetNodeType());
        EXPECT_THROW(node->GetChild(1), QRInvalidArgumentException);
    }
}
}
