// IN over rows that come from a relation cache: the node answers from a
// sorted copy of the rows, and every answer must be the one the pass over the
// rows gives (NULLs on either side, an empty subquery, the REAL and DOUBLE
// tolerance, trailing blanks and the empty-as-null mode of character data).
// The copy is made at the second evaluation over a filling of the cache,
// follows a refilled cache, and a refused budget falls back to the pass.
#include "ETPredicateTestSupport.h"

#include <cmath>
#include <limits>
#include <random>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "DSI/MemoryManager/MemoryManager.h"
#include "SQLEngine/Core/DSIExtCustomFunctorFactory.h"
#include "SQLEngine/ETree/Boolean/ETComparisonFactory.h"
#include "SQLEngine/ETree/Boolean/ETInPredicate.h"
#include "SQLEngine/ETree/Relational/ETSubQuery.h"
#include "SQLEngine/ETree/Relational/ETRelationalCache.h"
#include "MemManager/MemoryContextTestSupport.h"

namespace QuarnETreeTest
{
namespace
{
    Support::AutoPtr<DSI::DSIResultSetColumns> OneColumnOf(const Support::SqlTypeMetadata* in_type)
    {
        Support::AutoPtr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns(true));
        columns->AddColumn(Support::AutoPtr<DSI::DSIColumn>(
            new DSI::DSIColumn(Support::AutoPtr<Support::SqlTypeMetadata>(in_type->Clone()),
                               Support::AutoPtr<DSI::DSIColumnMetadata>(new DSI::DSIColumnMetadata()))));
        return columns;
    }

    struct Case
    {
        const char* m_name;
        quarn_int16 m_type;
        bool m_emptyIsNull;
        std::vector<Bytes> m_rows;
        std::vector<Bytes> m_probes;
    };

    class ETInLookupTest : public PredicateTest
    {
    protected:
        /// Two nodes over the same rows: one reads them row by row, the
        /// other through a cache it answers from by lookup.
        struct Pair
        {
            Support::AutoPtr<ETBooleanExpr> m_pass;
            Support::AutoPtr<ETBooleanExpr> m_lookup;
            ScriptedValue* m_passLeft = nullptr;
            ScriptedValue* m_lookupLeft = nullptr;
            ScriptedRows* m_cachedRows = nullptr;
            ETRelationalCache* m_cache = nullptr;

            ETInSQPredicate* Lookup() const { return static_cast<ETInSQPredicate*>(m_lookup.Get()); }
        };

        Pair MakePair(quarn_int16 in_type, const std::vector<Bytes>& in_rows, bool in_emptyIsNull,
                      DSI::MemoryManager* in_manager = nullptr)
        {
            Pair pair;
            Support::AutoPtr<Support::SqlTypeMetadata> type = Type(in_type);
            pair.m_pass = ETComparisonFactory::MakeNewInPredicate(type.Get(), &m_collationMetadata,
                                                                  ScriptedValue::Make(NUL, &pair.m_passLeft),
                                                                  ScriptedRows::Make(in_rows), &m_factory, in_emptyIsNull);
            pair.m_cache = new ETRelationalCache(ScriptedRows::Make(in_rows, &pair.m_cachedRows), OneColumnOf(type.Get()),
                                                 nullptr, false, in_manager);
            pair.m_lookup = ETComparisonFactory::MakeNewInPredicate(
                type.Get(), &m_collationMetadata, ScriptedValue::Make(NUL, &pair.m_lookupLeft),
                Support::AutoPtr<ETRelationalExpr>(pair.m_cache), &m_factory, in_emptyIsNull);
            pair.Lookup()->SetLookupSource(pair.m_cache);
            pair.m_pass->Open();
            pair.m_lookup->Open();
            return pair;
        }

        /// Every probe gives the pass's answer; returns how many were TRUE.
        int ExpectSameAnswers(Pair& io_pair, const std::vector<Bytes>& in_probes, const char* in_name)
        {
            int matches = 0;
            for (std::size_t i = 0; i < in_probes.size(); ++i)
            {
                io_pair.m_passLeft->m_value = in_probes[i];
                io_pair.m_lookupLeft->m_value = in_probes[i];
                const ETBoolean expected = io_pair.m_pass->Evaluate();
                EXPECT_EQ(expected, io_pair.m_lookup->Evaluate()) << in_name << ", probe " << i;
                matches += (ET_TRUE == expected) ? 1 : 0;
            }
            return matches;
        }

        DSIExtCustomFunctorFactory m_factory;
    };

    TEST_F(ETInLookupTest, AnswersAsThePassDoes)
    {
        const double eps = std::numeric_limits<double>::epsilon();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        const float epsf = std::numeric_limits<float>::epsilon();
        const std::vector<Case> cases = {
            {"int, NULL rows", SQL_INTEGER, false, {Int(3), NUL, Int(-7)}, {Int(3), Int(-7), Int(4), NUL}},
            {"int, no NULL", SQL_INTEGER, false, {Int(3), Int(3), Int(-7)}, {Int(3), Int(0), NUL}},
            {"int, empty", SQL_INTEGER, false, {}, {Int(1), NUL}},
            {"int, only NULL", SQL_INTEGER, false, {NUL, NUL}, {Int(1), NUL}},
            {"bigint",
             SQL_BIGINT,
             false,
             {ValueBytes<quarn_int64>(std::numeric_limits<quarn_int64>::min()), ValueBytes<quarn_int64>(1)},
             {ValueBytes<quarn_int64>(std::numeric_limits<quarn_int64>::min()), ValueBytes<quarn_int64>(2)}},
            {"double, near values",
             SQL_DOUBLE,
             false,
             {ValueBytes(1.0), ValueBytes(-0.0), ValueBytes(1e300), ValueBytes(-2.5), ValueBytes(4.9e-324)},
             {ValueBytes(1.0 + eps), ValueBytes(1.0 - eps), ValueBytes(1.0 + 4 * eps), ValueBytes(0.0),
              ValueBytes(1e300 * (1 + eps)), ValueBytes(-2.5 * (1 - eps)), ValueBytes(2.5), ValueBytes(9.9e-324),
              ValueBytes(1.001), NUL}},
            {"double NaN and infinity",
             SQL_DOUBLE,
             false,
             {ValueBytes(nan), ValueBytes(inf), ValueBytes(std::numeric_limits<double>::max()), NUL},
             {ValueBytes(nan), ValueBytes(-nan), ValueBytes(inf), ValueBytes(-inf),
              ValueBytes(std::numeric_limits<double>::max()), ValueBytes(0.0)}},
            {"real, near values",
             SQL_REAL,
             false,
             {ValueBytes(1.0f), ValueBytes(3.0f)},
             {ValueBytes(1.0f + epsf), ValueBytes(3.0f * (1 + 4 * epsf)), ValueBytes(2.0f)}},
            {"varchar trailing blanks and case",
             SQL_VARCHAR,
             false,
             {Bytes("ab  "), Bytes("x"), Bytes(""), NUL, Bytes("AB")},
             {Bytes("ab"), Bytes("ab "), Bytes(" ab"), Bytes("Ab"), Bytes(""), Bytes("   "), Bytes("y"), NUL}},
            {"varchar beyond ASCII",
             SQL_VARCHAR,
             false,
             {Bytes("caf\xc3\xa9"), Bytes("\xe6\x97\xa5\xe6\x9c\xac"), Bytes("\xf0\x9f\x98\x80 ")},
             {Bytes("caf\xc3\xa9 "), Bytes("cafe"), Bytes("\xe6\x97\xa5"), Bytes("\xf0\x9f\x98\x80"), Bytes("CAF\xc3\x89")}},
            {"wvarchar", SQL_WVARCHAR, false, {Bytes(Wide("ab\t")), Bytes(Wide("b"))}, {Bytes(Wide("ab")), Bytes(Wide("a"))}},
            {"varchar without NULL rows", SQL_VARCHAR, false, {Bytes("a"), Bytes("b")}, {Bytes("c"), NUL, Bytes("b")}},
            {"empty-as-null, empty row", SQL_VARCHAR, true, {Bytes(""), Bytes("a")}, {NUL, Bytes(""), Bytes("a"), Bytes("b")}},
            {"empty-as-null, NULL row", SQL_VARCHAR, true, {NUL}, {NUL, Bytes(""), Bytes("a")}},
            {"empty-as-null, NULL after a value", SQL_VARCHAR, true, {Bytes("abc"), NUL}, {NUL, Bytes("abc"), Bytes("x")}},
            {"empty-as-null, no rows", SQL_VARCHAR, true, {}, {NUL, Bytes("")}},
        };
        for (const Case& c : cases)
        {
            Pair pair = MakePair(c.m_type, c.m_rows, c.m_emptyIsNull);
            ExpectSameAnswers(pair, c.m_probes, c.m_name);
            EXPECT_TRUE(pair.Lookup()->IsLookupInUse()) << c.m_name;
            // The cache read its rows once, for every probe together.
            EXPECT_EQ(static_cast<int>(c.m_rows.size()), pair.m_cachedRows->m_retrieves) << c.m_name;
        }
    }

    TEST_F(ETInLookupTest, ManyRowsGiveThePassAnswers)
    {
        // Random values with duplicates, NULLs and doubles one step apart: the
        // copy is sorted and searched, the pass reads every row.
        std::mt19937 random(7);
        std::vector<Bytes> ints, doubles, texts;
        for (int i = 0; i < 3000; ++i)
        {
            const int value = static_cast<int>(random() % 4000) - 2000;
            ints.push_back((0 == i % 97) ? NUL : Int(value));
            doubles.push_back(ValueBytes(value * 0.1));
            texts.push_back(Bytes(std::to_string(value) + std::string(i % 3, ' ')));
        }
        std::vector<Bytes> intProbes, doubleProbes, textProbes;
        for (int value = -2100; value < 2100; value += 7)
        {
            intProbes.push_back(Int(value));
            doubleProbes.push_back(ValueBytes(value * 0.1));
            doubleProbes.push_back(ValueBytes(std::nextafter(value * 0.1, 1e9)));
            textProbes.push_back(Bytes(std::to_string(value)));
        }
        Pair intPair = MakePair(SQL_INTEGER, ints, false);
        EXPECT_LT(0, ExpectSameAnswers(intPair, intProbes, "int"));
        Pair doublePair = MakePair(SQL_DOUBLE, doubles, false);
        EXPECT_LT(0, ExpectSameAnswers(doublePair, doubleProbes, "double"));
        Pair textPair = MakePair(SQL_VARCHAR, texts, false);
        EXPECT_LT(0, ExpectSameAnswers(textPair, textProbes, "text"));
        EXPECT_TRUE(textPair.Lookup()->IsLookupInUse());
    }

    TEST_F(ETInLookupTest, ARefilledCacheIsReadAgain)
    {
        // The statement runs again over other rows: the copy of the first
        // run must not answer for the second.
        Pair pair = MakePair(SQL_INTEGER, {Int(1), Int(2)}, false);
        pair.m_lookupLeft->m_value = Int(1);
        EXPECT_EQ(ET_TRUE, pair.m_lookup->Evaluate());
        // The first evaluation over a filling takes the pass, the second the copy.
        EXPECT_FALSE(pair.Lookup()->IsLookupInUse());
        pair.m_lookup->Reset();
        EXPECT_EQ(ET_TRUE, pair.m_lookup->Evaluate());
        EXPECT_TRUE(pair.Lookup()->IsLookupInUse());
        pair.m_lookup->Close();
        pair.m_cachedRows->m_rows = {Int(2), NUL};
        pair.m_lookup->Open();
        EXPECT_EQ(ET_UNKNOWN, pair.m_lookup->Evaluate());
        pair.m_lookupLeft->m_value = Int(2);
        EXPECT_EQ(ET_TRUE, pair.m_lookup->Evaluate());
        EXPECT_TRUE(pair.Lookup()->IsLookupInUse());
    }

    TEST_F(ETInLookupTest, ARefusedBudgetKeepsThePass)
    {
        // The budget holds the cache's blocks but not a copy of its values:
        // the node reads the rows for every evaluation, with the same answers.
        std::vector<Bytes> rows;
        for (int i = 0; i < 20000; ++i)
        {
            rows.push_back(Int(i));
        }
        DSI::MemoryManager manager(QuarnMemoryTest::BudgetOf(96 * 1024));
        {
            Pair pair = MakePair(SQL_INTEGER, rows, false, &manager);
            EXPECT_EQ(2, ExpectSameAnswers(pair, {Int(19999), Int(-1), Int(0)}, "refused"));
            EXPECT_FALSE(pair.Lookup()->IsLookupInUse());
            pair.m_lookup->Close();
        }
        DSI::MemoryManager roomy(QuarnMemoryTest::BudgetOf(64 * 1024 * 1024));
        {
            Pair pair = MakePair(SQL_INTEGER, rows, false, &roomy);
            EXPECT_EQ(2, ExpectSameAnswers(pair, {Int(19999), Int(-1), Int(0)}, "granted"));
            EXPECT_TRUE(pair.Lookup()->IsLookupInUse());
            const quarn_uint64 held = roomy.GetAllocatedMemorySize();
            pair.m_lookup->Close();
            // Closing gives the copy's bytes back (the cache's go with it).
            EXPECT_LT(roomy.GetAllocatedMemorySize(), held);
        }
    }
}
}
