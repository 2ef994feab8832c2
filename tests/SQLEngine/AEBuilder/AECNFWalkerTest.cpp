// The clause walk over a conjunction and the removal of clauses from it.
#include "../AETree/AETreeTestSupport.h"

#include "SQLEngine/AEOptimizer/AECNFWalker.h"
#include "SQLEngine/AETree/Boolean/AEAnd.h"
#include "SQLEngine/AETree/Boolean/AEOr.h"
#include "SQLEngine/AETree/Relational/AEDummyTable.h"
#include "SQLEngine/AETree/Relational/AESelect.h"

#include <functional>
#include <string>

namespace CNFWalkerTests
{
    using namespace Quarn;
    using namespace Quarn::SQLEngine;
    using Quarn::Support::AutoPtr;
    using QuarnAETreeTest::Condition;
    using QuarnAETreeTest::TestCondition;

    // Checks how AECNFWalker steps through the clauses of an AND tree and takes clauses out of it.
    // Trees are built from tagged conditions, walked or cut, and turned back into digits so that a
    // whole tree compares as one string. The walker works on the caller's owning pointer and
    // changes it in place: after a removal that pointer holds the new root, or null when nothing
    // is left. A removal acts on the clause last returned, so a GetNextClause comes before it.
    AutoPtr<AEBooleanExpr> And(AutoPtr<AEBooleanExpr> in_left, AutoPtr<AEBooleanExpr> in_right)
    {
        return AutoPtr<AEBooleanExpr>(new AEAnd(std::move(in_left), std::move(in_right)));
    }

    AutoPtr<AEBooleanExpr> Or(AutoPtr<AEBooleanExpr> in_left, AutoPtr<AEBooleanExpr> in_right)
    {
        return AutoPtr<AEBooleanExpr>(new AEOr(std::move(in_left), std::move(in_right)));
    }

    /// The tree as text: clauses by tag, ANDs as (l & r), ORs as (l | r); it
    /// also checks that every child names its parent.
    std::string Text(const AENode* in_node)
    {
        // Covers an owner that a removal has emptied.
        if (nullptr == in_node)
        {
            return "null";
        }
        for (quarn_uint32 i = 0; i < in_node->GetChildCount(); ++i)
        {
            // Every child must be present here. An AND that lost an operand is therefore spelled
            // out by hand in the removal test.
            EXPECT_EQ(in_node, in_node->GetChild(i)->GetParent()) << "parent link";
        }
        switch (in_node->GetNodeType())
        {
            case AE_NT_BX_AND: return "(" + Text(in_node->GetChild(0)) + " & " + Text(in_node->GetChild(1)) + ")";
            case AE_NT_BX_OR: return "(" + Text(in_node->GetChild(0)) + " | " + Text(in_node->GetChild(1)) + ")";
            // Whatever is neither AND nor OR is taken for a TestCondition without a check.
            default: return std::to_string(static_cast<const TestCondition*>(in_node)->m_tag);
        }
    }

    int Tag(const AEBooleanExpr* in_clause) { return static_cast<const TestCondition*>(in_clause)->m_tag; }

    /// The tags of a whole walk.
    std::string Walk(AECNFWalker& io_walker)
    {
        // Starts at the walker's current position, so after a partial walk it yields just the
        // rest. Tags are joined without a separator, which stays readable while they have one
        // digit.
        std::string tags;
        while (io_walker.HasMoreClauses())
        {
            tags += std::to_string(Tag(io_walker.GetNextClause()));
        }
        return tags;
    }

    std::string KeyOf(const std::function<void()>& in_call)
    {
        try
        {
            in_call();
        }
        catch (const Support::ErrorException& e)
        {
            return QuarnAETreeTest::Narrow(e.GetMessageKeyOrText());
        }
        return "no error";
    }

    /// ((1 & 2) & 3), left-deep.
    AutoPtr<AEBooleanExpr> LeftDeep() { return And(And(Condition(1), Condition(2)), Condition(3)); }


TEST(CNFWalkerTest, WalksClausesLeftToRightAndCountsThem)
{
    AutoPtr<AEBooleanExpr> balanced = And(And(Condition(1), Condition(2)), And(Condition(3), Condition(4)));
    AECNFWalker walker(balanced);
    EXPECT_EQ(4u, walker.GetClauseCount());
    EXPECT_EQ("1234", Walk(walker));
    // Stepping past the end raises an error instead of returning null; Reset makes the same walker
    // usable again.
    EXPECT_EQ("InvalidOperation", KeyOf([&] { walker.GetNextClause(); }));
    walker.Reset();
    EXPECT_EQ("1234", Walk(walker));

    // An OR is one clause, whatever is under it.
    AutoPtr<AEBooleanExpr> withOr = And(Condition(1), Or(And(Condition(2), Condition(3)), Condition(4)));
    AECNFWalker orWalker(withOr);
    // The AND of 2 and 3 lies under the OR and is not split: the clauses are 1 and the whole OR.
    EXPECT_EQ(2u, orWalker.GetClauseCount());
    orWalker.GetNextClause();
    EXPECT_EQ(AE_NT_BX_OR, orWalker.GetNextClause()->GetNodeType());
    EXPECT_FALSE(orWalker.HasMoreClauses());

    AutoPtr<AEBooleanExpr> empty;
    EXPECT_EQ("InvalidArgument", KeyOf([&] { AECNFWalker none(empty); }));
}

TEST(CNFWalkerTest, RemovingTheOnlyClauseEmptiesTheOwner)
{
    AutoPtr<AEBooleanExpr> single = Condition(7);
    AEBooleanExpr* clause = single.Get();
    AECNFWalker walker(single);
    EXPECT_EQ(1u, walker.GetClauseCount());
    EXPECT_EQ(clause, walker.GetNextClause());
    // The failed step leaves the current clause as it was, so the removal below still takes clause
    // 7.
    EXPECT_EQ("InvalidOperation", KeyOf([&] { walker.GetNextClause(); }));
    AutoPtr<AEBooleanExpr> removed;
    walker.RemoveCurClause(removed);
    EXPECT_TRUE(single.IsNull());
    EXPECT_EQ(clause, removed.Get());
    // A removal uses up the current clause; another one needs a GetNextClause first.
    EXPECT_EQ("InvalidOperation", KeyOf([&] { walker.RemoveCurClause(removed); }));
}

TEST(CNFWalkerTest, RemovalLiftsTheSiblingAndKeepsTheWalkGoing)
{
    const struct
    {
        // A function, because removal changes the tree and its owner can only be moved, so each
        // case builds its own.
        std::function<AutoPtr<AEBooleanExpr>()> make;
        int removeTag;
        const char* remaining;
        const char* removedText;
        // What the walk still returns after the removal, without a Reset.
        const char* rest;
    } cases[] = {
        // A child of the root: the clause itself comes out, the sibling is root.
        {[] { return And(Condition(1), Condition(2)); }, 1, "2", "1", "2"},
        {[] { return And(Condition(1), Condition(2)); }, 2, "1", "2", ""},
        // Deeper: the former parent AND comes out holding the clause alone.
        {[] { return LeftDeep(); }, 1, "(2 & 3)", "(1 & null)", "23"},
        {[] { return LeftDeep(); }, 2, "(1 & 3)", "(null & 2)", "3"},
        {[] { return And(Condition(1), And(Condition(2), Condition(3))); }, 3, "(1 & 2)", "(null & 3)", ""},
        {[] { return And(Condition(1), And(Condition(2), Condition(3))); }, 2, "(1 & 3)", "(2 & null)", "3"},
    };
    for (const auto& c : cases)
    {
        AutoPtr<AEBooleanExpr> root = c.make();
        AECNFWalker walker(root);
        // Stops with the wanted clause as the current one. A tag that is not in the tree would end
        // in the walker's InvalidOperation.
        while (Tag(walker.GetNextClause()) != c.removeTag)
        {
        }
        AutoPtr<AEBooleanExpr> removed;
        // Removing 1 from ((1 & 2) & 3) lifts 2 into the place of the inner AND. The tree is then
        // (2 & 3), and the inner AND comes out as (1 & null).
        walker.RemoveCurClause(removed);
        EXPECT_EQ(c.remaining, Text(root.Get())) << c.removeTag;
        if (AE_NT_BX_AND == removed->GetNodeType())
        {
            // The operand taken out leaves its place empty.
            const AEAnd* former = removed->GetAsAnd();
            const std::string left = former->GetLeftOperand() ? std::to_string(Tag(former->GetLeftOperand())) : "null";
            const std::string right = former->GetRightOperand() ? std::to_string(Tag(former->GetRightOperand())) : "null";
            EXPECT_EQ(c.removedText, "(" + left + " & " + right + ")") << c.removeTag;
        }
        else
        {
            EXPECT_EQ(c.removedText, std::to_string(Tag(removed.Get()))) << c.removeTag;
        }
        EXPECT_EQ(c.rest, Walk(walker)) << c.removeTag;
        // A sibling lifted to the root must no longer name the removed AND as its parent.
        EXPECT_EQ(nullptr, root->GetParent());
    }
}

TEST(CNFWalkerTest, TheNewRootHangsWhereTheConditionHung)
{
    // The condition of a selection: after removal the sibling names the
    // selection as its parent.
    AutoPtr<AEBooleanExpr> condition = And(Condition(1), Condition(2));
    AESelect select(AutoPtr<AERelationalExpr>(new AEDummyTable()), Condition(9));
    // The selection owns a different condition, 9. It serves here as the parent that the new root
    // has to inherit, so the link must be set before the removal.
    condition->SetParent(&select);
    AECNFWalker walker(condition);
    walker.GetNextClause();
    AutoPtr<AEBooleanExpr> removed;
    walker.RemoveCurClause(removed);
    EXPECT_EQ(&select, condition->GetParent());
    EXPECT_EQ(2, Tag(walker.GetNextClause()));
    EXPECT_FALSE(walker.HasMoreClauses());
}

TEST(CNFWalkerTest, ClauseNumbersOfOneWalkNameTheSameClausesAfterReset)
{
    // The passdown's deletion: clauses 0 and 2 of ((1 & 2) & 3) and of a
    // longer chain, numbered in a first walk, removed in a second.
    const struct
    {
        int count;
        // Must be in ascending order, because the second walk moves forward only.
        std::vector<quarn_uint32> accepted;
        const char* remaining;
    } cases[] = {
        {3, {0, 2}, "2"},
        {5, {1, 2, 4}, "(1 & 4)"},
        {5, {0, 1, 2, 3}, "5"},
    };
    for (const auto& c : cases)
    {
        AutoPtr<AEBooleanExpr> root = Condition(1);
        for (int tag = 2; tag <= c.count; ++tag)
        {
            // Grows a left-deep chain in which clause number n carries tag n + 1; a count of 3
            // gives ((1 & 2) & 3).
            root = And(std::move(root), Condition(tag));
        }
        AECNFWalker walker(root);
        walker.Reset();
        // Counts the clauses returned so far, removed ones included, so the numbers keep their
        // meaning while the tree shrinks.
        quarn_uint32 position = 0;
        for (quarn_uint32 number : c.accepted)
        {
            // For {0, 2} the first round steps once and removes tag 1. The second steps twice,
            // over tag 2 to tag 3, and removes that, leaving "2".
            while (position <= number)
            {
                ASSERT_TRUE(walker.HasMoreClauses());
                walker.GetNextClause();
                ++position;
            }
            AutoPtr<AEBooleanExpr> removed;
            walker.RemoveCurClause(removed);
        }
        EXPECT_EQ(c.remaining, Text(root.Get()));
    }

    AutoPtr<AEBooleanExpr> all = LeftDeep();
    AECNFWalker walker(all);
    walker.GetNextClause();
    // Empties the owner even in the middle of a walk.
    walker.RemoveAllClauses();
    EXPECT_TRUE(all.IsNull());
    EXPECT_FALSE(walker.HasMoreClauses());
    // Reset accepts the emptied owner, whereas the constructor refuses an empty one.
    walker.Reset();
    EXPECT_FALSE(walker.HasMoreClauses());
}

TEST(CNFWalkerTest, LongChainsAreWalkedAndCountedWithoutDeepRecursion)
{
    AutoPtr<AEBooleanExpr> root = Condition(0);
    for (int tag = 1; tag < 10000; ++tag)
    {
        // Each new clause goes on the left, so the chain nests to the right: 10000 clauses under
        // 9999 ANDs, with tag 9999 at the top.
        root = And(Condition(tag), std::move(root));
    }
    AECNFWalker walker(root);
    EXPECT_EQ(10000u, walker.GetClauseCount());
    quarn_uint32 clauses = 0;
    while (walker.HasMoreClauses())
    {
        walker.GetNextClause();
        ++clauses;
    }
    EXPECT_EQ(10000u, clauses);
    // Empties root through the walker, so no long chain is left in it when the test ends.
    walker.RemoveAllClauses();
}
}
