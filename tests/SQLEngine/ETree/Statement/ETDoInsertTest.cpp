// ETDoInsert and ETDoInsertDefaults over a recording table: the mapping of
// source columns to table columns, estimates, long values in pieces, the
// truncation numbers, cancels and failures inside a set.
#include "ETDmlTestSupport.h"

namespace QuarnDmlTest
{
namespace
{
    using Texts = std::vector<std::string>;

    class ETDoInsertTest : public DmlFixture
    {
    protected:
        /// R (X INTEGER, Y VARCHAR, Z VARCHAR), empty; defaults -1, "dy", "dz".
        RecordingTable* ThreeColumns()
        {
            RecordingTable* table = Target({{u"X", SQL_INTEGER}, {u"Y", SQL_VARCHAR}, {u"Z", SQL_VARCHAR}});
            table->m_defaults = {quarn_int64(-1), std::string("dy"), std::string("dz")};
            return table;
        }
    };

    TEST_F(ETDoInsertTest, TheColumnListMapsSourcePositionsToTableColumnsAndTheRestTakeTheirDefaults)
    {
        // Without a list (or with an empty one) source column k goes into
        // table column k; with the list (Z, X) Z takes source column 0, X
        // source column 1, and Y its default.
        struct Case
        {
            const char16_t* m_sql;
            std::vector<quarn_uint16> m_columns;
            Texts m_rows;
        };
        const Case cases[] = {
            {u"SELECT A, B, B FROM T WHERE A < 3", {}, {"1|Gina|Gina", "2|Bob|Bob"}},
            {u"SELECT B, A FROM T WHERE A < 3", {2, 0}, {"1|dy|Gina", "2|dy|Bob"}},
            {u"SELECT A FROM T WHERE A > 3 OR A IS NULL", {0}, {"4|dy|dz", "NULL|dy|dz"}},
        };
        for (const Case& c : cases)
        {
            RecordingTable* table = ThreeColumns();
            ETDoInsert insert(InsertArgs(Source(c.m_sql), c.m_columns));
            EXPECT_EQ(std::vector<quarn_int64>{static_cast<quarn_int64>(c.m_rows.size())}, RunSets(insert, 1));
            EXPECT_EQ(c.m_rows, table->RowsText());
        }

        // A named column's write carries the value; an unnamed one is a default write.
        RecordingTable* table = ThreeColumns();
        ETDoInsert insert(InsertArgs(Source(u"SELECT B, A FROM T WHERE A = 1"), {2, 0}));
        RunSets(insert, 1);
        EXPECT_EQ((Texts{"Write(0,@0,4)", "Write(1,default)", "Write(2,@0,4)"}), table->LogOf("Write"));
    }

    TEST_F(ETDoInsertTest, ADefaultCellOfAValuesListIsADefaultWriteWithoutAValue)
    {
        RecordingTable* table = ThreeColumns();
        // Two rows of T's width go into X and Z.
        ETDoInsert insert(InsertArgs(ValuesSource(u"INSERT INTO T VALUES (7, DEFAULT), (DEFAULT, 'v')", {0, 2}), {0, 2}));
        EXPECT_EQ(std::vector<quarn_int64>{2}, RunSets(insert, 1));
        EXPECT_EQ((Texts{"Write(0,@0,4)", "Write(1,default)", "Write(2,default)", "Write(0,default)",
                         "Write(1,default)", "Write(2,@0,1)"}),
                  table->LogOf("Write"));
        EXPECT_EQ((Texts{"7|dy|dz", "-1|dy|v"}), table->RowsText());
    }

    TEST_F(ETDoInsertTest, AnEmptySourceAppendsNothingButItsBatchIsStillStartedAndFinished)
    {
        RecordingTable* table = ThreeColumns();
        ETDoInsert insert(InsertArgs(Source(u"SELECT A, B, B FROM T WHERE A > 100")));
        EXPECT_EQ(std::vector<quarn_int64>{0}, RunSets(insert, 1));
        EXPECT_EQ((Texts{"Open", "Start(0,4294967295,[])", "Finish", "Close"}), table->m_log);
    }

    TEST_F(ETDoInsertTest, TheEstimateIsTheSourcesCountTimesTheSetsOrUnknown)
    {
        struct Case
        {
            bool m_isKnown;
            quarn_uint64 m_count;
            quarn_uint32 m_sets;
            bool m_coalesce;
            std::string m_start;
        };
        const Case cases[] = {
            {false, 5, 3, true, "Start(0,4294967295,[])"},
            {true, 5, 3, true, "Start(0,15,[])"},
            {true, 5, 3, false, "Start(0,5,[])"},
            {true, 0, 3, true, "Start(0,0,[])"},
            // The product would not fit in 32 bits, nor would the count.
            {true, 0x55555556, 3, true, "Start(0,4294967295,[])"},
            {true, 0x55555555, 3, true, "Start(0,4294967295,[])"},
            {true, 0x100000000ULL, 1, true, "Start(0,4294967295,[])"},
            {true, 0xFFFFFFFE, 1, true, "Start(0,4294967294,[])"},
        };
        for (const Case& c : cases)
        {
            RecordingTable* table = ThreeColumns();
            AutoPtr<ETRelationalExpr> source = Source(u"SELECT A, B, B FROM T WHERE A > 100");
            static_cast<QuerySource*>(source.Get())->ReportCount(c.m_isKnown, c.m_count);
            ETDoInsert insert(InsertArgs(std::move(source), {}, c.m_coalesce));
            RunSets(insert, c.m_sets);
            EXPECT_EQ(c.m_start, table->LogOf("Start").at(0)) << c.m_count << " x " << c.m_sets;
        }
    }

    TEST_F(ETDoInsertTest, ALongValueIsWrittenInPiecesOfTheDataChunkSizeAtTheirOffsets)
    {
        InstalledDriver driver;
        ASSERT_EQ(CHUNK, DSI::DSIDriverSingleton::GetMaxRetrieveDataChunkSize());
        std::string text;
        for (int i = 0; i < 3 * CHUNK - 7; ++i)
        {
            text.push_back(static_cast<char>('a' + i % 26));
        }
        AddTable(u"W", {{u"L", SQL_LONGVARCHAR}, {u"N", SQL_INTEGER}}, {{text, quarn_int64(5)}});
        RecordingTable* table = Target({{u"L", SQL_LONGVARCHAR}, {u"N", SQL_INTEGER}});
        ETDoInsert insert(InsertArgs(Source(u"SELECT L, N FROM W")));
        RunSets(insert, 1);
        EXPECT_EQ((Texts{"Write(0,@0,65532)", "Write(0,@65532,65532)", "Write(0,@131064,65525)", "Write(1,@0,4)"}),
                  table->LogOf("Write"));
        EXPECT_EQ(text + "|5", table->RowsText().at(0));
    }

    TEST_F(ETDoInsertTest, WithoutAChunkSizeLimitALongValueIsWrittenWhole)
    {
        InstalledDriver driver(0);
        const std::string text(2 * CHUNK, 'q');
        AddTable(u"W", {{u"L", SQL_LONGVARCHAR}}, {{text}});
        RecordingTable* table = Target({{u"L", SQL_LONGVARCHAR}});
        ETDoInsert insert(InsertArgs(Source(u"SELECT L FROM W")));
        RunSets(insert, 1);
        EXPECT_EQ((Texts{"Write(0,@0,131064)"}), table->LogOf("Write"));
    }

    TEST_F(ETDoInsertTest, TruncationNamesNoRowAndTheSourcePositionOrTheTableColumn)
    {
        // INSERT: the second named column (table column 0) truncates: column 2.
        RecordingTable* table = ThreeColumns();
        table->m_truncatedColumn = 0;
        ETDoInsert insert(InsertArgs(Source(u"SELECT B, A FROM T WHERE A = 1"), {2, 0}));
        insert.DoBeginExecution(1);
        AutoPtr<DSI::IResult> result;
        ErrorInfo error = ErrorOf([&] { insert.DoExecuteCurrentParamSet(result); });
        EXPECT_EQ("RightDataTruncation", error.m_key);
        EXPECT_EQ(-1, error.m_row);
        EXPECT_EQ(2, error.m_column);
        insert.DoEndExecution(result);

        // DEFAULT VALUES: the table column + 1.
        table = ThreeColumns();
        table->m_truncatedColumn = 1;
        ETDoInsertDefaults defaults(InsertDefaultsArgs());
        defaults.DoBeginExecution(1);
        error = ErrorOf([&] { defaults.DoExecuteCurrentParamSet(result); });
        EXPECT_EQ("RightDataTruncation", error.m_key);
        EXPECT_EQ(-1, error.m_row);
        EXPECT_EQ(2, error.m_column);
        defaults.DoEndExecution(result);
        EXPECT_EQ("Close", table->m_log.back());
    }

    TEST_F(ETDoInsertTest, ACancelIsSeenBeforeTheFirstRowAndAfterTheLast)
    {
        // Set before the execution: nothing is appended.
        RecordingTable* table = ThreeColumns();
        ETDoInsert insert(InsertArgs(Source(u"SELECT A, B, B FROM T WHERE A < 3")));
        insert.DoBeginExecution(1);
        AutoPtr<DSI::IResult> result;
        m_canceled = true;
        EXPECT_EQ("OperationCanceled", ErrorOf([&] { insert.DoExecuteCurrentParamSet(result); }).m_key);
        EXPECT_TRUE(table->LogOf("Append").empty());
        insert.DoEndExecution(result);

        // Set while the last row is written: the check after it still throws,
        // and the rows appended stay in the batch.
        m_canceled = false;
        table = ThreeColumns();
        table->m_defaults[2] = std::string("dz");
        ETDoInsert last(InsertArgs(Source(u"SELECT A, B FROM T WHERE A < 3"), {0, 1}));
        last.DoBeginExecution(1);
        int defaults = 0;
        table->m_onRecord = [&](const std::string& in_entry) {
            if (("Write(2,default)" == in_entry) && (2 == ++defaults))
            {
                m_canceled = true;
            }
        };
        EXPECT_EQ("OperationCanceled", ErrorOf([&] { last.DoExecuteCurrentParamSet(result); }).m_key);
        EXPECT_EQ((Texts{"1|Gina|dz", "2|Bob|dz"}), table->RowsText());
        last.DoEndExecution(result);
        EXPECT_EQ((Texts{"Finish", "Close"}), Texts(table->m_log.end() - 2, table->m_log.end()));
    }

    TEST_F(ETDoInsertTest, AFailureInsideARowLeavesTheRowsFinishedBeforeItAndNotThatRow)
    {
        // Three columns per row: the third write of row 5 is write 15.
        AddTable(u"S", {{u"K", SQL_INTEGER}}, {{quarn_int64(1)}, {quarn_int64(2)}, {quarn_int64(3)}, {quarn_int64(4)},
                                                {quarn_int64(5)}, {quarn_int64(6)}});
        RecordingTable* table = ThreeColumns();
        table->FailAt("Write", 15);
        ETDoInsert insert(InsertArgs(Source(u"SELECT K, 'y', 'z' FROM S")));
        insert.DoBeginExecution(1);
        AutoPtr<DSI::IResult> result;
        EXPECT_EQ("RecordedFailure", ErrorOf([&] { insert.DoExecuteCurrentParamSet(result); }).m_key);
        EXPECT_EQ((Texts{"1|y|z", "2|y|z", "3|y|z", "4|y|z"}), table->RowsText());
        EXPECT_EQ(5u, table->LogOf("Append").size());
        EXPECT_EQ(4u, table->LogOf("FinishRow").size());
        // The end still finishes the batch and closes the table.
        insert.DoEndExecution(result);
        EXPECT_EQ((Texts{"Finish", "Close"}), Texts(table->m_log.end() - 2, table->m_log.end()));
    }

    TEST_F(ETDoInsertTest, EachSetCountsItsOwnRowsAndDefaultValuesCountOneRowPerSet)
    {
        RecordingTable* table = ThreeColumns();
        ETDoInsert insert(InsertArgs(Source(u"SELECT A, B, B FROM T WHERE A < 3")));
        EXPECT_EQ((std::vector<quarn_int64>{2, 2, 2}), RunSets(insert, 3));
        EXPECT_EQ(6u, table->RowsText().size());

        table = ThreeColumns();
        ETDoInsertDefaults defaults(InsertDefaultsArgs());
        EXPECT_EQ((std::vector<quarn_int64>{1, 1, 1, 1}), RunSets(defaults, 4));
        EXPECT_EQ((Texts{"-1|dy|dz", "-1|dy|dz", "-1|dy|dz", "-1|dy|dz"}), table->RowsText());
        EXPECT_EQ((Texts{"Start(0,4,[])"}), table->LogOf("Start"));
        EXPECT_EQ(1u, table->CountOf("Finish"));
    }

    TEST_F(ETDoInsertTest, MissingArgumentsAndRequestedColumnsOutOfRangeAreRefused)
    {
        Target({{u"X", SQL_INTEGER}});
        const auto refused = [&](ETDoInsert::Args in_args) {
            return ErrorOf([&] { ETDoInsert insert(std::move(in_args)); }).m_key;
        };
        ETDoInsert::Args noSource = InsertArgs(AutoPtr<ETRelationalExpr>());
        EXPECT_EQ("InvalidArgument", refused(std::move(noSource)));
        ETDoInsert::Args noColumns = InsertArgs(Source(u"SELECT A FROM T"));
        noColumns.m_tableColumns.Reset();
        EXPECT_EQ("InvalidArgument", refused(std::move(noColumns)));
        ETDoInsert::Args noMemory = InsertArgs(Source(u"SELECT A FROM T"));
        noMemory.m_memoryManager.Reset();
        EXPECT_EQ("InvalidArgument", refused(std::move(noMemory)));
        EXPECT_EQ("InvalidArgument", refused(InsertArgs(Source(u"SELECT A FROM T"), {}, false, {1})));
        EXPECT_EQ("InvalidArgument", ErrorOf([&] { ETDoInsertDefaults d(InsertDefaultsArgs(false, {3})); }).m_key);

        ETDoInsert insert(InsertArgs(Source(u"SELECT A FROM T")));
        EXPECT_EQ(2u, insert.GetChildCount());
        EXPECT_EQ("InvalidArgument", ErrorOf([&] { insert.GetChild(2); }).m_key);
    }
}
}
