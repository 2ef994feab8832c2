// The clean-up of text sent to Cassandra as CQL, and the query/non-query
// classification of that text.
#include "DataEngine/CQLQueryExecutor.h"
#include "DataEngine/CQLTextCleanup.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace
{
    using Quarn::ZizedovirIROZ::CQLQueryExecutor;

    // A text and the expected answer. Where the table of a counter update is asked for, m_out
    // holds its name, and an empty m_out means that the text is not such an update.
    struct CleanupCase
    {
        std::string m_in;
        std::string m_out;
    };

    // The function under test edits its argument in place. Taking the text by value leaves the
    // case's own m_in intact for the failure message.
    std::string Stripped(std::string in_text)
    {
        Quarn::ZizedovirIROZ::StripStatementTerminators(in_text);
        return in_text;
    }

    // Works on a copy for the same reason as Stripped.
    std::string WithoutCatalog(std::string in_text)
    {
        Quarn::ZizedovirIROZ::RemoveCatalogQualifiers(in_text);
        return in_text;
    }
}

TEST(CQLTextCleanupTest, TrailingTerminatorsGoAndInnerOnesStay)
{
    // Semicolons and white space are trimmed from the end in any mixture, so ";; " leaves nothing
    // and the blank before a final semicolon goes as well. A semicolon followed by other text
    // stays, as the one inside the batch does, because it separates statements there.
    const CleanupCase cases[] = {
        {"SELECT * FROM ks.t ;\n\t", "SELECT * FROM ks.t"},
        {";; ", ""},
        {"", ""},
        {"SELECT ';' FROM ks.t;\r\f\v", "SELECT ';' FROM ks.t"},
        {"BEGIN BATCH INSERT INTO ks.t (k) VALUES (1); APPLY BATCH;", "BEGIN BATCH INSERT INTO ks.t (k) VALUES (1); APPLY BATCH"},
    };
    for (const CleanupCase& c : cases)
    {
        EXPECT_EQ(c.m_out, Stripped(c.m_in)) << c.m_in;
    }
}

// The return value tells whether TRUNCATE TABLE was found, but the text may change either way:
// leading white space is dropped even when the answer is false, as in "  TRUNCATE ks.t".
TEST(CQLTextCleanupTest, TruncateTableBecomesTruncate)
{
    struct TruncateCase
    {
        std::string m_in;
        bool m_accepted;
        std::string m_out;
    };
    // The two words are replaced by "TRUNCATE " and the blank that followed TABLE stays, hence the
    // two spaces before ks.t. With nothing after TABLE one space is left.
    const TruncateCase cases[] = {
        {"TRUNCATE TABLE ks.t", true, "TRUNCATE  ks.t"},
        {"  truncate table ks.t", true, "TRUNCATE  ks.t"},
        {"\tTRUNCATE TABLE", true, "TRUNCATE "},
        {"  TRUNCATE ks.t", false, "TRUNCATE ks.t"},
        {" SELECT * FROM ks.t", false, "SELECT * FROM ks.t"},
        {"", false, ""},
    };
    for (const TruncateCase& c : cases)
    {
        // Rewritten in place, so the call has to come before the comparison of the text.
        std::string text = c.m_in;
        EXPECT_EQ(c.m_accepted, Quarn::ZizedovirIROZ::RewriteTruncateTable(text)) << c.m_in;
        EXPECT_EQ(c.m_out, text) << c.m_in;
    }
}

// Only a qualifier at the start of a dotted name is the driver's catalog; the
// same letters inside names, literals, quoted names and comments are data.
TEST(CQLTextCleanupTest, OnlyALeadingCatalogQualifierOutsideQuotesIsRemoved)
{
    // The qualifier and its dot become one space, which gives "FROM  ks.t" its two blanks. Upper
    // and lower case are alike. A doubled quote does not end a literal, an unclosed one reaches to
    // the end of the text, and a qualifier with nothing after its dot is kept.
    const CleanupCase cases[] = {
        {"SELECT * FROM CASSANDRA.ks.t", "SELECT * FROM  ks.t"},
        {"select * from cassandra.ks.t, Cassandra.ks.u", "select * from  ks.t,  ks.u"},
        {"Cassandra.ks.t", " ks.t"},
        {"SELECT x FROM (Cassandra.ks.t)", "SELECT x FROM ( ks.t)"},
        {"SELECT x FROM ks.mycassandra.t", "SELECT x FROM ks.mycassandra.t"},
        {"SELECT x FROM ks.Cassandra.t", "SELECT x FROM ks.Cassandra.t"},
        {"SELECT x FROM my_cassandra.t", "SELECT x FROM my_cassandra.t"},
        {"INSERT INTO ks.t (k, v) VALUES (1, 'Cassandra.rocks')", "INSERT INTO ks.t (k, v) VALUES (1, 'Cassandra.rocks')"},
        {"INSERT INTO ks.t (k, v) VALUES (1, 'it''s Cassandra.x')", "INSERT INTO ks.t (k, v) VALUES (1, 'it''s Cassandra.x')"},
        {"SELECT \"Cassandra.x\" FROM ks.t", "SELECT \"Cassandra.x\" FROM ks.t"},
        {"SELECT $$ Cassandra.x $$ FROM ks.t", "SELECT $$ Cassandra.x $$ FROM ks.t"},
        {"SELECT x FROM ks.t -- Cassandra.y\n", "SELECT x FROM ks.t -- Cassandra.y\n"},
        {"SELECT x /* Cassandra.y */ FROM Cassandra.ks.t", "SELECT x /* Cassandra.y */ FROM  ks.t"},
        {"SELECT 'open Cassandra.x", "SELECT 'open Cassandra.x"},
        {"SELECT x FROM Cassandra.", "SELECT x FROM Cassandra."},
        {"", ""},
    };
    for (const CleanupCase& c : cases)
    {
        EXPECT_EQ(c.m_out, WithoutCatalog(c.m_in)) << c.m_in;
    }
}

// A question mark counts as a bind marker only outside strings, quoted
// names and comments: CQL of the text '?' or "a?" runs as it is.
TEST(CQLTextCleanupTest, BindMarkersOutsideQuotesAreCounted)
{
    // A line comment ends at the line break, so in "// ?\nWHERE k = ?" the second marker counts
    // and the first does not. After an unclosed quote nothing counts.
    const std::pair<std::string, size_t> cases[] = {
        {"SELECT * FROM ks.t WHERE k = ?", 1},
        {"INSERT INTO ks.t (k, v) VALUES (?, ?) USING TTL ?", 3},
        {"SELECT * FROM ks.t WHERE k IN (?,?)", 2},
        {"INSERT INTO ks.t (k, v) VALUES (1, 'what?')", 0},
        {"INSERT INTO ks.t (k, v) VALUES (1, 'it''s ?')", 0},
        {"SELECT \"odd?\" FROM ks.t", 0},
        {"SELECT $$ ? $$ FROM ks.t", 0},
        {"SELECT x FROM ks.t -- where k = ?\n", 0},
        {"SELECT x FROM ks.t // ?\nWHERE k = ?", 1},
        {"SELECT x /* ? */ FROM ks.t WHERE k = ?", 1},
        {"SELECT 'open ?", 0},
        {"", 0},
    };
    for (const auto& [text, markers] : cases)
    {
        EXPECT_EQ(markers, Quarn::ZizedovirIROZ::CountBindMarkers(text)) << text;
    }
}

// The expected values read inverted, because IsNonQuery answers true for everything that is not a
// SELECT or LIST.
TEST(CQLTextCleanupTest, OnlySelectAndListAreQueries)
{
    // Leading white space and case are ignored, and the word is matched as a prefix: "SELECTED"
    // passes for a query while "SELEC" does not. Empty and blank texts count as non-queries.
    const std::pair<std::string, bool> cases[] = {
        {"SELECT * FROM ks.t", false},
        {"  \t\nselect * from ks.t", false},
        {"LIST ROLES", false},
        {"list users", false},
        {"SELECTED", false},
        {"INSERT INTO ks.t (k) VALUES (1)", true},
        {"UPDATE ks.t SET v = 2 WHERE k = 1", true},
        {"TRUNCATE  ks.t", true},
        {"", true},
        {" \t", true},
        {"SELEC", true},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.second, CQLQueryExecutor::IsNonQuery(c.first)) << c.first;
    }
}

TEST(CQLTextCleanupTest, OnlyCounterUpdatesNameTheirTable)
{
    // An assignment counts when a column is set to itself plus or minus a number or a marker.
    // Unquoted names are compared in lower case and quoted ones exactly, so "n" matches n but "N"
    // does not. The SET part is what matters: a match after WHERE or IF, in a literal or in a
    // comment is ignored. A plain BEGIN BATCH gives no table, though IsSentOnceOnly does look
    // inside one.
    const CleanupCase cases[] = {
        // Counter updates: the table, without its keyspace, as written.
        {"UPDATE ks.c SET n = n + 1 WHERE k = 1", "c"},
        {"  update c set n=n-? where k=?", "c"},
        {"UPDATE c SET N = n + :delta WHERE k = 1", "c"},
        {"UPDATE c SET n = n + -5 WHERE k = 1", "c"},
        {"UPDATE ks.\"Counts\" SET \"Hits\" = \"Hits\" + 1 WHERE k = 1", "\"Counts\""},
        {"UPDATE c SET \"n\" = n + 1 WHERE k = 1", "c"},
        {"UPDATE c USING TTL 100 SET v = 'x', n = n + 1 WHERE k = 1", "c"},
        {"UPDATE c USING TIMESTAMP 5 AND TTL 9 SET m = m - 2 WHERE k = 1", "c"},
        {"-- a note\nUPDATE /* where */ c SET n = n + 1 WHERE k = 1", "c"},
        {"BEGIN COUNTER BATCH UPDATE ks.c SET n = n + 1 WHERE k = 1; APPLY BATCH", "c"},
        {"begin counter batch using timestamp 3 update c2 set n = n + 1 where k = 1 apply batch", "c2"},
        // A marker may be a list's elements as well: that append is no more
        // idempotent than a counter's change.
        {"UPDATE t SET l = l + ? WHERE k = 1", "t"},
        // Anything else, however near.
        {"UPDATE c SET n = 5 WHERE k = 1", ""},
        {"UPDATE c SET l = l + [1] WHERE k = 1", ""},
        {"UPDATE c SET s = s - {'a'} WHERE k = 1", ""},
        {"UPDATE c SET n = m + 1 WHERE k = 1", ""},
        {"UPDATE c SET \"N\" = n + 1 WHERE k = 1", ""},
        {"UPDATE c SET v = 'n = n + 1' WHERE k = 1", ""},
        {"UPDATE c SET v = $$n = n + 1$$ WHERE k = 1", ""},
        {"UPDATE c SET v = 1 /* n = n + 1 */ WHERE k = 1", ""},
        {"UPDATE c SET v = 1 -- n = n + 1\nWHERE k = 1", ""},
        {"UPDATE c SET v = 1 WHERE k = 1 IF n = n + 1", ""},
        {"UPDATE \"SET n = n + 1\" SET v = 1 WHERE k = 1", ""},
        {"SELECT * FROM c WHERE n = n + 1", ""},
        {"INSERT INTO c (k) VALUES ('UPDATE c SET n = n + 1')", ""},
        {"BEGIN BATCH UPDATE c SET n = n + 1 WHERE k = 1 APPLY BATCH", ""},
        {"BEGIN COUNTER BATCH APPLY BATCH", ""},
        {"UPDATE", ""},
        {"UPDATE c SET n = n +", ""},
        {"UPDATE c SET n = n + 'open", ""},
        {"UPDATE ks. SET n = n + 1", ""},
        {"", ""},
    };
    for (const CleanupCase& c : cases)
    {
        // The name comes back as written, quotes included: "Counts" keeps its quotes and capital,
        // while the keyspace before it is dropped.
        EXPECT_EQ(c.m_out, Quarn::ZizedovirIROZ::CounterUpdateTable(c.m_in)) << c.m_in;
    }
}

// Which texts the node's refusal of a remade table may have sent twice:
// every form of a list's addition, in a batch or not, a counter's change,
// a conditional statement; and what a second run leaves as the first did.
TEST(CQLTextCleanupTest, TextsWhoseSecondRunChangesMoreAreSentOnce)
{
    // Adding to a list repeats its elements on a second run, from either side of the plus, whereas
    // sets and maps absorb a repeated element and a removal finds nothing more to remove. A marker
    // may stand for a list, so "l + ?" counts as an addition.
    const struct
    {
        const char* m_text;
        // True when a second run could change more than the first, or when a condition could be
        // answered differently the second time.
        bool m_once;
    } cases[] = {
        {"UPDATE t SET l = l + [1] WHERE k = 1", true},
        {"UPDATE t SET l = [1] + l WHERE k = 1", true},
        {"UPDATE t SET \"L\" = [1, 2] + \"L\", v = 1 WHERE k = 1", true},
        {"UPDATE t SET v = 1, l = l + [1] WHERE k = 1", true},
        {"UPDATE t SET l = l + ? WHERE k = 1", true},
        {"update t set n = n - 1 where k = 1", true},
        {"BEGIN BATCH UPDATE t SET l = l + [1] WHERE k = 1; APPLY BATCH", true},
        {"BEGIN UNLOGGED BATCH INSERT INTO t (k) VALUES (2); UPDATE t SET l = [3] + l WHERE k = 1 APPLY BATCH", true},
        {"BEGIN BATCH USING TIMESTAMP 5 UPDATE t SET n = n + 1 WHERE k = 1 APPLY BATCH", true},
        {"BEGIN COUNTER BATCH UPDATE c SET n = n + 1 WHERE k = 1 APPLY BATCH", true},
        {"INSERT INTO t (k, v) VALUES (1, 2) IF NOT EXISTS", true},
        {"UPDATE t SET v = 2 WHERE k = 1 IF v = 1", true},
        {"DELETE FROM t WHERE k = 1 IF EXISTS", true},
        {"BEGIN BATCH UPDATE t SET v = 2 WHERE k = 1 IF EXISTS APPLY BATCH", true},
        // Sent again: a second run leaves what the first did.
        {"UPDATE t SET v = 5 WHERE k = 1", false},
        {"UPDATE t SET s = s + {1} WHERE k = 1", false},
        {"UPDATE t SET m = m + {'a': 1} WHERE k = 1", false},
        {"UPDATE t SET l = l - [1], s = s - {2} WHERE k = 1", false},
        {"UPDATE t SET l[0] = 5 WHERE k = 1", false},
        {"UPDATE t SET l = [1] WHERE k = 1", false},
        {"UPDATE t SET v = m + 1 WHERE k = 1", false},
        {"INSERT INTO t (k, l) VALUES (1, [1]) USING TTL 5", false},
        {"BEGIN BATCH UPDATE t SET v = 1 WHERE k = 1; DELETE FROM t WHERE k = 2 APPLY BATCH", false},
        {"SELECT * FROM t WHERE k = 1", false},
        {"UPDATE t SET v = 'l = l + [1] IF' WHERE k = 1", false},
        {"UPDATE t SET v = 1 /* IF l = l + [1] */ WHERE k = 1", false},
        {"UPDATE \"if\" SET v = 1 WHERE k = 1", false},
        {"UPDATE t SET l = l +", false},
        {"", false},
    };
    // An IF inside a literal, a comment or a quoted table name is not a condition, and an addition
    // cut off after its plus sign is not taken for one.
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.m_once, Quarn::ZizedovirIROZ::IsSentOnceOnly(c.m_text)) << c.m_text;
    }
}

// The texts that ended the process or took minutes (the answer came from a
// regular expression with a back-reference): each is one pass now, whatever
// its length, and nothing recurses over it.
TEST(CQLTextCleanupTest, LongTextsAreScannedWithoutRecursion)
{
    // Long enough that a scan using stack for each character, or going back over the text, would
    // show as a crash or a very slow test.
    const std::string filler(400000, 'x');
    // Each row stretches a different part: a literal, a column name that must be compared with
    // itself, open brackets, empty assignments, blanks and doubled quotes. In the last row the
    // 200000 inner quotes form 100000 pairs, so the literal closes only at the final quote.
    const CleanupCase cases[] = {
        {"UPDATE t SET t = '" + filler + "' WHERE k = 1 AND AND", ""},
        {"UPDATE t USING TTL 100 SET t = '" + filler + "' WHERE k = 'notanint'", ""},
        {"UPDATE t SET " + filler + " = " + filler + " + 1 WHERE k = 1", "t"},
        {"UPDATE t SET a = a + 1 " + std::string(200000, '(') + " WHERE k = 1", "t"},
        {"UPDATE t SET v = 1, " + std::string(100000, ',') + " n = n + 1", "t"},
        {"BEGIN COUNTER BATCH " + std::string(200000, ' ') + " UPDATE t SET n = n + 1", "t"},
        {"UPDATE t SET v = '" + std::string(200000, '\'') + "'", ""},
    };
    for (const CleanupCase& c : cases)
    {
        // Just the first 40 characters are printed, as a failure would otherwise fill the log with
        // hundreds of thousands.
        EXPECT_EQ(c.m_out, Quarn::ZizedovirIROZ::CounterUpdateTable(c.m_in)) << c.m_in.substr(0, 40);
    }
}
