// AND, OR, NOT and IS NULL: three-valued answers, short circuits, the order
// of the lifecycle calls and the empty-as-null rule.
#include "RelationalTestSupport.h"

#include "SQLEngine/ETree/Boolean/ETAnd.h"
#include "SQLEngine/ETree/Boolean/ETBooleanTrue.h"
#include "SQLEngine/ETree/Boolean/ETNot.h"
#include "SQLEngine/ETree/Boolean/ETNullPredicate.h"
#include "SQLEngine/ETree/Boolean/ETOr.h"

namespace QuarnRelationalTest
{
namespace
{
    /// A condition with a fixed answer that logs its calls; it may throw when evaluated.
    class LoggedCondition : public ETBooleanExpr
    {
    public:
        // The log is borrowed, not owned, and the methods write through it without a null check,
        // so in_log must point to a vector that outlives the condition.
        LoggedCondition(ETBoolean in_answer, std::vector<std::string>* io_log, std::string in_name, bool in_throws = false) :
            m_answer(in_answer), m_log(io_log), m_name(std::move(in_name)), m_throws(in_throws)
        {
        }

        // Visitors are sent to the comparison branch, in line with the node type reported below.
        void AcceptVisitor(ETNodeVisitor* in_visitor) override { in_visitor->VisitComparison(this); }
        ETNodeType GetNodeType() const override { return ET_NT_COMPARISON; }
        quarn_size_t GetChildCount() const override { return 0; }
        ETNode* GetChild(quarn_size_t) const override { QR_THROW_INVALID_ARGUMENT(); }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"LoggedCondition"); }
        void Open() override
        {
            m_log->push_back("Open " + m_name);
            m_isOpen = true;
        }
        void Close() override
        {
            m_log->push_back("Close " + m_name);
            m_isOpen = false;
        }
        void Reset() override { m_log->push_back("Reset " + m_name); }
        // The call can be logged from a const method because only the vector behind the pointer
        // changes, not the pointer. The entries show how far an enclosing node went with its own
        // IsOpen.
        bool IsOpen() const override
        {
            m_log->push_back("IsOpen " + m_name);
            return m_isOpen;
        }
        // Does not look at m_isOpen, so the tests may evaluate a node they never opened. The entry
        // is written before the throw, so a failing operand still shows in the log as having been
        // run.
        ETBoolean Evaluate() override
        {
            m_log->push_back("Evaluate " + m_name);
            if (m_throws)
            {
                QR_THROW(QRSqlErrorException(QR_ERR_DIVISION_BY_ZERO));
            }
            return m_answer;
        }

        ETBoolean m_answer;
        std::vector<std::string>* m_log;
        std::string m_name;
        bool m_throws;
        bool m_isOpen = false;
    };

    // Builds an operand ready to be handed over to a node. Without a log the calls go to a shared
    // sink that no test reads, so m_log is never null.
    Support::AutoPtr<ETBooleanExpr> Answer(ETBoolean in_answer, std::vector<std::string>* io_log = nullptr,
                                           const std::string& in_name = "", bool in_throws = false)
    {
        // Static, so it outlives the conditions that point to it. It only grows, and its content
        // has no meaning.
        static std::vector<std::string> s_sink;
        return Support::AutoPtr<ETBooleanExpr>(
            new LoggedCondition(in_answer, (nullptr == io_log) ? &s_sink : io_log, in_name, in_throws));
    }

    const ETBoolean T = ET_TRUE;
    const ETBoolean F = ET_FALSE;
    const ETBoolean U = ET_UNKNOWN;

    TEST(ETConnectivesTest, AndOrAndNotFollowThreeValuedLogic)
    {
        struct Case
        {
            ETBoolean left;
            ETBoolean right;
            ETBoolean conjunction;
            ETBoolean disjunction;
        };
        // Each row is left, right, AND, OR, and the nine rows cover every pair of the three
        // answers. For example {F, U, F, U}: FALSE AND UNKNOWN is FALSE, as the left side decides
        // it, while FALSE OR UNKNOWN stays UNKNOWN.
        const Case cases[] = {
            {T, T, T, T}, {T, F, F, T}, {T, U, U, T}, {F, T, F, T}, {F, F, F, F},
            {F, U, F, U}, {U, T, U, T}, {U, F, F, U}, {U, U, U, U},
        };
        for (const Case& c : cases)
        {
            // Each node takes over its operands, so the AND and the OR get a fresh pair.
            EXPECT_EQ(c.conjunction, ETAnd(Answer(c.left), Answer(c.right)).Evaluate()) << c.left << c.right;
            EXPECT_EQ(c.disjunction, ETOr(Answer(c.left), Answer(c.right)).Evaluate()) << c.left << c.right;
        }
        EXPECT_EQ(F, ETNot(Answer(T)).Evaluate());
        EXPECT_EQ(T, ETNot(Answer(F)).Evaluate());
        EXPECT_EQ(U, ETNot(Answer(U)).Evaluate());
    }

    TEST(ETConnectivesTest, TheTrueOnlyTestAgreesWithTheThreeValuedAnswerAndAsksTheRightOnlyWhenItCanMatter)
    {
        // AND needs the right operand only after a TRUE left one (an UNKNOWN
        // left one can no longer make the AND TRUE); OR only after a left
        // one that is not TRUE.
        const ETBoolean answers[] = {T, F, U};
        for (ETBoolean left : answers)
        {
            for (ETBoolean right : answers)
            {
                SCOPED_TRACE(testing::Message() << left << right);
                std::vector<std::string> log;
                ETAnd conjunction(Answer(left, &log, "l"), Answer(right, &log, "r"));
                // The expected value comes from a second AND whose operands log to the sink, so it
                // adds nothing to the entries counted next.
                EXPECT_EQ(T == ETAnd(Answer(left), Answer(right)).Evaluate(), conjunction.IsTrue());
                // One entry means only the left operand ran, two mean the right one ran as well.
                // With UNKNOWN on the left the log must hold one entry, although a full Evaluate
                // would need the right operand there.
                EXPECT_EQ(T == left, 2u == log.size());
                // The OR shares this log, so the entries of the AND must go before its own are
                // counted.
                log.clear();
                ETOr disjunction(Answer(left, &log, "l"), Answer(right, &log, "r"));
                EXPECT_EQ(T == ETOr(Answer(left), Answer(right)).Evaluate(), disjunction.IsTrue());
                EXPECT_EQ(T != left, 2u == log.size());
            }
        }
        // Under OR the AND is asked the TRUE-only way too: its right operand
        // (here one that fails) is never run after an UNKNOWN.
        ETOr nested(Support::AutoPtr<ETBooleanExpr>(new ETAnd(Answer(U), Answer(T, nullptr, "r", true))), Answer(T));
        // The AND is not TRUE after its UNKNOWN left operand, so the OR goes on to its own right
        // operand, which is TRUE. Had the failing operand been run, its exception would end the
        // test here.
        EXPECT_TRUE(nested.IsTrue());
        // NOT tells FALSE from UNKNOWN: under it the AND still runs its right
        // operand after an UNKNOWN, and UNKNOWN AND FALSE is FALSE.
        std::vector<std::string> log;
        ETNot negation(Support::AutoPtr<ETBooleanExpr>(new ETAnd(Answer(U, &log, "l"), Answer(F, &log, "r"))));
        EXPECT_TRUE(negation.IsTrue());
        EXPECT_EQ((std::vector<std::string>{"Evaluate l", "Evaluate r"}), log);
        // UNKNOWN AND TRUE is UNKNOWN, and NOT leaves it UNKNOWN, so the answer is not TRUE.
        // Simply inverting the AND's IsTrue would give true here.
        EXPECT_FALSE(ETNot(Support::AutoPtr<ETBooleanExpr>(new ETAnd(Answer(U), Answer(T)))).IsTrue());
    }

    TEST(ETConnectivesTest, TheRightOperandIsNotEvaluatedWhenTheLeftDecides)
    {
        std::vector<std::string> log;
        // The right operand both logs and throws, so running it by mistake would be noticed in
        // either way.
        EXPECT_EQ(F, ETAnd(Answer(F, &log, "l"), Answer(T, &log, "r", true)).Evaluate());
        EXPECT_EQ(T, ETOr(Answer(T, &log, "l"), Answer(F, &log, "r", true)).Evaluate());
        // One entry from the AND and one from the OR, both from their left operands.
        EXPECT_EQ((std::vector<std::string>{"Evaluate l", "Evaluate l"}), log);
        // An open answer needs the right one, and its error comes through.
        EXPECT_THROW(ETAnd(Answer(U), Answer(T, nullptr, "r", true)).Evaluate(), QRSqlErrorException);
        EXPECT_THROW(ETOr(Answer(F), Answer(T, nullptr, "r", true)).Evaluate(), QRSqlErrorException);
    }

    TEST(ETConnectivesTest, LifecycleCallsGoLeftThenRightAndIsOpenStopsAtAClosedLeft)
    {
        std::vector<std::string> log;
        ETAnd node(Answer(T, &log, "l"), Answer(T, &log, "r"));
        // Nothing is open yet: the left operand answers false and the right one is not asked,
        // which leaves the single "IsOpen l" at the head of the log.
        EXPECT_FALSE(node.IsOpen());
        node.Open();
        EXPECT_TRUE(node.IsOpen());
        node.Reset();
        node.Close();
        EXPECT_EQ((std::vector<std::string>{"IsOpen l", "Open l", "Open r", "IsOpen l", "IsOpen r", "Reset l", "Reset r",
                                            "Close l", "Close r"}),
                  log);

        // A missing operand is refused on construction, whichever side it is on, so no node exists
        // with a null child.
        EXPECT_THROW(ETAnd(Answer(T), Support::AutoPtr<ETBooleanExpr>()), QRInvalidArgumentException);
        EXPECT_THROW(ETOr(Support::AutoPtr<ETBooleanExpr>(), Answer(T)), QRInvalidArgumentException);
        EXPECT_THROW(ETNot(Support::AutoPtr<ETBooleanExpr>()), QRInvalidArgumentException);
        // An AND has children 0 and 1, and a NOT has only child 0, so these are the first indexes
        // past the end.
        EXPECT_THROW(node.GetChild(2), QRInvalidArgumentException);
        ETNot negation(Answer(T));
        EXPECT_THROW(negation.GetChild(1), QRInvalidArgumentException);
        EXPECT_EQ(ET_NT_AND, node.GetNodeType());
        EXPECT_EQ(ET_NT_NOT, negation.GetNodeType());
    }

    /// A character value, or NULL.
    class TextValue : public ETValueExpr
    {
    public:
        // Keeps the pointer, not a copy: the text must outlive the value, as string literals do. A
        // null pointer stands for SQL NULL, while "" is a present value of length zero.
        explicit TextValue(const char* in_text) : m_text(in_text) {}

        void AcceptVisitor(ETNodeVisitor* in_visitor) override { in_visitor->VisitLiteral(this); }
        ETNodeType GetNodeType() const override { return ET_NT_LITERAL; }
        quarn_size_t GetChildCount() const override { return 0; }
        ETNode* GetChild(quarn_size_t) const override { QR_THROW_INVALID_ARGUMENT(); }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"TextValue"); }
        void Close() override {}
        bool IsOpen() const override { return true; }
        void Open() override {}
        // The NULL branch sets the flag on the request's data itself and returns false. Otherwise
        // the text is passed on with its length in bytes, without the terminator.
        bool RetrieveData(ETDataRequest& io_request) override
        {
            if (nullptr == m_text)
            {
                io_request.GetSqlData()->SetNull(true);
                return false;
            }
            return io_request.SatisfyWith(m_text, static_cast<quarn_uint32>(std::strlen(m_text)));
        }

        // Public and not const, so that a test can change the value between two evaluations of the
        // same predicate.
        const char* m_text;
    };

    TEST(ETConnectivesTest, IsNullCountsAnEmptyValueOnlyWithTheEmptyAsNullFlag)
    {
        // Declared before the metadata and the predicates, so it is destroyed after them.
        TypeFactoryGuard types;
        Support::AutoPtr<Support::SqlTypeMetadata> varchar(TypeFactoryGuard::NewType(SQL_VARCHAR));
        struct Case
        {
            const char* text;
            bool emptyIsNull;
            ETBoolean expected;
        };
        // Only the two rows with "" differ by the flag: NULL is NULL and "x" is not, whatever the
        // flag says.
        const Case cases[] = {
            {"", false, F}, {"", true, T}, {nullptr, false, T}, {nullptr, true, T}, {"x", true, F},
        };
        for (const Case& c : cases)
        {
            ETNullPredicate test(varchar.Get(), Support::SharedPtr<ETValueExpr>(new TextValue(c.text)), c.emptyIsNull);
            // The message replaces a null text by a word, since streaming a null char pointer is
            // undefined.
            EXPECT_EQ(c.expected, test.Evaluate()) << (c.text ? c.text : "NULL") << c.emptyIsNull;
            // A second row starts from a clean value.
            EXPECT_EQ(c.expected, test.Evaluate());
        }

        // A value that was NULL on one row and present on the next.
        TextValue* value = new TextValue(nullptr);
        // The predicate shares ownership of the value, and the raw pointer kept beside it stays
        // usable as long as the predicate lives.
        ETNullPredicate test(varchar.Get(), Support::SharedPtr<ETValueExpr>(value), false);
        EXPECT_EQ(T, test.Evaluate());
        value->m_text = "abc";
        // A NULL flag left over from the first evaluation would make this TRUE.
        EXPECT_EQ(F, test.Evaluate());

        EXPECT_THROW(ETNullPredicate(varchar.Get(), Support::SharedPtr<ETValueExpr>(), false), QRInvalidArgumentException);
    }
}
}
