// CASE: a searched CASE takes the first clause whose condition is TRUE (an
// unknown one does not select) and stops there; a simple CASE reads its
// operand once per row however many WHEN values it meets, matches nothing
// with WHEN NULL (a NULL operand included), and starts every row afresh even
// after a failure.
#include "ETPredicateTestSupport.h"
#include "../AETree/AETreeTestSupport.h"

#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/Value/ETCase.h"
#include "SQLEngine/ETree/Value/ETNull.h"
#include "SQLEngine/Materializer/ETQuarnMaterializer.h"
#include "SQLEngine/ETree/Statement/ETValueList.h"

namespace QuarnETreeTest
{
namespace
{
    class CaseExecutorContext : public DSIExtExecutorContext
    {
    public:
        explicit CaseExecutorContext(DSIExtDataEngineContext* in_context) :
            DSIExtExecutorContext(Support::SharedPtr<DSIExtDataEngineContext>(in_context), nullptr, nullptr)
        {
        }
    };

    /// A condition with a fixed answer that notes each evaluation.
    class NotedCondition : public ETBooleanExpr
    {
    public:
        NotedCondition(ETBoolean in_answer, std::string* io_log, char in_name) :
            m_answer(in_answer), m_log(io_log), m_name(in_name)
        {
        }
        void AcceptVisitor(ETNodeVisitor*) override {}
        ETNodeType GetNodeType() const override { return ET_NT_COMPARISON; }
        quarn_size_t GetChildCount() const override { return 0; }
        ETNode* GetChild(quarn_size_t) const override { return nullptr; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"NotedCondition"); }
        void Open() override {}
        void Close() override {}
        bool IsOpen() const override { return true; }
        ETBoolean Evaluate() override
        {
            *m_log += m_name;
            return m_answer;
        }

    private:
        ETBoolean m_answer;
        std::string* m_log;
        char m_name;
    };

    /// A text value that delivers the piece a request asks for.
    class PiecewiseText : public ScriptedValue
    {
    public:
        using ScriptedValue::ScriptedValue;
        bool RetrieveData(ETDataRequest& io_request) override
        {
            ++m_retrieves;
            const std::string& text = *m_value;
            const std::size_t offset = std::min<std::size_t>(static_cast<std::size_t>(io_request.GetOffset()), text.size());
            std::size_t length = text.size() - offset;
            const bool cut = (io_request.GetMaxSize() >= 0) && (length > static_cast<std::size_t>(io_request.GetMaxSize()));
            PutValue(io_request.GetSqlData(), text.substr(offset, cut ? static_cast<std::size_t>(io_request.GetMaxSize()) : length));
            return cut;
        }
    };

    class ETCaseTest : public PredicateTest
    {
    protected:
        static int IntOf(const ETDataRequest& in_request) { return *static_cast<int*>(in_request.GetSqlData()->GetBuffer()); }

        /// The value of a node for one row: its INTEGER, or -1 for NULL.
        int Read(ETValueExpr& io_node)
        {
            ETDataRequest request(m_int.Get(), false);
            request.SetMaxSize(-1);
            request.GetSqlData()->SetNull(false);
            EXPECT_FALSE(io_node.RetrieveData(request));
            return request.GetSqlData()->IsNull() ? -1 : IntOf(request);
        }

        /// CASE operand WHEN w0 THEN 100 WHEN w1 THEN 101 ... ELSE 999 (or no ELSE).
        Support::AutoPtr<ETSimpleCase> SimpleCase(Support::SharedPtr<ETValueExpr> in_operand,
                                                  const std::vector<Bytes>& in_whens, bool in_hasElse)
        {
            Support::AutoPtr<ETValueList> clauses(new ETValueList());
            std::vector<Support::SqlTypeMetadata*> types;
            std::vector<const DSI::DSIColumnMetadata*> collations;
            int result = 100;
            for (const Bytes& when : in_whens)
            {
                Support::SharedPtr<ETValueExpr> whenValue =
                    when ? ScriptedValue::Make(when) : Support::SharedPtr<ETValueExpr>(new ETNull());
                clauses->AppendNode(Support::SharedPtr<ETValueExpr>(
                    new ETSimpleWhenClause(whenValue, ScriptedValue::Make(Int(result++)))));
                types.push_back(m_int.Get());
                collations.push_back(&m_collation);
            }
            Support::SharedPtr<ETValueExpr> elseValue = in_hasElse ? ScriptedValue::Make(Int(999)) : Support::SharedPtr<ETValueExpr>();
            return Support::AutoPtr<ETSimpleCase>(new ETSimpleCase(std::move(in_operand), std::move(clauses), elseValue,
                                                                   &m_materializer, m_int.Get(), types, types, collations));
        }

        Support::AutoPtr<Support::SqlTypeMetadata> m_int = Type(SQL_INTEGER);
        DSI::DSIColumnMetadata m_collation;
        CaseExecutorContext m_executor{new QuarnAETreeTest::FakeContext()};
        ETQuarnMaterializer m_materializer{&m_executor};
    };

    TEST_F(ETCaseTest, ASearchedCaseTakesTheFirstTrueClauseAndEvaluatesNoFurther)
    {
        struct Case
        {
            std::vector<ETBoolean> m_conditions;
            bool m_hasElse;
            int m_expected;
            std::string m_evaluated;
        };
        const Case cases[] = {
            {{ET_UNKNOWN, ET_TRUE, ET_TRUE}, true, 101, "ab"}, // WHEN NULL does not select
            {{ET_FALSE, ET_UNKNOWN}, true, 999, "ab"},
            {{ET_FALSE}, false, -1, "a"}, // no ELSE: NULL
            {{ET_TRUE, ET_FALSE}, false, 100, "a"},
        };
        for (const Case& test : cases)
        {
            std::string log;
            Support::AutoPtr<ETValueList> clauses(new ETValueList());
            char name = 'a';
            int result = 100;
            for (ETBoolean condition : test.m_conditions)
            {
                clauses->AppendNode(Support::SharedPtr<ETValueExpr>(new ETSearchedWhenClause(
                    Support::AutoPtr<ETBooleanExpr>(new NotedCondition(condition, &log, name++)),
                    ScriptedValue::Make(Int(result++)))));
            }
            ETSearchedCase node(std::move(clauses), test.m_hasElse ? ScriptedValue::Make(Int(999))
                                                                   : Support::SharedPtr<ETValueExpr>());
            node.Open();
            EXPECT_EQ(test.m_expected, Read(node));
            EXPECT_EQ(test.m_evaluated, log);
            EXPECT_EQ(2u, node.GetChildCount());
            node.Close();
        }
    }

    TEST_F(ETCaseTest, ASimpleCaseReadsItsOperandOncePerRowAndTheFirstMatchWins)
    {
        ScriptedValue* operand = nullptr;
        // CASE x WHEN 1 THEN 100 WHEN 1 THEN 101 WHEN 2 THEN 102 ELSE 999 END
        Support::AutoPtr<ETSimpleCase> node = SimpleCase(ScriptedValue::Make(Int(1), &operand), {Int(1), Int(1), Int(2)}, true);
        node->Open();
        EXPECT_EQ(100, Read(*node));
        EXPECT_EQ(1, operand->m_retrieves);
        operand->m_value = Int(2);
        EXPECT_EQ(102, Read(*node));
        // Three comparisons read the operand, once.
        EXPECT_EQ(2, operand->m_retrieves);
        operand->m_value = Int(3);
        EXPECT_EQ(999, Read(*node));
        EXPECT_EQ(3, operand->m_retrieves);
        // An equality with a NULL operand is unknown: the ELSE.
        operand->m_value = NUL;
        EXPECT_EQ(999, Read(*node));
        node->Close();
    }

    TEST_F(ETCaseTest, WhenNullMatchesNoOperandANullOneIncluded)
    {
        // CASE x WHEN NULL THEN 100 WHEN 5 THEN 101 [ELSE 999] END
        for (const bool hasElse : {true, false})
        {
            ScriptedValue* operand = nullptr;
            Support::AutoPtr<ETSimpleCase> node = SimpleCase(ScriptedValue::Make(NUL, &operand), {NUL, Int(5)}, hasElse);
            node->Open();
            const int otherwise = hasElse ? 999 : -1;
            EXPECT_EQ(otherwise, Read(*node));
            operand->m_value = Int(5);
            EXPECT_EQ(101, Read(*node));
            operand->m_value = Int(6);
            EXPECT_EQ(otherwise, Read(*node));
            node->Close();
        }
    }

    TEST_F(ETCaseTest, AFailedRowLeavesNoCachedOperandForTheNext)
    {
        ScriptedValue* operand = nullptr;
        Support::AutoPtr<ETSimpleCase> node = SimpleCase(ScriptedValue::Make(Int(1), &operand), {Int(2), Int(1)}, true);
        node->Open();
        EXPECT_EQ(101, Read(*node));
        operand->m_fails = true;
        ETDataRequest request(m_int.Get(), false);
        EXPECT_THROW(node->RetrieveData(request), std::runtime_error);
        operand->m_fails = false;
        operand->m_value = Int(2);
        // The next row reads the operand anew, not the value of the row before.
        EXPECT_EQ(100, Read(*node));
    }

    TEST_F(ETCaseTest, TheCachedOperandServesPiecesInsideWhatItHoldsAndRereadsBeyond)
    {
        Support::AutoPtr<Support::SqlTypeMetadata> text = Type(SQL_VARCHAR);
        PiecewiseText* operand = new PiecewiseText(Bytes(std::string("abcdef")));
        ETCachedValueExpr cache{Support::SharedPtr<ETValueExpr>(operand)};
        ETDataRequest request(text.Get(), false);
        auto piece = [&](quarn_int64 in_offset, quarn_int64 in_max, bool in_more) {
            request.SetOffset(in_offset);
            request.SetMaxSize(in_max);
            EXPECT_EQ(in_more, cache.RetrieveData(request));
            return std::string(static_cast<const char*>(request.GetSqlData()->GetBuffer()), request.GetSqlData()->GetLength());
        };
        EXPECT_EQ("abcdef", piece(0, -1, false));
        EXPECT_EQ("cd", piece(2, 2, true));
        EXPECT_EQ("ef", piece(4, -1, false));
        EXPECT_EQ(1, operand->m_retrieves);
        // Cleared, the operand is asked again; a piece before the cached one too.
        cache.ClearCache();
        EXPECT_EQ("bc", piece(1, 2, true));
        EXPECT_EQ(2, operand->m_retrieves);
        EXPECT_EQ("ab", piece(0, 2, true));
        EXPECT_EQ(3, operand->m_retrieves);
        cache.Reset();
        EXPECT_EQ(1, operand->m_resets);
        EXPECT_EQ("abcdef", piece(0, -1, false));
        EXPECT_EQ(4, operand->m_retrieves);
    }
}
}
