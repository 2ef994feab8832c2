// LIKE: the matcher built once per pattern and again only when the pattern's
// listener fires, the cached answer while neither side changed, NULL in both
// modes, and the escape checked at each build.
#include "../AETree/AETreeTestSupport.h"
#include "ETPredicateTestSupport.h"
#include "Support/AutoPtr.h"

#include "SQLEngine/AETree/Boolean/AELikePredicate.h"
#include "SQLEngine/ETree/Boolean/ETLikePredicate.h"

namespace QuarnETreeTest
{
namespace
{
    /// The BINARY collation, counting the matchers it makes and their matches.
    class CountingCollation : public DSI::ICollation
    {
    public:
        // Forwards to the real matcher and counts on the way. It owns the inner matcher but holds
        // only a reference to the collation's counter, so the collation must outlive the matchers
        // it makes.
        class Matcher : public DSI::ILikeMatcher
        {
        public:
            Matcher(Support::AutoPtr<DSI::ILikeMatcher> in_inner, int& io_matches) :
                m_inner(std::move(in_inner)), m_matches(io_matches)
            {
            }
            bool Match(const void* in_value, quarn_uint32 in_length) override
            {
                // Counted before the call, so a match that throws is counted too.
                ++m_matches;
                return m_inner->Match(in_value, in_length);
            }

        private:
            Support::AutoPtr<DSI::ILikeMatcher> m_inner;
            int& m_matches;
        };

        bool IsSameCollation(ICollation*) override { return false; }
        const quarn_wstring& GetName() override { return m_binary->GetName(); }
        const Support::TDWGuid& GetId() override { return m_binary->GetId(); }
        Support::AutoPtr<DSI::ICollator> CreateCollator(Support::EncodingType in_encoding) override
        {
            return m_binary->CreateCollator(in_encoding);
        }
        // Counts the build and records the pattern, then lets the binary collation do the real
        // work. The count goes up first, so a pattern the binary collation rejects still counts as
        // a build. The length is used as a byte count, so a wide pattern is recorded as its raw
        // bytes.
        Support::AutoPtr<DSI::ILikeMatcher> CreateLikeMatcher(const void* in_pattern, quarn_int32 in_patternLength,
                                                              const void* in_escape, quarn_int32 in_escapeLength,
                                                              Support::EncodingType in_encoding) override
        {
            ++m_builds;
            m_lastPattern.assign(static_cast<const char*>(in_pattern), static_cast<std::size_t>(in_patternLength));
            return Support::AutoPtr<DSI::ILikeMatcher>(new Matcher(
                m_binary->CreateLikeMatcher(in_pattern, in_patternLength, in_escape, in_escapeLength, in_encoding),
                m_matches));
        }
        Support::AutoPtr<Support::IHasher> CreateHasher(Support::EncodingType in_encoding) override
        {
            return m_binary->CreateHasher(in_encoding);
        }
        Support::AutoPtr<Support::ISortKeyGetter> CreateSortKeyGetter(Support::EncodingType in_encoding) override
        {
            return m_binary->CreateSortKeyGetter(in_encoding);
        }
        bool IsSupported(quarn_int32, quarn_int32) override { return true; }

        // Both totals belong to the collation, not to one node: a test that makes several
        // predicates from the fixture's collation reads their sum.
        int m_builds = 0;
        int m_matches = 0;
        std::string m_lastPattern;

    private:
        Support::SharedPtr<DSI::ICollation> m_binary = DSI::DSIBinaryCollation::GetInstance();
    };

    class ETLikePredicateTest : public PredicateTest
    {
    protected:
        // One predicate with handles to its scripted operands. The raw pointers are borrowed from
        // operands handed to the node, so they are not to be used once it is gone. Members are
        // destroyed in reverse order, so the two relations, which were given the node's listeners,
        // go before the node does.
        struct Like
        {
            Support::AutoPtr<ETLikePredicate> m_node;
            ScriptedValue* m_value = nullptr;
            ScriptedValue* m_pattern = nullptr;
            ScriptedValue* m_escape = nullptr;
            ScriptedRows m_scanned;   // the relation the value is read from
            ScriptedRows m_bound;     // what the pattern depends on
        };

        // Builds and opens a predicate wired to its two relations. Leaving out the escape means no
        // escape operand at all, while passing NUL means an escape operand whose value is NULL;
        // the two behave differently.
        Support::AutoPtr<Like> Make(Bytes in_value, Bytes in_pattern, std::optional<Bytes> in_escape = std::nullopt,
                                   bool in_emptyIsNull = false, quarn_int16 in_type = SQL_VARCHAR)
        {
            auto like = Support::MakeAutoPtr<Like>();
            Support::AutoPtr<Support::SqlTypeMetadata> type = Type(in_type);
            Support::SharedPtr<ETValueExpr> escape;
            // Without an escape, the operand handed to the node and the m_escape handle both stay
            // null, so only tests that pass an escape may use the handle.
            if (in_escape)
            {
                escape = ScriptedValue::Make(*in_escape, &like->m_escape);
            }
            like->m_node.Reset(new ETLikePredicate(type.Get(), m_collation, in_emptyIsNull,
                                                   ScriptedValue::Make(std::move(in_value), &like->m_value),
                                                   ScriptedValue::Make(std::move(in_pattern), &like->m_pattern), escape));
            // The value and the pattern hang on separate relations, so a test can invalidate one
            // side and leave the other cached. Nothing fires for the escape on its own.
            like->m_scanned.RegisterCacheInvalidationListener(&like->m_node->GetMatchValueListener());
            like->m_bound.RegisterCacheInvalidationListener(&like->m_node->GetPatternListener());
            like->m_node->Open();
            return like;
        }

        /// A new value arrives: the scanned relation moved.
        static ETBoolean NextRow(Like& io_like, Bytes in_value)
        {
            // The value must be in place before the listener fires and the node evaluates. Without
            // the notification the node could answer from its cache and never see the new value.
            io_like.m_value->m_value = std::move(in_value);
            io_like.m_scanned.NotifyCacheInvalidationListeners();
            return io_like.m_node->Evaluate();
        }

        ETBoolean Once(Bytes in_value, Bytes in_pattern, std::optional<Bytes> in_escape = std::nullopt,
                       bool in_emptyIsNull = false)
        {
            // The temporary predicate lives until the end of the full expression, so it is still
            // there while Evaluate runs. Every call starts with a fresh node and therefore nothing
            // cached.
            return Make(std::move(in_value), std::move(in_pattern), std::move(in_escape), in_emptyIsNull)
                ->m_node->Evaluate();
        }

        // Declared before m_collation, whose initializer reads it. The shared pointer is the
        // owner; this raw pointer just gives the tests access to the counters.
        CountingCollation* m_counts = new CountingCollation();
        Support::SharedPtr<DSI::ICollation> m_collation{m_counts};
    };

    TEST_F(ETLikePredicateTest, AConstantPatternIsTurnedIntoAMatcherOnce)
    {
        // "apple" and "axe" both start with a and end with e; "apples" ends with s and fails.
        Support::AutoPtr<Like> like = Make("apple", "a%e");
        EXPECT_EQ(ET_TRUE, like->m_node->Evaluate());
        EXPECT_EQ(ET_FALSE, NextRow(*like, "apples"));
        EXPECT_EQ(ET_TRUE, NextRow(*like, "axe"));
        EXPECT_EQ(1, m_counts->m_builds);
        EXPECT_EQ(3, m_counts->m_matches);

        // Neither side changed: the cached answer, without a match.
        EXPECT_EQ(ET_TRUE, like->m_node->Evaluate());
        // Reset, Close and Open keep both the matcher and the cached answer: the counts below stay
        // at 3 matches and 1 build.
        like->m_node->Reset();
        like->m_node->Close();
        like->m_node->Open();
        EXPECT_EQ(ET_TRUE, like->m_node->Evaluate());
        EXPECT_EQ(3, m_counts->m_matches);
        EXPECT_EQ(1, m_counts->m_builds);
    }

    TEST_F(ETLikePredicateTest, APatternChangeRebuildsTheMatcher)
    {
        Support::AutoPtr<Like> like = Make("abc", "a%");
        EXPECT_EQ(ET_TRUE, like->m_node->Evaluate());

        // A re-bound parameter: the pattern's listener fires, the value stays.
        like->m_pattern->m_value = "b%";
        like->m_bound.NotifyCacheInvalidationListeners();
        // The value's listener did not fire, yet the cached TRUE must go, because "abc" does not
        // fit "b%".
        EXPECT_EQ(ET_FALSE, like->m_node->Evaluate());
        EXPECT_EQ(2, m_counts->m_builds);
        EXPECT_EQ("b%", m_counts->m_lastPattern);

        // No listener fired: even a different pattern value is not looked at.
        like->m_pattern->m_value = "abc";
        // "abc" would match the pattern "abc", so FALSE here can only come from the state built
        // for "b%".
        EXPECT_EQ(ET_FALSE, like->m_node->Evaluate());
        EXPECT_EQ(2, m_counts->m_builds);
    }

    TEST_F(ETLikePredicateTest, NullOperandsAreUnknownAlsoOverACachedAnswer)
    {
        Support::AutoPtr<Like> like = Make("abc", "%");
        EXPECT_EQ(ET_TRUE, like->m_node->Evaluate());
        EXPECT_EQ(ET_UNKNOWN, NextRow(*like, NUL));
        // Both operands are changed without firing a listener. The old "%" matcher would accept
        // "abc", so a TRUE below would mean that the NULL pattern had been overlooked.
        like->m_value->m_value = "abc";
        like->m_pattern->m_value = NUL;
        EXPECT_EQ(ET_UNKNOWN, like->m_node->Evaluate());

        EXPECT_EQ(ET_UNKNOWN, Once(NUL, NUL));
        // In the default mode an empty value is an ordinary string, so the NULL pattern alone
        // makes this UNKNOWN. The same pair is TRUE in the mode tested next.
        EXPECT_EQ(ET_UNKNOWN, Once("", NUL));
    }

    TEST_F(ETLikePredicateTest, EmptyAsNullMode)
    {
        for (const Bytes& value : {NUL, Bytes("")})
        {
            for (const Bytes& pattern : {NUL, Bytes("")})
            {
                // With empty read as NULL, two absent sides count as equal: all four pairings give
                // TRUE, and the zero below shows that no matcher is needed for it.
                EXPECT_EQ(ET_TRUE, Once(value, pattern, std::nullopt, true));
            }
        }
        EXPECT_EQ(0, m_counts->m_builds);
        // With NULL on one side only, the answer is UNKNOWN again, and still without a build.
        EXPECT_EQ(ET_UNKNOWN, Once(NUL, "a%", std::nullopt, true));
        EXPECT_EQ(ET_UNKNOWN, Once("a", NUL, std::nullopt, true));
        // An empty value against a pattern goes to the matcher.
        EXPECT_EQ(ET_TRUE, Once("", "%", std::nullopt, true));
        // "_" needs exactly one character and the empty value has none, while "%" above accepts
        // zero.
        EXPECT_EQ(ET_FALSE, Once("", "_", std::nullopt, true));
        // Only the last two calls reached the collation; the six before them were settled by their
        // NULL or empty operands.
        EXPECT_EQ(2, m_counts->m_builds);
    }

    TEST_F(ETLikePredicateTest, TheEscapeIsOneCharacterOtherThanAWildcard)
    {
        EXPECT_EQ(ET_TRUE, Once("50%", "50!%", Bytes("!")));
        // The escaped percent sign stands for itself. Read as a wildcard, "50%" would have
        // accepted "500".
        EXPECT_EQ(ET_FALSE, Once("500", "50!%", Bytes("!")));
        EXPECT_EQ(ET_TRUE, Once("a_b", "a!_b", Bytes("!")));
        // Too short, too long, and the two wildcards themselves.
        for (const char* escape : {"", "ab", "%", "_"})
        {
            SCOPED_TRACE(escape);
            const std::vector<std::string> parameters =
                ParametersOf<QRSqlErrorException>([&] { Once("abc", "abc", Bytes(escape)); });
            // The error carries the rejected escape text as its single parameter, even when that
            // text is empty.
            ASSERT_EQ(1u, parameters.size());
            EXPECT_EQ(escape, parameters[0]);
        }
        // The loop already covers the rejection of "%"; this block looks at the message key.
        try
        {
            Once("abc", "abc", Bytes("%"));
        }
        catch (const QRSqlErrorException& e)
        {
            EXPECT_EQ("InvalidEscapeChar", e.GetMessageKeyOrText().GetAsAnsiString(Support::ENC_UTF8));
        }
        // An escape followed by anything but a wildcard or itself is the matcher's error.
        EXPECT_THROW(Once("ab", "a!b", Bytes("!")), Support::ErrorException);
    }

    TEST_F(ETLikePredicateTest, TheEscapeIsCheckedAtEachBuildOnly)
    {
        // A constant invalid escape: rows with a NULL operand pass without an error.
        Support::AutoPtr<Like> like = Make(NUL, "a%", Bytes("%%"));
        // The NULL value settles the answer before the escape is read, which the zero retrieves
        // below confirm.
        EXPECT_EQ(ET_UNKNOWN, like->m_node->Evaluate());
        EXPECT_EQ(0, like->m_escape->m_retrieves);
        // No listener fires here, yet the next evaluation sees the new value: the UNKNOWN from a
        // NULL value was not kept as a cached answer.
        like->m_value->m_value = "abc";
        EXPECT_THROW(like->m_node->Evaluate(), QRSqlErrorException);
        // Nothing was kept: the next row checks the escape again.
        EXPECT_THROW(NextRow(*like, "abd"), QRSqlErrorException);
        // Changed without a notification. It is still noticed, because the failed attempts left no
        // matcher behind and the next evaluation has to build one.
        like->m_escape->m_value = "!";
        EXPECT_EQ(ET_TRUE, like->m_node->Evaluate());
        // The two rejected escapes never reached the collation, so one build is counted against
        // three escape reads: two that threw and one that succeeded.
        EXPECT_EQ(1, m_counts->m_builds);
        EXPECT_EQ(3, like->m_escape->m_retrieves);

        // A NULL escape makes every evaluation that has to build UNKNOWN.
        Support::AutoPtr<Like> nullEscape = Make("abc", "a%", NUL);
        EXPECT_EQ(ET_UNKNOWN, nullEscape->m_node->Evaluate());
        EXPECT_EQ(ET_UNKNOWN, NextRow(*nullEscape, "abd"));
        // As with the invalid escape, no matcher was kept, so the new escape is picked up without
        // a listener and "abd" matches "a%".
        nullEscape->m_escape->m_value = "!";
        EXPECT_EQ(ET_TRUE, nullEscape->m_node->Evaluate());
    }

    TEST_F(ETLikePredicateTest, WideValuesMatchWholeUnits)
    {
        // The underscore has to take the whole wide character between h and l, not one byte of it.
        Support::AutoPtr<Like> like = Make(Wide("h\xe9llo"), Wide("h_llo"), std::nullopt, false, SQL_WVARCHAR);
        EXPECT_EQ(ET_TRUE, like->m_node->Evaluate());
        // The pattern needs five characters and this value has four.
        EXPECT_EQ(ET_FALSE, NextRow(*like, Wide("hllo")));
        // The C++ literals spell the pattern a\% with a backslash as escape. That escape is one
        // character but more than one byte, so its length must be judged in characters.
        Support::AutoPtr<Like> escaped = Make(Wide("a%"), Wide("a\\%"), Bytes(Wide("\\")), false, SQL_WVARCHAR);
        EXPECT_EQ(ET_TRUE, escaped->m_node->Evaluate());
    }

    TEST_F(ETLikePredicateTest, TheNodeAndItsOperands)
    {
        Support::AutoPtr<Like> plain = Make("a", "a");
        Support::AutoPtr<Like> escaped = Make("a", "a", Bytes("!"));
        // Both forms must look the same from outside: the escape is not reported as a child, so
        // GetChild(2) throws even when there is one.
        for (Like* like : {plain.Get(), escaped.Get()})
        {
            EXPECT_EQ(9, like->m_node->GetNodeType());
            EXPECT_EQ("ETLikePredicate", like->m_node->GetLogString().GetAsAnsiString(Support::ENC_UTF8));
            EXPECT_EQ(2u, like->m_node->GetChildCount());
            EXPECT_EQ(like->m_value, like->m_node->GetChild(0));
            EXPECT_EQ(like->m_pattern, like->m_node->GetChild(1));
            EXPECT_THROW(like->m_node->GetChild(2), QRInvalidArgumentException);
            EXPECT_TRUE(like->m_node->IsOpen());
        }
        // Though it is no child, the escape still takes part in IsOpen, Close and Reset. The
        // single open counted below is the one from Make; Reset does not open it again.
        escaped->m_escape->m_open = false;
        EXPECT_FALSE(escaped->m_node->IsOpen());
        escaped->m_node->Close();
        EXPECT_EQ(1, escaped->m_escape->m_closes);
        escaped->m_node->Reset();
        EXPECT_EQ(1, escaped->m_escape->m_resets);
        EXPECT_EQ(1, escaped->m_escape->m_opens);

        // IsOpen stops at the first operand that is not open.
        plain->m_value->m_open = false;
        // Cleared because the IsOpen calls in the loop above already asked the pattern.
        plain->m_pattern->m_isOpenAsked = 0;
        EXPECT_FALSE(plain->m_node->IsOpen());
        EXPECT_EQ(0, plain->m_pattern->m_isOpenAsked);

        struct Visitor : ETNodeVisitor
        {
            void VisitLikePredicate(ETBooleanExpr*) override { ++m_seen; }
            int m_seen = 0;
        } visitor;
        plain->m_node->AcceptVisitor(&visitor);
        EXPECT_EQ(1, visitor.m_seen);

        Support::AutoPtr<Support::SqlTypeMetadata> type = Type(SQL_VARCHAR);
        // The constructor refuses a missing pattern. A missing escape is allowed, as the plain
        // predicate above shows.
        EXPECT_THROW(ETLikePredicate(type.Get(), m_collation, false, ScriptedValue::Make("a"), Support::SharedPtr<ETValueExpr>(),
                                     Support::SharedPtr<ETValueExpr>()),
                     QRInvalidArgumentException);
    }

    TEST_F(ETLikePredicateTest, TheAlgebraicNodeGivesTypeCollationAndDependencies)
    {
        QuarnAETreeTest::FakeContext context;
        const Support::SharedPtr<AEValueExpr> aeValue = QuarnAETreeTest::Typed(SQL_WVARCHAR, nullptr, 10);
        const Support::SharedPtr<AEValueExpr> aePattern = QuarnAETreeTest::Typed(SQL_WVARCHAR, nullptr, 10);
        const Support::SharedPtr<AEValueExpr> aeEscape = QuarnAETreeTest::Typed(SQL_WVARCHAR, nullptr, 1);
        AELikePredicate aeLike(&context, aeValue, aePattern, aeEscape);

        std::vector<std::pair<ETCacheInvalidationListener*, AEValueExpr*>> registered;
        // Records the requests instead of registering anything, so the test can check which
        // listener is paired with which expression, and in what order.
        ETDependencyRegistrar registrar = [&](ETCacheInvalidationListener* in_listener, AEValueExpr* in_expression) {
            registered.emplace_back(in_listener, in_expression);
        };
        ETLikePredicate like(&aeLike, false, ScriptedValue::Make(Wide("a%b")), ScriptedValue::Make(Wide("a!%_")),
                             ScriptedValue::Make(Wide("!")), registrar);
        // The registrar is called during construction. The pattern and the escape share one
        // listener because both go into the matcher, so a change in either must lead to a rebuild.
        ASSERT_EQ(3u, registered.size());
        EXPECT_EQ(&like.GetMatchValueListener(), registered[0].first);
        EXPECT_EQ(aeValue.Get(), registered[0].second);
        EXPECT_EQ(&like.GetPatternListener(), registered[1].first);
        EXPECT_EQ(aePattern.Get(), registered[1].second);
        EXPECT_EQ(&like.GetPatternListener(), registered[2].first);
        EXPECT_EQ(aeEscape.Get(), registered[2].second);

        // The match runs in the algebraic node's wide type.
        like.Open();
        // "a!%_" reads as a, a literal percent sign, then any one character, which "a%b" fits.
        EXPECT_EQ(ET_TRUE, like.Evaluate());

        AELikePredicate withoutEscape(&context, aeValue, aePattern, Support::SharedPtr<AEValueExpr>());
        // The vector still holds the three entries of the first node; without clearing it the
        // count below would be five.
        registered.clear();
        ETLikePredicate plain(&withoutEscape, false, ScriptedValue::Make(Wide("a")), ScriptedValue::Make(Wide("a")),
                              Support::SharedPtr<ETValueExpr>(), registrar);
        EXPECT_EQ(2u, registered.size());
    }
}
}
