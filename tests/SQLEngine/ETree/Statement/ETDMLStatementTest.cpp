// The eight DML statement nodes over a recording table: what they are, the
// calls every kind makes coalesced and not with one and three parameter sets,
// the modified rows they hand back, a failed set, and the end of an
// execution that a destroyed node still owes.
#include "ETDmlTestSupport.h"
#include "../ETreeTestSupport.h"

#include "SQLEngine/ETree/Statement/ETInsert.h"
#include "SQLEngine/ETree/Statement/ETInsertDefaults.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/Statement/ETSearchedDelete.h"
#include "SQLEngine/ETree/Statement/ETSearchedUpdate.h"

namespace QuarnDmlTest
{
namespace
{
    using Texts = std::vector<std::string>;

    /// Records the Visit operation each node reached.
    class DmlVisitor : public ETNodeVisitor
    {
    public:
// The stringized name is the part after Visit, so VisitInsert stores "Insert". The naming test
// compares that text with its case table and, with "ET" in front, with the node's log string.
#define QUARN_TEST_RECORD_VISIT(Name) \
    void Visit##Name(ETStatement*) override { m_visited = #Name; }
        QUARN_TEST_RECORD_VISIT(Insert)
        QUARN_TEST_RECORD_VISIT(InsertModifiedRows)
        QUARN_TEST_RECORD_VISIT(InsertDefaults)
        QUARN_TEST_RECORD_VISIT(InsertDefaultsModifiedRows)
        QUARN_TEST_RECORD_VISIT(SearchedDelete)
        QUARN_TEST_RECORD_VISIT(SearchedDeleteModifiedRows)
        QUARN_TEST_RECORD_VISIT(SearchedUpdate)
        QUARN_TEST_RECORD_VISIT(SearchedUpdateModifiedRows)
#undef QUARN_TEST_RECORD_VISIT
        std::string m_visited;
    };

    /// Keeps the errors posted to it: their message keys.
    class KeyListener : public Support::IWarningListener
    {
    public:
        // Puts the severity before the key, giving texts such as "error RecordedFailure", so one
        // comparison checks both.
        void Post(const Support::PostedDiagnostic& in_diagnostic) override
        {
            m_errors.push_back((in_diagnostic.m_isError ? "error " : "warning ") +
                               in_diagnostic.m_messageKey.GetAsAnsiString(Support::ENC_UTF8));
        }
        Texts m_errors;
    };

    // The order is the tests' own and differs from the number a Start entry logs: UPDATE is 3 here
    // but 1 in the log. ExpectedLog translates; the failure labels print the values from here.
    enum class Kind
    {
        INSERT,
        INSERT_DEFAULTS,
        DELETE,
        UPDATE,
        UPSERT
    };

    class ETDMLStatementTest : public DmlFixture
    {
    protected:
        void SetUp() override
        {
            // The base set-up comes first because m_executor, used on the next line, belongs to
            // the base fixture. With the listener set, diagnostics posted through the executor's
            // context end up in m_keys.
            DmlFixture::SetUp();
            m_executor->SetWarningListener(&m_keys);
        }

        /// R (X INTEGER, Y VARCHAR) with rows 1 and 2; defaults NULL.
        RecordingTable* TwoRows()
        {
            // As text these rows are "1|a" and "2|b". Conditions of the form X > 1 thus match
            // exactly one row, and X > 5 matches none.
            return Target({{u"X", SQL_INTEGER}, {u"Y", SQL_VARCHAR}},
                          {{quarn_int64(1), std::string("a")}, {quarn_int64(2), std::string("b")}});
        }

        /// A node of the kind over a new target: a row-count node unless
        /// in_modifiedRows, which returns column 0 of the changed rows.
        /// INSERT adds the row (1, Gina); DELETE takes the rows above 1;
        /// UPDATE sets Y of the rows above 1; UPSERT sets Y where X > 5, so
        /// it appends in every set.
        AutoPtr<ETStatement> Node(Kind in_kind, bool in_modifiedRows, bool in_coalesce)
        {
            // Each call sets up a fresh target before the table node is made from it. The tests
            // rely on this when they compare the whole of m_table->m_log, from its first Open, for
            // one node.
            TwoRows();
            AEValueList* columns = in_modifiedRows ? ModifiedRowsColumns({0}) : nullptr;
            AutoPtr<ETTable> table = TableNode();
            switch (in_kind)
            {
                case Kind::INSERT:
                {
                    // The source yields one row and reports that count. The count reaches the
                    // target as the estimate in Start: 1 for a single set, 3 for a coalesced batch
                    // of three sets.
                    AutoPtr<ETRelationalExpr> source = Source(u"SELECT A, B FROM T WHERE A = 1");
                    static_cast<QuerySource*>(source.Get())->ReportCount(true, 1);
                    if (in_modifiedRows)
                    {
                        // The value list stays empty because the inserted row comes from the
                        // source relation. The same holds for the row-count node below.
                        return AutoPtr<ETStatement>(new ETInsertModifiedRows(
                            m_executor.Get(), std::move(table), TableColumns(), AutoPtr<ETValueList>(),
                            std::move(source), Memory(), &m_canceled, columns, in_coalesce));
                    }
                    return AutoPtr<ETStatement>(new ETInsert(m_executor.Get(), std::move(table), TableColumns(),
                                                             AutoPtr<ETValueList>(), std::move(source), Memory(),
                                                             &m_canceled));
                }
                // Needs neither a source nor a condition, so the table is the node's one child.
                case Kind::INSERT_DEFAULTS:
                    if (in_modifiedRows)
                    {
                        return AutoPtr<ETStatement>(
                            new ETInsertDefaultsModifiedRows(m_executor.Get(), std::move(table), columns, in_coalesce));
                    }
                    return AutoPtr<ETStatement>(new ETInsertDefaults(m_executor.Get(), std::move(table)));
                case Kind::DELETE:
                    if (in_modifiedRows)
                    {
                        return AutoPtr<ETStatement>(new ETSearchedDeleteModifiedRows(
                            m_executor.Get(), std::move(table), Above(0, 1), Memory(), &m_canceled, columns,
                            in_coalesce));
                    }
                    return AutoPtr<ETStatement>(
                        new ETSearchedDelete(m_executor.Get(), std::move(table), Above(0, 1), Memory(), &m_canceled));
                case Kind::UPDATE:
                case Kind::UPSERT:
                {
                    // Both kinds use the same node classes and differ in this flag and in the
                    // condition's bound.
                    const bool isUpsert = (Kind::UPSERT == in_kind);
                    // X > 1 finds row 2. X > 5 finds nothing, and the row an upsert then appends
                    // has the default NULL in X, which does not satisfy the condition either, so
                    // the next set appends again.
                    AutoPtr<ETBooleanExpr> condition = Above(0, isUpsert ? 5 : 1);
                    if (in_modifiedRows)
                    {
                        return AutoPtr<ETStatement>(new ETSearchedUpdateModifiedRows(
                            m_executor.Get(), std::move(table), TableColumns(), Clauses({SetBytes(1, "u")}),
                            std::move(condition), Memory(), &m_canceled, columns, in_coalesce, isUpsert));
                    }
                    return AutoPtr<ETStatement>(new ETSearchedUpdate(m_executor.Get(), std::move(table), TableColumns(),
                                                                     Clauses({SetBytes(1, "u")}), std::move(condition),
                                                                     Memory(), &m_canceled, isUpsert));
                }
            }
            // Each enumerator returns inside the switch; an empty pointer is left for a value
            // outside the enumeration.
            return AutoPtr<ETStatement>();
        }

        KeyListener m_keys;
    };

    TEST_F(ETDMLStatementTest, EachNodeNamesItselfVisitsItsOwnOperationAndBelongsToOneFamily)
    {
        struct Case
        {
            Kind m_kind;
            bool m_modifiedRows;
            ETNodeType m_type;
            const char* m_name;
            quarn_size_t m_children;
        };
        // The child counts follow from the parts: the table alone for defaults, table and source
        // or condition for INSERT and DELETE, and the set clauses as a third for UPDATE. UPSERT
        // has no row because it builds the same node types as UPDATE.
        const Case cases[] = {
            {Kind::INSERT, false, ET_NT_INSERT, "Insert", 2},
            {Kind::INSERT, true, ET_NT_INSERT_MODIFIED_ROWS, "InsertModifiedRows", 2},
            {Kind::INSERT_DEFAULTS, false, ET_NT_INSERT_DEFAULTS, "InsertDefaults", 1},
            {Kind::INSERT_DEFAULTS, true, ET_NT_INSERT_DEFAULTS_MODIFIED_ROWS, "InsertDefaultsModifiedRows", 1},
            {Kind::DELETE, false, ET_NT_SEARCHED_DELETE, "SearchedDelete", 2},
            {Kind::DELETE, true, ET_NT_SEARCHED_DELETE_MODIFIED_ROWS, "SearchedDeleteModifiedRows", 2},
            {Kind::UPDATE, false, ET_NT_SEARCHED_UPDATE, "SearchedUpdate", 3},
            {Kind::UPDATE, true, ET_NT_SEARCHED_UPDATE_MODIFIED_ROWS, "SearchedUpdateModifiedRows", 3},
        };
        for (const Case& c : cases)
        {
            // The coalesce argument matters to the modified-rows nodes alone; Node ignores it for
            // the others.
            AutoPtr<ETStatement> node = Node(c.m_kind, c.m_modifiedRows, true);
            EXPECT_EQ(c.m_type, node->GetNodeType());
            EXPECT_EQ("ET" + std::string(c.m_name), node->GetLogString().GetAsAnsiString(Support::ENC_UTF8));
            DmlVisitor visitor;
            node->AcceptVisitor(&visitor);
            EXPECT_EQ(c.m_name, visitor.m_visited);
            EXPECT_FALSE(node->IsRelationalExpr());
            EXPECT_FALSE(node->IsValueExpr());
            EXPECT_EQ(c.m_children, node->GetChildCount()) << c.m_name;
            EXPECT_EQ(m_targetNode, node->GetChild(0));
            // The index equal to the child count is the first one out of range, so this checks the
            // boundary itself: 2 for an INSERT, 3 for an UPDATE.
            EXPECT_EQ("InvalidArgument", ErrorOf([&] { node->GetChild(c.m_children); }).m_key);
            if (c.m_modifiedRows)
            {
                // The accessor of the node's own family returns the node itself, and the accessor
                // of the other family refuses, naming the operation that was called. The else
                // branch checks the reverse.
                EXPECT_EQ(node.Get(), node->GetAsModifiedRowsStatement());
                EXPECT_EQ("GetAsRowCountStatement",
                          QuarnETreeTest::RefusedOperation([&] { node->GetAsRowCountStatement(); }));
            }
            else
            {
                EXPECT_EQ(node.Get(), node->GetAsRowCountStatement());
                EXPECT_EQ("GetAsModifiedRowsStatement",
                          QuarnETreeTest::RefusedOperation([&] { node->GetAsModifiedRowsStatement(); }));
            }
            EXPECT_EQ("GetAsQuery", QuarnETreeTest::RefusedOperation([&] { node->GetAsQuery(); }));
            EXPECT_EQ("GetAsProcedureCall", QuarnETreeTest::RefusedOperation([&] { node->GetAsProcedureCall(); }));
        }
    }

    /// What one set of a kind logs on the target of Node (set counts from 0).
    Texts SetBody(Kind in_kind, quarn_uint32 in_set)
    {
        // The body leaves out Start, Reset and Finish, which depend on coalescing and are added by
        // ExpectedLog.
        switch (in_kind)
        {
            case Kind::INSERT:
                // The last number of a Write matches the length of the value in bytes: 4 for the
                // INTEGER and 4 for "Gina". The "u" written by UPDATE and UPSERT gives 1.
                return {"Append", "Write(0,@0,4)", "Write(1,@0,4)", "FinishRow"};
            case Kind::INSERT_DEFAULTS:
                return {"Append", "Write(0,default)", "Write(1,default)", "FinishRow"};
            case Kind::DELETE:
                // The first set removes the one row above 1, so later sets find nothing and log no
                // entry of their own.
                return (0 == in_set) ? Texts{"Delete"} : Texts{};
            case Kind::UPDATE:
                // The update changes Y and leaves X at 2, so the same row matches again and each
                // set logs the same three calls.
                return {"StartRow", "Write(1,@0,1)", "FinishRow"};
            case Kind::UPSERT:
                // The assigned column 1 is written first and the remaining column 0 is filled with
                // its default afterwards, so the column order is the reverse of an INSERT's.
                return {"Append", "Write(1,@0,1)", "Write(0,default)", "FinishRow"};
        }
        return {};
    }

    /// The rows a set of a kind changes (set counts from 0).
    quarn_uint64 SetCount(Kind in_kind, quarn_uint32 in_set) { return ((Kind::DELETE == in_kind) && (0 != in_set)) ? 0 : 1; }

    /// The whole log of an execution of n sets.
    Texts ExpectedLog(Kind in_kind, quarn_uint32 in_sets, bool in_coalesce, const std::string& in_columns)
    {
        // Inserts do not search the target. They therefore log no Reset, and their Start carries
        // an estimate that depends on the number of sets.
        const bool isInsert = (Kind::INSERT == in_kind) || (Kind::INSERT_DEFAULTS == in_kind);
        // The number Start logs for the operation: 0 for both inserts, 1 for UPDATE, 2 for DELETE
        // and 3 for UPSERT.
        const int kind = (Kind::INSERT == in_kind || Kind::INSERT_DEFAULTS == in_kind) ? 0
                         : (Kind::DELETE == in_kind)                                   ? 2
                         : (Kind::UPDATE == in_kind)                                   ? 1
                                                                                       : 3;
        // An INSERT of three coalesced sets without returned columns gives "Start(0,3,[])". An
        // UPDATE returning column 0 gives "Start(1,4294967295,[0])" whatever the number of sets.
        const auto start = [&](quarn_uint32 in_estimated) {
            return "Start(" + std::to_string(kind) + "," +
                   (isInsert ? std::to_string(in_estimated) : std::string("4294967295")) + ",[" + in_columns + "])";
        };
        Texts log{"Open"};
        // A coalesced execution has one batch around all its sets, so Start comes before the first
        // Reset. Otherwise each set has a batch of its own, and its Reset comes before its Start.
        if (in_coalesce)
        {
            log.push_back(start(in_sets));
        }
        for (quarn_uint32 set = 0; set < in_sets; ++set)
        {
            if (!isInsert)
            {
                log.push_back("Reset");
            }
            if (!in_coalesce)
            {
                log.push_back(start(1));
            }
            for (const std::string& entry : SetBody(in_kind, set))
            {
                log.push_back(entry);
            }
            // The batch is finished even when the set changed nothing. A DELETE of three separate
            // sets gives Open; Reset, Start, Delete, Finish; then twice Reset, Start, Finish; and
            // at last Close.
            if (!in_coalesce)
            {
                log.push_back("Finish");
            }
        }
        if (in_coalesce)
        {
            log.push_back("Finish");
        }
        // The table is opened and closed once per execution, however many batches lie between.
        log.push_back("Close");
        return log;
    }

    TEST_F(ETDMLStatementTest, EveryKindMakesItsCallsCoalescedAndNotWithOneAndThreeSets)
    {
        // Five kinds, two numbers of sets and three ways to run them (row count, modified rows per
        // set, modified rows coalesced) make 30 executions, each on a new node and target.
        for (const Kind kind : {Kind::INSERT, Kind::INSERT_DEFAULTS, Kind::DELETE, Kind::UPDATE, Kind::UPSERT})
        {
            for (const quarn_uint32 sets : {1u, 3u})
            {
                const std::string label = std::to_string(static_cast<int>(kind)) + "/" + std::to_string(sets);

                // Row counts: always one batch; each set reports its own count.
                AutoPtr<ETStatement> node = Node(kind, false, true);
                ETRowCountStatement* rowCount = node->GetAsRowCountStatement();
                rowCount->BeginExecution(sets);
                for (quarn_uint32 set = 0; set < sets; ++set)
                {
                    rowCount->ExecuteCurrentParamSet();
                    // Starts from a number that no set is expected to report, so a GetRowCount
                    // that returns true without storing a count is noticed.
                    quarn_uint64 count = 99;
                    EXPECT_TRUE(rowCount->GetRowCount(count));
                    // The count is that of the latest set and not a running total: three sets of
                    // the DELETE report 1, 0 and 0.
                    EXPECT_EQ(SetCount(kind, set), count) << label << " set " << set;
                }
                rowCount->EndExecution();
                // Compared after EndExecution, since the closing Finish and Close are logged
                // there. The column list is empty because a row-count node asks for no rows back.
                EXPECT_EQ(ExpectedLog(kind, sets, true, ""), m_table->m_log) << label;

                // Modified rows, each way: the results come per set or once at the end.
                for (const bool coalesce : {false, true})
                {
                    node = Node(kind, true, coalesce);
                    ETModifiedRowsStatement* modified = node->GetAsModifiedRowsStatement();
                    EXPECT_EQ(coalesce, modified->IsCoalescing());
                    modified->BeginExecution(sets);
                    for (quarn_uint32 set = 0; set < sets; ++set)
                    {
                        // This check and the one after the loop mirror each other. A coalescing
                        // node returns null for each set and its result at the end; the other
                        // returns a result for each set and null at the end.
                        EXPECT_EQ(coalesce, modified->ExecuteCurrentParamSet().IsNull()) << label;
                    }
                    EXPECT_EQ(!coalesce, modified->EndExecution().IsNull()) << label;
                    EXPECT_EQ(ExpectedLog(kind, sets, coalesce, "0"), m_table->m_log) << label << " " << coalesce;
                    // One result is recorded per batch, including batches that changed no row,
                    // such as the second and third set of the DELETE.
                    EXPECT_EQ(coalesce ? 1u : sets, m_table->m_results.size()) << label;
                }
            }
        }
    }

    TEST_F(ETDMLStatementTest, TheModifiedRowsAreTheRequestedColumnsOfTheChangedRows)
    {
        // An UPDATE of the rows above 1 returning X: the row 2, once per set.
        AutoPtr<ETStatement> node = Node(Kind::UPDATE, true, false);
        EXPECT_EQ(std::vector<quarn_uint16>{0},
                  static_cast<ETSearchedUpdateModifiedRows*>(node.Get())->GetRequestedColumns());
        ETModifiedRowsStatement* statement = node->GetAsModifiedRowsStatement();
        statement->BeginExecution(2);
        AutoPtr<DSI::IResult> first = statement->ExecuteCurrentParamSet();
        AutoPtr<DSI::IResult> second = statement->ExecuteCurrentParamSet();
        statement->EndExecution();
        EXPECT_FALSE(first.IsNull());
        EXPECT_FALSE(second.IsNull());
        // One inner list per result, each with the single row it holds. The row shows just X, the
        // requested column, and X is still 2 in the second set because the update writes Y.
        EXPECT_EQ((std::vector<Texts>{{"2"}, {"2"}}), m_table->m_results);

        // The coalesce flag comes before the upsert flag: not coalesced, an upsert.
        node = Node(Kind::UPSERT, true, false);
        // The two flags are neighbouring bool arguments, so swapping them would still compile.
        // Giving them different values here lets the two checks catch a swap.
        EXPECT_FALSE(node->GetAsModifiedRowsStatement()->IsCoalescing());
        EXPECT_TRUE(static_cast<ETSearchedUpdateModifiedRows*>(node.Get())->GetExecutor().IsUpsert());
    }

    TEST_F(ETDMLStatementTest, AFailedSetKeepsTheRowsOfTheSetsBeforeItAndTheSetsAfterItRunAnew)
    {
        // Set 2 of 3 fails at its second write: set 1's row is flushed with
        // the end of the execution; set 3 runs on a new one.
        AutoPtr<ETStatement> node = Node(Kind::INSERT, false, true);
        // Each set writes two columns, so set 1 makes writes 1 and 2 and set 2 makes writes 3 and
        // 4. The fourth is the failing set's second column, after its row was appended and half
        // filled.
        m_table->FailAt("Write", 4);
        ETRowCountStatement* statement = node->GetAsRowCountStatement();
        statement->BeginExecution(3);
        statement->ExecuteCurrentParamSet();
        EXPECT_EQ("RecordedFailure", ErrorOf([&] { statement->ExecuteCurrentParamSet(); }).m_key);
        // The failure has already finished the batch and closed the table, yet the statement still
        // counts as executing, so the caller can go on with the next set without a new
        // BeginExecution.
        EXPECT_TRUE(statement->IsExecuting());
        // The failed set is used up like a successful one: 3 announced minus 2 attempted leaves 1.
        EXPECT_EQ(1u, statement->GetRemainingParamSets());
        statement->ExecuteCurrentParamSet();
        statement->EndExecution();
        // The two original rows, then the rows of sets 1 and 3. The half-written row of set 2 does
        // not appear.
        EXPECT_EQ((Texts{"1|a", "2|b", "1|Gina", "1|Gina"}), m_table->RowsText());
        // The failing Write is logged too, but no FinishRow follows it; the log goes straight to
        // Finish and Close. The second Start estimates 1 row, for the one set that was left, and
        // not the 3 of the first.
        EXPECT_EQ((Texts{"Open", "Start(0,3,[])", "Append", "Write(0,@0,4)", "Write(1,@0,4)", "FinishRow", "Append",
                         "Write(0,@0,4)", "Write(1,@0,4)", "Finish", "Close", "Open", "Start(0,1,[])", "Append",
                         "Write(0,@0,4)", "Write(1,@0,4)", "FinishRow", "Finish", "Close"}),
                  m_table->m_log);
    }

    TEST_F(ETDMLStatementTest, ANodeDestroyedWhileExecutingFinishesItsBatchAndClosesTheTable)
    {
        for (const bool modifiedRows : {false, true})
        {
            AutoPtr<ETStatement> node = Node(Kind::UPDATE, modifiedRows, true);
            if (modifiedRows)
            {
                // Three sets are announced and one is run, with no EndExecution, so the batch is
                // still open when the node is destroyed. The other branch does the same for the
                // row-count family.
                node->GetAsModifiedRowsStatement()->BeginExecution(3);
                node->GetAsModifiedRowsStatement()->ExecuteCurrentParamSet();
            }
            else
            {
                node->GetAsRowCountStatement()->BeginExecution(3);
                node->GetAsRowCountStatement()->ExecuteCurrentParamSet();
            }
            // Destroying the node must not take the recording table with it, as the log and the
            // rows are read afterwards.
            node.Reset();
            EXPECT_EQ((Texts{"Finish", "Close"}), Texts(m_table->m_log.end() - 2, m_table->m_log.end()));
            // The set that ran before the node went away is kept: row 2 now has "u" in Y.
            EXPECT_EQ((Texts{"1|a", "2|u"}), m_table->RowsText());
        }
        // Ending an execution this way is no error in itself, so the listener must have heard
        // nothing in either pass.
        EXPECT_TRUE(m_keys.m_errors.empty());
    }

    TEST_F(ETDMLStatementTest, TheErrorOfTheEndADestroyedNodeOwesIsPostedNotDropped)
    {
        // Two sets written into a coalesced batch whose flush fails: the
        // rows are lost, and the application must hear of it.
        for (const bool modifiedRows : {false, true})
        {
            // Both passes share the fixture's listener, so the error of the first must be cleared
            // before the second is checked.
            m_keys.m_errors.clear();
            AutoPtr<ETStatement> node = Node(Kind::INSERT, modifiedRows, true);
            // Set after Node, because Node replaces the target the failure has to apply to. A
            // coalesced execution has a single Finish, so the first one is the flush at its end.
            m_table->FailAt("Finish", 1);
            if (modifiedRows)
            {
                ETModifiedRowsStatement* statement = node->GetAsModifiedRowsStatement();
                statement->BeginExecution(3);
                statement->ExecuteCurrentParamSet();
                statement->ExecuteCurrentParamSet();
            }
            else
            {
                ETRowCountStatement* statement = node->GetAsRowCountStatement();
                statement->BeginExecution(3);
                statement->ExecuteCurrentParamSet();
                statement->ExecuteCurrentParamSet();
            }
            // A destructor must not let an exception escape, so the error of the late Finish can
            // reach the application just through the warning listener.
            node.Reset();
            // Exactly one entry, and posted as an error: a warning or a second report of the same
            // failure would not match.
            EXPECT_EQ((Texts{"error RecordedFailure"}), m_keys.m_errors) << modifiedRows;
            // The table is closed although the Finish before it failed.
            EXPECT_EQ("Close", m_table->m_log.back());
        }
    }
}
}
