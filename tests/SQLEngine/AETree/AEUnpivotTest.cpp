// UNPIVOT and the PIVOT entry nodes: result columns with their kinds,
// mapping and types, the name columns of groups without alias values, NULL
// alias values, type clashes, log texts, lists, and copies whose group
// columns read the copied source.
#include "AETreeTestSupport.h"

#include <sqlext.h>

#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Relational/AEPivotColumnList.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Relational/AEUnpivot.h"

namespace QuarnAETreeTest
{
namespace
{
    /// A typed constant that is not the NULL constant.
    class UnpivotConstant : public TestValue
    {
    public:
        explicit UnpivotConstant(quarn_int16 in_type) : m_type(in_type) { SetType(NewType(in_type)); }
        UnpivotConstant* Clone() const override { return new UnpivotConstant(m_type); }
        AENodeType GetNodeType() const override { return AE_NT_VX_LITERAL; }

    private:
        quarn_int16 m_type;
    };

    class AEUnpivotTest : public ::testing::Test
    {
    protected:
        TypeFactoryGuard m_factory;

        /// The source table; m_source names it for the group columns.
        Support::AutoPtr<AERelationalExpr> Source(const std::vector<std::u16string>& in_columns)
        {
            Support::AutoPtr<AERelationalExpr> source = TableRef(in_columns, u"t");
            m_source = source->GetAsTable();
            return source;
        }

        Support::AutoPtr<AEValueList> Columns(const std::vector<quarn_uint16>& in_numbers)
        {
            Support::AutoPtr<AEValueList> list(new AEValueList());
            for (quarn_uint16 number : in_numbers)
            {
                list->AddNode(SharedPtr<AEValueExpr>(new AEColumn(m_source, number)));
            }
            return list;
        }

        static Support::AutoPtr<AEValueList> Values(std::vector<SharedPtr<AEValueExpr>> in_values)
        {
            Support::AutoPtr<AEValueList> list(new AEValueList());
            for (SharedPtr<AEValueExpr>& value : in_values)
            {
                list->AddNode(value);
            }
            return list;
        }

        static SharedPtr<AEUnpivotGroupDefinition> Group(Support::AutoPtr<AEValueList> in_columns,
                                                         Support::AutoPtr<AEValueList> in_aliases = Support::AutoPtr<AEValueList>())
        {
            return SharedPtr<AEUnpivotGroupDefinition>(new AEUnpivotGroupDefinition(std::move(in_columns), std::move(in_aliases)));
        }

        static Support::AutoPtr<AEUnpivotGroupDefinitionList> Groups(std::vector<SharedPtr<AEUnpivotGroupDefinition>> in_groups)
        {
            Support::AutoPtr<AEUnpivotGroupDefinitionList> list(new AEUnpivotGroupDefinitionList());
            for (SharedPtr<AEUnpivotGroupDefinition>& group : in_groups)
            {
                list->AddNode(group);
            }
            return list;
        }

        AETable* m_source = nullptr;
    };

    quarn_wstring ColumnName(DSI::IColumn* in_column)
    {
        quarn_wstring name;
        in_column->GetName(name);
        return name;
    }

    TEST_F(AEUnpivotTest, PassThroughMeasureAndUnpivotColumns)
    {
        Support::AutoPtr<AERelationalExpr> source = Source({u"A", u"B", u"C"});
        Support::AutoPtr<AEUnpivotGroupDefinitionList> groups = Groups({Group(Columns({1})), Group(Columns({2}))});
        AEUnpivot unpivot(std::move(source), {quarn_wstring(u"M")}, {quarn_wstring(u"K")}, std::move(groups), nullptr,
                          false, quarn_wstring(u"u"));
        ASSERT_EQ(3, unpivot.GetColumnCount());
        EXPECT_EQ(std::vector<quarn_int32>({0, 1, 2}), unpivot.GetColumnTypes());
        EXPECT_EQ(std::vector<quarn_uint16>({0, 0, 0}), unpivot.GetRetrievalColumnMapping());
        EXPECT_EQ(std::vector<quarn_uint16>({0}), unpivot.GetPassThroughColumns());
        EXPECT_EQ(quarn_wstring(u"A"), ColumnName(unpivot.GetColumn(0)));
        EXPECT_EQ(quarn_wstring(u"M"), ColumnName(unpivot.GetColumn(1)));
        EXPECT_EQ(quarn_wstring(u"K"), ColumnName(unpivot.GetColumn(2)));
        EXPECT_EQ(SQL_INTEGER, unpivot.GetColumn(1)->GetMetadata()->GetSqlType());
        EXPECT_EQ(SQL_WVARCHAR, unpivot.GetColumn(2)->GetMetadata()->GetSqlType());
        quarn_wstring table;
        unpivot.GetColumn(1)->GetTableName(table);
        EXPECT_EQ(quarn_wstring(u"u"), table);
        EXPECT_FALSE(unpivot.GetColumn(2)->IsUnnamed());
        EXPECT_FALSE(unpivot.IsIncludeNulls());

        EXPECT_EQ(quarn_wstring(u"AEUnpivot: Alias=\"u\" MeasureCols={\"M\"} UnpivotCols={\"K\"}"), unpivot.GetLogString());
        EXPECT_EQ(2u, unpivot.GetChildCount());
        EXPECT_EQ(unpivot.GetOperand(), unpivot.GetChild(0));
        EXPECT_EQ(unpivot.GetUnpivotGroupDefinitionList(), unpivot.GetChild(1));
        EXPECT_EQ(&unpivot, unpivot.GetUnpivotGroupDefinitionList()->GetParent());
        EXPECT_THROW(unpivot.GetChild(2), QRInvalidArgumentException);
        quarn_wstring text(u"junk");
        EXPECT_EQ(quarn_wstring(u"u"), unpivot.GetTableName(text));
        EXPECT_EQ(quarn_wstring(u""), unpivot.GetSchemaName(text));
        EXPECT_EQ(&unpivot, unpivot.GetAsUnpivot());
    }

    TEST_F(AEUnpivotTest, ColumnsNeededAboveAreNeededOfTheSource)
    {
        // Source (A, B, C, D); groups (B, C) and (D, D): A passes through.
        FakeTable* table = nullptr;
        Support::AutoPtr<AERelationalExpr> source = TableRef({u"A", u"B", u"C", u"D"}, u"t", &table);
        m_source = source->GetAsTable();
        AEUnpivot unpivot(std::move(source), {quarn_wstring(u"M1"), quarn_wstring(u"M2")}, {quarn_wstring(u"K")},
                          Groups({Group(Columns({1, 2})), Group(Columns({3, 3}))}), nullptr, false, quarn_wstring(u"u"));
        for (quarn_uint16 c = 0; c < 4; ++c)
        {
            table->SetDataNeeded(c, false);
        }
        unpivot.SetDataNeeded(3, true);
        EXPECT_FALSE(table->GetDataNeeded(0)) << "the label reads nothing of the source";
        unpivot.SetDataNeeded(0, true);
        EXPECT_TRUE(table->GetDataNeeded(0)) << "a pass-through column is read from its source column";
        unpivot.SetDataNeeded(2, true);
        EXPECT_FALSE(table->GetDataNeeded(1));
        EXPECT_TRUE(table->GetDataNeeded(2));
        EXPECT_TRUE(table->GetDataNeeded(3)) << "the second measure reads C and D";
        unpivot.SetDataNeeded(2, false);
        EXPECT_TRUE(table->GetDataNeeded(2)) << "a measure lets no column go that another may read";
        EXPECT_THROW(unpivot.SetDataNeeded(4, true), QRInvalidArgumentException);
    }

    TEST_F(AEUnpivotTest, GroupsWithoutAliasesNameTheirColumns)
    {
        Support::AutoPtr<AERelationalExpr> source = Source({u"A", u"B", u"X", u"C1", u"C2"});
        Support::AutoPtr<AEUnpivotGroupDefinitionList> groups = Groups({Group(Columns({1, 2})), Group(Columns({3, 4}))});
        AEUnpivot unpivot(std::move(source), {quarn_wstring(u"M1"), quarn_wstring(u"M2")}, {quarn_wstring(u"K")},
                          std::move(groups), nullptr, true, quarn_wstring(u"u"));
        ASSERT_EQ(4, unpivot.GetColumnCount());
        EXPECT_EQ(std::vector<quarn_int32>({0, 1, 1, 2}), unpivot.GetColumnTypes());
        EXPECT_EQ(std::vector<quarn_uint16>({0, 0, 1, 0}), unpivot.GetRetrievalColumnMapping());
        // "B_X" and "C1_C2": the wider of 3 and 5.
        EXPECT_EQ(SQL_WVARCHAR, unpivot.GetColumn(3)->GetMetadata()->GetSqlType());
        EXPECT_EQ(5u, unpivot.GetColumn(3)->GetMetadata()->GetLengthOrIntervalPrecision());
        EXPECT_TRUE(unpivot.IsIncludeNulls());
        EXPECT_EQ(quarn_wstring(u"AEUnpivot: Alias=\"u\" MeasureCols={\"M1\",\"M2\"} UnpivotCols={\"K\"}"),
                  unpivot.GetLogString());
    }

    TEST_F(AEUnpivotTest, AliasValuesAndTheirNulls)
    {
        {
            // Every alias NULL: the unpivot column takes the NULL value's type.
            Support::AutoPtr<AERelationalExpr> source = Source({u"A", u"B", u"C"});
            Support::AutoPtr<AEUnpivotGroupDefinitionList> groups =
                Groups({Group(Columns({1}), Values({Typed(SQL_SMALLINT)})), Group(Columns({2}), Values({Typed(SQL_SMALLINT)}))});
            AEUnpivot unpivot(std::move(source), {quarn_wstring(u"M")}, {quarn_wstring(u"K")}, std::move(groups), nullptr,
                              false, quarn_wstring(u"u"));
            EXPECT_EQ(SQL_SMALLINT, unpivot.GetColumn(2)->GetMetadata()->GetSqlType());
            EXPECT_TRUE(unpivot.GetUnpivotGroupDefinitionList()->GetGroup(0)->HasAliasValues());
        }
        {
            // A NULL beside a typed alias is set aside.
            Support::AutoPtr<AERelationalExpr> source = Source({u"A", u"B", u"C"});
            Support::AutoPtr<AEUnpivotGroupDefinitionList> groups =
                Groups({Group(Columns({1}), Values({Typed(SQL_SMALLINT)})),
                        Group(Columns({2}), Values({Value<UnpivotConstant>(SQL_DOUBLE)}))});
            AEUnpivot unpivot(std::move(source), {quarn_wstring(u"M")}, {quarn_wstring(u"K")}, std::move(groups), nullptr,
                              false, quarn_wstring(u"u"));
            EXPECT_EQ(SQL_DOUBLE, unpivot.GetColumn(2)->GetMetadata()->GetSqlType());
        }
        {
            // Alias values that no common type holds.
            Support::AutoPtr<AERelationalExpr> source = Source({u"A", u"B", u"C"});
            Support::AutoPtr<AEUnpivotGroupDefinitionList> groups =
                Groups({Group(Columns({1}), Values({Value<UnpivotConstant>(SQL_INTEGER)})),
                        Group(Columns({2}), Values({Value<UnpivotConstant>(SQL_TYPE_DATE)}))});
            // The statement fails while it is prepared, with the type clash
            // of the union rules.
            EXPECT_THROW(AEUnpivot(std::move(source), {quarn_wstring(u"M")}, {quarn_wstring(u"K")}, std::move(groups),
                                   nullptr, false, quarn_wstring(u"u")),
                         QRSqlErrorException);
        }
    }

    TEST_F(AEUnpivotTest, GroupDefinitionChildren)
    {
        Support::AutoPtr<AERelationalExpr> source = Source({u"A"});
        SharedPtr<AEUnpivotGroupDefinition> plain = Group(Columns({0}));
        EXPECT_EQ(1u, plain->GetChildCount());
        EXPECT_FALSE(plain->HasAliasValues());
        EXPECT_EQ(plain->GetColumns(), plain->GetChild(0));
        EXPECT_THROW(plain->GetChild(1), QRInvalidArgumentException);
        EXPECT_EQ(quarn_wstring(u"AEUnpivotGroupDefinition"), plain->GetLogString());
        EXPECT_EQ(plain.Get(), plain->GetAsUnpivotGroupDefinition());

        SharedPtr<AEUnpivotGroupDefinition> aliased = Group(Columns({0}), Values({Typed(SQL_INTEGER)}));
        EXPECT_EQ(2u, aliased->GetChildCount());
        EXPECT_EQ(aliased->GetAliasValues(), aliased->GetChild(1));
        EXPECT_EQ(aliased.Get(), aliased->GetAliasValues()->GetParent());
        std::vector<AENode*> pointers;
        aliased->CollectChildPointers(pointers);
        EXPECT_EQ(std::vector<AENode*>({aliased->GetColumns(), aliased->GetAliasValues()}), pointers);
        EXPECT_THROW(AEUnpivotGroupDefinition(Support::AutoPtr<AEValueList>(), Support::AutoPtr<AEValueList>()),
                     QRInvalidArgumentException);
    }

    TEST_F(AEUnpivotTest, CopyReadsItsOwnSource)
    {
        Support::AutoPtr<AERelationalExpr> source = Source({u"A", u"B", u"C"});
        Support::AutoPtr<AERelationalExpr> unpivot(new AEUnpivot(std::move(source), {quarn_wstring(u"M")},
                                                                 {quarn_wstring(u"K")},
                                                                 Groups({Group(Columns({1})), Group(Columns({2}))}), nullptr,
                                                                 true, quarn_wstring(u"u")));
        AEQuery query(std::move(unpivot));
        Support::AutoPtr<AEQuery> copy(query.Clone());
        AEUnpivot* original = query.GetOperand()->GetAsRelationalExpr()->GetAsUnpivot();
        AEUnpivot* copied = copy->GetOperand()->GetAsRelationalExpr()->GetAsUnpivot();
        ASSERT_NE(original, copied);
        EXPECT_EQ(original->GetColumnTypes(), copied->GetColumnTypes());
        EXPECT_EQ(original->GetRetrievalColumnMapping(), copied->GetRetrievalColumnMapping());
        EXPECT_EQ(original->GetPassThroughColumns(), copied->GetPassThroughColumns());
        EXPECT_TRUE(copied->IsIncludeNulls());
        EXPECT_EQ(original->GetLogString(), copied->GetLogString());
        EXPECT_NE(original->GetColumn(1), copied->GetColumn(1));
        EXPECT_EQ(quarn_wstring(u"M"), ColumnName(copied->GetColumn(1)));
        EXPECT_EQ(copied, copied->GetUnpivotGroupDefinitionList()->GetParent());
        // The copied groups' columns read the copied source, not the original.
        AEColumn* groupColumn =
            copied->GetUnpivotGroupDefinitionList()->GetGroup(1)->GetColumns()->GetChild(0)->GetAsValueExpr()->GetAsColumn();
        EXPECT_EQ(copied->GetOperand(), groupColumn->GetNamedRelationalExpr());
        EXPECT_EQ(2, groupColumn->GetColumnNum());
    }

    TEST_F(AEUnpivotTest, PivotColumnNameAndChildren)
    {
        AEPivotColumn entry(Arguments({Typed(SQL_INTEGER)}));
        EXPECT_EQ(quarn_wstring(u"AEPivotColumn"), entry.GetLogString());
        EXPECT_TRUE(entry.GetName().IsNull());
        EXPECT_THROW(entry.SetName(quarn_wstring(u"")), QRInvalidArgumentException);
        EXPECT_TRUE(entry.GetName().IsNull());
        entry.SetName(quarn_wstring(u"q1"));
        EXPECT_EQ(quarn_wstring(u"AEPivotColumn: q1"), entry.GetLogString());
        EXPECT_THROW(entry.SetName(quarn_wstring()), QRInvalidArgumentException);
        EXPECT_EQ(quarn_wstring(u"q1"), entry.GetName());
        EXPECT_EQ(entry.GetOperand(), entry.GetChild(0));
        EXPECT_EQ(&entry, entry.GetOperand()->GetParent());
        EXPECT_THROW(entry.GetChild(1), QRInvalidArgumentException);
        EXPECT_EQ(AE_NT_PIVOTCOLUMN, entry.GetNodeType());
        EXPECT_THROW(AEPivotColumn(SharedPtr<AEValueList>()), QRInvalidArgumentException);

        Support::AutoPtr<AEPivotColumn> copy(entry.Clone());
        EXPECT_EQ(quarn_wstring(u"q1"), copy->GetName());
        EXPECT_NE(entry.GetOperand(), copy->GetOperand());
        EXPECT_EQ(copy.Get(), copy->GetOperand()->GetParent());
        EXPECT_EQ(1u, copy->GetOperand()->GetChildCount());
    }

    TEST_F(AEUnpivotTest, EntryAndGroupListsCopyTheirElements)
    {
        AEPivotColumnList entries;
        EXPECT_THROW(entries.AddNode(SharedPtr<AEPivotColumn>()), QRInvalidArgumentException);
        SharedPtr<AEPivotColumn> first(new AEPivotColumn(Arguments({Typed(SQL_INTEGER)})));
        first->SetName(quarn_wstring(u"a"));
        EXPECT_EQ(0u, entries.AddNode(first));
        EXPECT_EQ(1u, entries.AddNode(SharedPtr<AEPivotColumn>(new AEPivotColumn(Arguments({Typed(SQL_INTEGER)})))));
        EXPECT_EQ(&entries, first->GetParent());
        EXPECT_THROW(entries.GetChild(2), QRInvalidArgumentException);
        EXPECT_EQ(quarn_wstring(u"AEPivotColumnList"), entries.GetLogString());

        Support::AutoPtr<AEPivotColumnList> copy(entries.Clone());
        ASSERT_EQ(2u, copy->GetChildCount());
        EXPECT_NE(first.Get(), copy->GetPivotColumn(0));
        EXPECT_EQ(quarn_wstring(u"a"), copy->GetPivotColumn(0)->GetName());
        EXPECT_TRUE(copy->GetPivotColumn(1)->GetName().IsNull());
        EXPECT_EQ(copy.Get(), copy->GetPivotColumn(1)->GetParent());

        Support::AutoPtr<AERelationalExpr> source = Source({u"A", u"B"});
        Support::AutoPtr<AEUnpivotGroupDefinitionList> groups = Groups({Group(Columns({0})), Group(Columns({1}))});
        EXPECT_EQ(quarn_wstring(u"AEUnpivotGroupDefinitionList"), groups->GetLogString());
        Support::AutoPtr<AEUnpivotGroupDefinitionList> groupCopy(groups->Clone());
        ASSERT_EQ(2u, groupCopy->GetChildCount());
        EXPECT_NE(groups->GetGroup(1), groupCopy->GetGroup(1));
        EXPECT_EQ(groupCopy.Get(), groupCopy->GetGroup(1)->GetParent());
    }
}
}
