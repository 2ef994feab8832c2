// ETDoSearchedDelete and ETDoSearchedUpdate over a recording table: which
// rows the condition selects, long SET values in pieces, the truncation
// column, UPSERT, rescans per set and cancels.
#include "ETDmlTestSupport.h"
#include "Support/AutoPtr.h"

namespace QuarnDmlTest
{
namespace
{
    using Texts = std::vector<std::string>;

    // Each test builds its table with FourRows() or Target() before it calls TableNode(). The node
    // takes no table argument and works on the table made last, so a test with two parts renews
    // the table first and then the node.
    class ETDoSearchedTest : public DmlFixture
    {
    protected:
        /// R (X INTEGER, Y VARCHAR, Z VARCHAR) with rows 1, 2, NULL and 4.
        RecordingTable* FourRows()
        {
            // Every text differs, so RowsText() shows exactly which cell was kept, overwritten or
            // moved. Columns count from 0 (X is 0, Y is 1, Z is 2), and monostate is the NULL
            // cell.
            RecordingTable* table = Target({{u"X", SQL_INTEGER}, {u"Y", SQL_VARCHAR}, {u"Z", SQL_VARCHAR}},
                                           {{quarn_int64(1), std::string("a"), std::string("p")},
                                            {quarn_int64(2), std::string("b"), std::string("q")},
                                            {std::monostate(), std::string("c"), std::string("r")},
                                            {quarn_int64(4), std::string("d"), std::string("s")}});
            // None of these values occurs in the rows, so a cell filled by default cannot be
            // mistaken for one copied from a row.
            table->m_defaults = {quarn_int64(-1), std::string("dy"), std::string("dz")};
            return table;
        }
    };

    TEST_F(ETDoSearchedTest, TheConstantTrueConditionDeletesEveryRowWithoutEvaluating)
    {
        RecordingTable* table = FourRows();
        // DeleteArgs puts a condition in place of the empty pointer. The last test has to reset
        // m_condition by hand to see a missing one refused.
        ETDoSearchedDelete remove(DeleteArgs(TableNode(), AutoPtr<ETBooleanExpr>()));
        // RunSets returns one affected-row count per parameter set, here a single 4.
        EXPECT_EQ(std::vector<quarn_int64>{4}, RunSets(remove, 1));
        EXPECT_TRUE(table->RowsText().empty());
        // The log pins the order as well as the calls: one Reset before the scan, four deletes in
        // that same pass, then Finish before Close.
        EXPECT_EQ((Texts{"Open", "Start(2,4294967295,[])", "Reset", "Delete", "Delete", "Delete", "Delete", "Finish",
                         "Close"}),
                  table->m_log);
    }

    TEST_F(ETDoSearchedTest, OnlyATrueConditionSelectsARowFalseAndUnknownKeepIt)
    {
        // X > 1: rows 2 and 4; the NULL row is unknown and stays, as does row 1.
        RecordingTable* table = FourRows();
        AutoPtr<ETTable> node = TableNode();
        AutoPtr<ETBooleanExpr> condition = Above(0, 1);
        // The raw pointer is taken before the condition is moved into the arguments. The statement
        // owns the condition from then on, so the pointer may be used only while remove is alive.
        AboveCondition* above = static_cast<AboveCondition*>(condition.Get());
        ETDoSearchedDelete remove(DeleteArgs(std::move(node), std::move(condition)));
        EXPECT_EQ(std::vector<quarn_int64>{2}, RunSets(remove, 1));
        EXPECT_EQ((Texts{"1|a|p", "NULL|c|r"}), table->RowsText());
        // One evaluation per row, although rows 2 and 4 are deleted during the scan: a delete
        // neither skips the row after it nor brings one back.
        EXPECT_EQ(4, above->m_evaluations);
        EXPECT_FALSE(above->IsOpen());

        // The delete took rows 2 and 4 and the arguments were moved from, so the UPDATE needs a
        // new table, node and condition.
        table = FourRows();
        node = TableNode();
        condition = Above(0, 1);
        ETDoSearchedUpdate update(
            UpdateArgs(std::move(node), Clauses({SetBytes(1, "new")}), std::move(condition)));
        EXPECT_EQ(std::vector<quarn_int64>{2}, RunSets(update, 1));
        // Only the SET column is written; the others keep their cells.
        EXPECT_EQ((Texts{"1|a|p", "2|new|q", "NULL|c|r", "4|new|s"}), table->RowsText());
        // Dropping three entries at the front (Open, Start, Reset) and two at the end (Finish,
        // Close) leaves the row changes. Write lists column, offset and length: "new" goes to
        // column 1 at offset 0 with 3 bytes. Rows that do not match leave no StartRow.
        EXPECT_EQ((Texts{"StartRow", "Write(1,@0,3)", "FinishRow", "StartRow", "Write(1,@0,3)", "FinishRow"}),
                  Texts(table->m_log.begin() + 3, table->m_log.end() - 2));
    }

    TEST_F(ETDoSearchedTest, ASetValueMayComeFromTheRowItReplaces)
    {
        RecordingTable* table = FourRows();
        AutoPtr<ETTable> node = TableNode();
        // The two clauses swap Y and Z. Both have to read the row as it was before the update: if
        // one clause saw what the other had written, Y and Z would end up with the same text, but
        // row 1 must go from a, p to p, a.
        ETDoSearchedUpdate update(
            UpdateArgs(std::move(node), Clauses({SetFromColumn(2, 1), SetFromColumn(1, 2)}), AutoPtr<ETBooleanExpr>()));
        RunSets(update, 1);
        EXPECT_EQ((Texts{"1|p|a", "2|q|b", "NULL|r|c", "4|s|d"}), table->RowsText());
    }

    TEST_F(ETDoSearchedTest, ALongSetValueIsWrittenInPiecesAtIncreasingOffsets)
    {
        InstalledDriver driver;
        // Two full pieces and a short third one. With pieces of 65532 bytes that makes 131164
        // bytes.
        std::string text(2 * CHUNK + 100, 'x');
        // Marks the first byte of the second piece. In a text of x alone, pieces written in the
        // wrong order or at the wrong place could go unnoticed.
        text[CHUNK] = 'y';
        RecordingTable* table = Target({{u"X", SQL_INTEGER}, {u"L", SQL_LONGVARCHAR}}, {{quarn_int64(1), std::string("a")}});
        AutoPtr<ETTable> node = TableNode();
        ETDoSearchedUpdate update(UpdateArgs(std::move(node), Clauses({SetBytes(1, text)}), AutoPtr<ETBooleanExpr>()));
        RunSets(update, 1);
        // Each offset is the sum of the lengths before it: 0, then 65532, then 131064, and the
        // last 100 bytes end at 131164.
        EXPECT_EQ((Texts{"Write(1,@0,65532)", "Write(1,@65532,65532)", "Write(1,@131064,100)"}), table->LogOf("Write"));
        EXPECT_EQ("1|" + text, table->RowsText().at(0));
    }

    TEST_F(ETDoSearchedTest, TruncationNamesAnUnknownRowAndTheSetClausesPosition)
    {
        // The second clause sets table column 0: the column number is 2.
        RecordingTable* table = FourRows();
        // Column 0 is set by the second clause, so the reported position 2 cannot be confused with
        // the table column, which would be 0, or 1 when counted from one.
        table->m_truncatedColumn = 0;
        AutoPtr<ETTable> node = TableNode();
        ETDoSearchedUpdate update(
            UpdateArgs(std::move(node), Clauses({SetBytes(2, "z"), SetFromColumn(0, 0)}), AutoPtr<ETBooleanExpr>()));
        // The steps are called one by one instead of through RunSets, because the state between
        // the failed execution and its end is checked too.
        update.DoBeginExecution(1);
        AutoPtr<DSI::IResult> result;
        const ErrorInfo error = ErrorOf([&] { update.DoExecuteCurrentParamSet(result); });
        EXPECT_EQ("RightDataTruncation", error.m_key);
        // ODBC uses -2 for a row number that is unknown.
        EXPECT_EQ(-2, error.m_row);
        EXPECT_EQ(2, error.m_column);
        // The SET values were closed again; the end closes the table.
        EXPECT_EQ(1, m_values.at(0)->m_closes);
        // The end is still called after a failed execution; it is this call that closes the table.
        update.DoEndExecution(result);
        EXPECT_EQ("Close", table->m_log.back());
    }

    TEST_F(ETDoSearchedTest, AnUpsertAppendsExactlyOneRowOnlyWhenNothingMatched)
    {
        // No row above 10: one row, the SET column from its value, the others default.
        RecordingTable* table = FourRows();
        AutoPtr<ETTable> node = TableNode();
        AutoPtr<ETBooleanExpr> condition = Above(0, 10);
        // The last argument, true, turns the UPDATE into an upsert.
        ETDoSearchedUpdate upsert(UpdateArgs(std::move(node), Clauses({SetBytes(1, "up")}), std::move(condition), true));
        EXPECT_EQ(std::vector<quarn_int64>{1}, RunSets(upsert, 1));
        // Append comes only after the scan has found no match. The SET column is written first,
        // then each column without a clause gets its default, in column order, and FinishRow
        // completes the row.
        EXPECT_EQ((Texts{"Open", "Start(3,4294967295,[])", "Reset", "Append", "Write(1,@0,2)", "Write(0,default)",
                         "Write(2,default)", "FinishRow", "Finish", "Close"}),
                  table->m_log);
        // The new row mixes both sources: -1 and dz come from m_defaults, up from the SET clause.
        // The four old rows are untouched.
        EXPECT_EQ((Texts{"1|a|p", "2|b|q", "NULL|c|r", "4|d|s", "-1|up|dz"}), table->RowsText());

        // Two rows above 1: both updated, nothing appended.
        table = FourRows();
        node = TableNode();
        condition = Above(0, 1);
        ETDoSearchedUpdate matched(UpdateArgs(std::move(node), Clauses({SetBytes(1, "up")}), std::move(condition), true));
        EXPECT_EQ(std::vector<quarn_int64>{2}, RunSets(matched, 1));
        EXPECT_TRUE(table->LogOf("Append").empty());
        EXPECT_EQ((Texts{"1|a|p", "2|up|q", "NULL|c|r", "4|up|s"}), table->RowsText());
    }

    TEST_F(ETDoSearchedTest, EverySetRescansTheTableFromItsFirstRowAndCountsItsOwnRows)
    {
        // Each set rewrites Z of the rows above 1; the count is 2 each time.
        RecordingTable* table = FourRows();
        AutoPtr<ETTable> node = TableNode();
        AutoPtr<ETBooleanExpr> condition = Above(0, 1);
        // The condition reads X and the clause writes Z, so a set never changes which rows the
        // next one matches.
        ETDoSearchedUpdate update(UpdateArgs(std::move(node), Clauses({SetBytes(2, "w")}), std::move(condition)));
        // The counts start again for each set; a running total would give 2, 4, 6.
        EXPECT_EQ((std::vector<quarn_int64>{2, 2, 2}), RunSets(update, 3));
        EXPECT_EQ(3u, table->CountOf("Reset"));
        EXPECT_EQ(3, table->m_passes);

        // A DELETE: the first set takes the rows, the later ones find none.
        table = FourRows();
        node = TableNode();
        condition = Above(0, 1);
        ETDoSearchedDelete remove(DeleteArgs(std::move(node), std::move(condition), false));
        // The first set removes rows 2 and 4. The later scans see only row 1, which is not above
        // 1, and the NULL row, which is unknown.
        EXPECT_EQ((std::vector<quarn_int64>{2, 0, 0}), RunSets(remove, 3));
        // A set that finds no row still finishes its pass.
        EXPECT_EQ(3u, table->CountOf("Finish"));
    }

    TEST_F(ETDoSearchedTest, ACancelStopsUpdateAndDeleteBeforeTheFirstRowAndAfterTheLast)
    {
        for (const bool isDelete : {true, false})
        {
            // Before the first row: nothing changes.
            RecordingTable* table = FourRows();
            AutoPtr<ETTable> node = TableNode();
            Quarn::Support::AutoPtr<ETDoSearchedDelete> remove;
            Quarn::Support::AutoPtr<ETDoSearchedUpdate> update;
            // The lambda captures both pointers by reference, so it can be written before either
            // statement exists. Only the one chosen by isDelete is built in each turn.
            const auto run = [&](AutoPtr<DSI::IResult>& io_result) {
                isDelete ? remove->DoExecuteCurrentParamSet(io_result) : update->DoExecuteCurrentParamSet(io_result);
            };
            if (isDelete)
            {
                remove.Reset(new ETDoSearchedDelete(DeleteArgs(std::move(node), AutoPtr<ETBooleanExpr>())));
                remove->DoBeginExecution(1);
            }
            else
            {
                update.Reset(new ETDoSearchedUpdate(
                    UpdateArgs(std::move(node), Clauses({SetBytes(1, "n")}), AutoPtr<ETBooleanExpr>())));
                update->DoBeginExecution(1);
            }
            AutoPtr<DSI::IResult> result;
            // Raised after DoBeginExecution, so it is the execution of the set that has to notice
            // it, before it changes a row.
            m_canceled = true;
            EXPECT_EQ("OperationCanceled", ErrorOf([&] { run(result); }).m_key) << isDelete;
            EXPECT_EQ((Texts{"1|a|p", "2|b|q", "NULL|c|r", "4|d|s"}), table->RowsText());

            // Raised while the last row is changed: the check after it throws.
            m_canceled = false;
            // Counts changed rows, not log entries: a DELETE logs Delete for each row, while an
            // UPDATE logs StartRow and Write as well and is counted at FinishRow.
            int changes = 0;
            table->m_onRecord = [&](const std::string& in_entry) {
                if ((("Delete" == in_entry) || ("FinishRow" == in_entry)) && (4 == ++changes))
                {
                    m_canceled = true;
                }
            };
            // The same statement runs again from the first row. The canceled run changed nothing,
            // so all four rows are still there and the fourth change is the last one.
            EXPECT_EQ("OperationCanceled", ErrorOf([&] { run(result); }).m_key) << isDelete;
            EXPECT_EQ(4, changes);
            isDelete ? remove->DoEndExecution(result) : update->DoEndExecution(result);
            // Finish and Close are logged even though neither execution ran to its end.
            EXPECT_EQ((Texts{"Finish", "Close"}), Texts(table->m_log.end() - 2, table->m_log.end()));
            m_canceled = false;
        }
    }

    TEST_F(ETDoSearchedTest, MissingArgumentsAndColumnsOutOfRangeAreRefusedAndTheChildrenAreNumbered)
    {
        // The returned pointer is not needed, but the table has to exist for the TableNode() calls
        // below, and its three columns set the range for column numbers.
        FourRows();
        ETDoSearchedUpdate::Args noClauses = UpdateArgs(TableNode(), AutoPtr<ETSetClauseList>(), AutoPtr<ETBooleanExpr>());
        // The arguments are built outside the lambda, so the error caught can only come from
        // moving them into the constructor.
        EXPECT_EQ("InvalidArgument", ErrorOf([&] { ETDoSearchedUpdate u(std::move(noClauses)); }).m_key);
        ETDoSearchedUpdate::Args noColumns =
            UpdateArgs(TableNode(), Clauses({SetBytes(1, "n")}), AutoPtr<ETBooleanExpr>());
        noColumns.m_tableColumns.Reset();
        EXPECT_EQ("InvalidArgument", ErrorOf([&] { ETDoSearchedUpdate u(std::move(noColumns)); }).m_key);
        // The columns are 0 to 2, so 3 is the first number out of range. The DELETE further down
        // is given the same number in its column list.
        ETDoSearchedUpdate::Args pastTheTable =
            UpdateArgs(TableNode(), Clauses({SetBytes(3, "n")}), AutoPtr<ETBooleanExpr>());
        EXPECT_EQ("InvalidArgument", ErrorOf([&] { ETDoSearchedUpdate u(std::move(pastTheTable)); }).m_key);
        ETDoSearchedDelete::Args noCondition = DeleteArgs(TableNode(), AutoPtr<ETBooleanExpr>());
        noCondition.m_condition.Reset();
        EXPECT_EQ("InvalidArgument", ErrorOf([&] { ETDoSearchedDelete d(std::move(noCondition)); }).m_key);
        EXPECT_EQ("InvalidArgument",
                  ErrorOf([&] { ETDoSearchedDelete d(DeleteArgs(TableNode(), AutoPtr<ETBooleanExpr>(), true, {3})); }).m_key);

        AutoPtr<ETTable> node = TableNode();
        ETTable* table = node.Get();
        // The children are numbered table, SET clauses, condition. With three of them, index 3 is
        // the first one refused.
        ETDoSearchedUpdate update(UpdateArgs(std::move(node), Clauses({SetBytes(1, "n")}), Above(0, 1)));
        EXPECT_EQ(3u, update.GetChildCount());
        EXPECT_EQ(table, update.GetChild(0));
        EXPECT_EQ(ET_NT_SET_CLAUSE_LIST, update.GetChild(1)->GetNodeType());
        EXPECT_EQ(ET_NT_COMPARISON, update.GetChild(2)->GetNodeType());
        EXPECT_EQ("InvalidArgument", ErrorOf([&] { update.GetChild(3); }).m_key);
    }
}
}
