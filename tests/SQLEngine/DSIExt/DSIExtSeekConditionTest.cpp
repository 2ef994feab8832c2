// Seek conditions against an index's capabilities, the column conditions
// with their bounds and members, and the index list's lookup by name.
#include "SQLEngine/Core/DSIExtSeekCondition.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "SQLEngine/Core/DSIExtIndex.h"
#include "SQLEngine/Core/DSIExtIndexColumn.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SupportSingletonFactory.h"

#include <sql.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
    using namespace Quarn;
    using namespace Quarn::SQLEngine;
    using namespace Quarn::Support;

    // The key of an engine refusal: the invalid-argument or the
    // invalid-operation key, and the operation's name for the latter.
    std::string RefusalOf(const std::function<void()>& in_call)
    {
        try
        {
            in_call();
        }
        catch (const ErrorException& e)
        {
            std::string key;
            e.GetLocalizableDiagnostic().GetMessageKey().GetAsAnsiString(key);
            // The operation name is appended for this key alone, so an invalid argument yields
            // just "InvalidArgument" while a refused SetSegment yields
            // "InvalidOperation:SetSegment".
            if (key == "InvalidOperation" && !e.GetParameterTexts().empty())
            {
                std::string operation;
                e.GetParameterTexts()[0].GetAsAnsiString(operation);
                return key + ":" + operation;
            }
            return key;
        }
        // A call that throws nothing gets a text that matches no expected key, so a missing
        // refusal fails the comparison. Exceptions of other types are not caught here and reach
        // the test framework.
        return "none";
    }

    // An index over INTEGER key columns whose capabilities the test sets.
    class ScriptedIndex : public DSIExtIndexMetadata
    {
    public:
        ScriptedIndex(const char* in_name, size_t in_keyColumns, bool in_partial)
            : m_name(in_name), m_partial(in_partial), m_table(true)
        {
            SupportSingletonFactory factories;
            // The factory is held process-wide, so the first index built installs it and later
            // ones reuse it. It must be in place before the loop below asks it for column types.
            if (!SingletonWrapperT<SqlTypeMetadataFactory>::HasInstance())
            {
                SingletonWrapperT<SqlTypeMetadataFactory>::SetInstance(
                    factories.CreateSqlTypeMetadataFactory(ENC_UTF8, ENC_UTF16_LE));
            }
            // Key columns are named by their position, "0", "1" and so on. Both metadata objects
            // are moved into the column, so each pass needs a fresh pair.
            for (size_t i = 0; i < in_keyColumns; ++i)
            {
                AutoPtr<DSI::DSIColumnMetadata> metadata(new DSI::DSIColumnMetadata());
                metadata->m_name = quarn_wstring(std::to_string(i).c_str());
                AutoPtr<SqlTypeMetadata> type(
                    SingletonWrapperT<SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(SQL_INTEGER));
                m_table.AddColumn(new DSI::DSIColumn(std::move(type), std::move(metadata)));
            }
            // The index columns are built from the columns m_table holds, so the table has to be
            // filled first. Members are destroyed in reverse order of declaration, so m_columns
            // goes before m_table; keep m_table declared first.
            for (quarn_uint16 i = 0; i < in_keyColumns; ++i)
            {
                m_columns.emplace_back(m_table.GetColumn(i), DSIEXT_SORT_ASCENDING);
            }
        }

        DSIExtIndexMetadata* GetSeekMetadata() override { return this; }
        const std::vector<DSIExtIndexColumn>& GetIndexColumns() override { return m_columns; }
        quarn_wstring GetName() override { return quarn_wstring(m_name.c_str()); }
        quarn_int16 GetType() override { return 3; }
        bool IsPrimaryKey() override { return false; }
        bool IsUnique() override { return false; }
        bool IsSeekable() override { return true; }
        bool SupportsNullKeySeek(quarn_uint16) override { return false; }
        bool CanProduceTableBookmarks() override { return false; }
        const std::map<quarn_uint16, quarn_uint16>& GetColumnMap() override { return m_map; }
        // Ranges are the one kind supported, on key columns 0 and 1, and only for a partial index.
        // The constructor's checks depend on this: with two leading segments the range falls on
        // key column 2 and is refused.
        bool SupportsColumnCondition(DSIExtColumnConditionKind in_kind, quarn_uint16 in_keyColumn) override
        {
            return m_partial && (DSIEXT_CONDITION_RANGE == in_kind) && (in_keyColumn <= 1);
        }
        bool CanProduceSortedBookmarks() override { return false; }
        // The same flag drives range support and partial key seeks, so an index built with false
        // requires a segment for every key column and takes no last condition.
        bool SupportsPartialKeySeek() override { return m_partial; }
        quarn_uint32 GetUpdateSupport() override { return 0; }
        quarn_uint32 GetUpsertSupport() override { return 0; }
        quarn_uint32 GetDeleteSupport() override { return 0; }

        std::string m_name;
        bool m_partial;
        DSI::DSIResultSetColumns m_table;
        std::vector<DSIExtIndexColumn> m_columns;
        std::map<quarn_uint16, quarn_uint16> m_map;
    };

    Quarn::Support::AutoPtr<DSIExtColumnCondition> RangeOn(ScriptedIndex& in_index, DSIExtBoundKind in_lower,
                                                   DSIExtBoundKind in_upper)
    {
        // The metadata is that of key column 0 whichever key column the range ends up on. This
        // works because all key columns share the INTEGER type.
        return Quarn::Support::AutoPtr<DSIExtColumnCondition>(
            new DSIExtColumnRangeCondition(in_index.m_columns[0].GetMetadata(), in_lower, in_upper));
    }
}

TEST(DSIExtSeekConditionTest, SegmentCountAndLastConditionAreCheckedAgainstTheIndex)
{
    ScriptedIndex partial("p", 3, true);
    // No segments and no last condition leave nothing to seek on, which is refused even where
    // partial keys are supported.
    EXPECT_EQ("InvalidArgument", RefusalOf([&] { DSIExtSeekCondition(&partial, 0, nullptr); }));
    // With zero segments the range applies to key column 0, so a last condition alone is enough
    // for a seek.
    DSIExtSeekCondition rangeOnly(&partial, 0, RangeOn(partial, DSIEXT_BOUND_INCLUSIVE, DSIEXT_BOUND_NONE));
    EXPECT_TRUE(rangeOnly.HasLastColumnCondition());
    // a = 1 AND b > 5: one segment, a range on key column 1.
    DSIExtSeekCondition aThenB(&partial, 1, RangeOn(partial, DSIEXT_BOUND_EXCLUSIVE, DSIEXT_BOUND_NONE));
    EXPECT_EQ(DSIEXT_BOUND_EXCLUSIVE, aThenB.GetLastColumnCondition()->GetAsColumnRange()->GetMinimumType());
    // No range support on key column 2.
    EXPECT_EQ("InvalidArgument", RefusalOf([&] {
                  // The number of segments is also the position of the column that the last
                  // condition restricts: two segments cover columns 0 and 1, leaving the range on
                  // column 2.
                  DSIExtSeekCondition(&partial, 2, RangeOn(partial, DSIEXT_BOUND_INCLUSIVE, DSIEXT_BOUND_NONE));
              }));
    // Four segments exceed the three key columns; partial key support lowers the minimum, not the
    // maximum.
    EXPECT_EQ("InvalidArgument", RefusalOf([&] { DSIExtSeekCondition(&partial, 4, nullptr); }));

    ScriptedIndex full("f", 2, false);
    // Without partial key support the one accepted form is a full key: two segments for two
    // columns and no last condition.
    DSIExtSeekCondition both(&full, 2, nullptr);
    EXPECT_FALSE(both.HasLastColumnCondition());
    EXPECT_EQ("InvalidArgument", RefusalOf([&] { DSIExtSeekCondition(&full, 1, nullptr); }));
    EXPECT_EQ("InvalidArgument", RefusalOf([&] {
                  // A range on the second column does not stand in for its missing segment when
                  // the index supports neither partial keys nor ranges.
                  DSIExtSeekCondition(&full, 1, RangeOn(full, DSIEXT_BOUND_INCLUSIVE, DSIEXT_BOUND_NONE));
              }));
    // Reading or taking an absent last condition throws instead of returning null, so callers have
    // to ask HasLastColumnCondition first.
    EXPECT_EQ("InvalidOperation:GetLastColumnCondition", RefusalOf([&] { both.GetLastColumnCondition(); }));
    EXPECT_EQ("InvalidOperation:TakeLastColumnCondition", RefusalOf([&] { both.TakeLastColumnCondition(); }));
}

TEST(DSIExtSeekConditionTest, SegmentsCopyOrReferenceTheirValues)
{
    ScriptedIndex full("f", 2, false);
    DSIExtSeekCondition condition(&full, 2, nullptr);
    quarn_int32 value = 5;
    // With the last argument false the segment copies the four bytes, so changing value to 6
    // afterwards still leaves 5 in the segment. With true it refers to the caller's buffer, which
    // must then outlive its use.
    condition.SetSegment(0, {&value, 4}, false);
    value = 6;
    EXPECT_EQ(5, *static_cast<const quarn_int32*>(condition.GetSegments()[0].m_data));
    // A null pointer with length zero is a valid segment value and is kept as given, not replaced
    // by an empty buffer.
    condition.SetSegment(1, {nullptr, 0}, true);
    EXPECT_EQ(nullptr, condition.GetSegments()[1].m_data);
    EXPECT_EQ(0u, condition.GetSegments()[1].m_length);
    // Two segments make positions 0 and 1 valid. Position 2 is reported as an invalid operation,
    // not as an invalid argument.
    EXPECT_EQ("InvalidOperation:SetSegment", RefusalOf([&] { condition.SetSegment(2, {&value, 4}, false); }));

    Quarn::Support::AutoPtr<DSIExtColumnCondition> notNull(new DSIExtSimpleColumnCondition());
    ScriptedIndex partial("p", 2, true);
    // One segment for two key columns is accepted without a last condition because this index
    // supports partial keys. That leaves room for the setter to add one later.
    DSIExtSeekCondition open(&partial, 1, nullptr);
    EXPECT_EQ("InvalidArgument", RefusalOf([&] { open.SetLastColumnCondition(nullptr); }));
    // The setter takes a not-null condition although ScriptedIndex reports support for ranges
    // alone. What is checked here is ownership and the limit of one condition, not the index's
    // capabilities.
    open.SetLastColumnCondition(std::move(notNull));
    EXPECT_EQ("InvalidOperation:SetLastColumnCondition",
              RefusalOf([&] { open.SetLastColumnCondition(Quarn::Support::MakeAutoPtr<DSIExtSimpleColumnCondition>()); }));
    // Taking hands ownership to the caller and leaves the seek condition without a last condition.
    // The returned pointer is a temporary, so the condition is freed once this statement ends.
    EXPECT_EQ(DSIEXT_CONDITION_NOT_NULL, open.TakeLastColumnCondition()->GetKind());
    EXPECT_FALSE(open.HasLastColumnCondition());
}

TEST(DSIExtSeekConditionTest, RangesPrefixesAndSetsRefuseWhatTheyCannotHold)
{
    ScriptedIndex index("i", 1, true);
    // The type belongs to the index's column and is only borrowed here; index is declared first
    // and so outlives the conditions built on it.
    SqlTypeMetadata* type = index.m_columns[0].GetMetadata();
    // A range needs at least one bound. The same rule makes the setter further down refuse to
    // remove the only bound.
    EXPECT_EQ("InvalidArgument", RefusalOf([&] { DSIExtColumnRangeCondition(type, DSIEXT_BOUND_NONE, DSIEXT_BOUND_NONE); }));

    DSIExtColumnRangeCondition upperOnly(type, DSIEXT_BOUND_NONE, DSIEXT_BOUND_INCLUSIVE);
    EXPECT_EQ(nullptr, upperOnly.GetMinimum());
    // The bound kind fixed at construction decides which values may be set: a range without a
    // minimum refuses a minimum value, and its getter returns null.
    EXPECT_EQ("InvalidOperation:SetMinimumSegment", RefusalOf([&] {
                  quarn_int32 v = 1;
                  upperOnly.SetMinimumSegment({&v, 4}, false);
              }));
    DSIExtColumnRangeCondition lowerOnly(type, DSIEXT_BOUND_INCLUSIVE, DSIEXT_BOUND_NONE);
    // Dropping the minimum would leave no bound at all. The two checks that follow show that the
    // refused call left both bound kinds unchanged.
    EXPECT_EQ("InvalidArgument", RefusalOf([&] { lowerOnly.SetMinimumType(DSIEXT_BOUND_NONE); }));
    EXPECT_EQ(DSIEXT_BOUND_INCLUSIVE, lowerOnly.GetMinimumType());
    EXPECT_EQ(DSIEXT_BOUND_NONE, lowerOnly.GetMaximumType());

    DSIExtColumnRangeCondition between(type, DSIEXT_BOUND_INCLUSIVE, DSIEXT_BOUND_EXCLUSIVE);
    quarn_int32 low = 1;
    quarn_int32 high = 9;
    // The minimum is referenced and the maximum copied, so that Clone is tried on both forms.
    between.SetMinimumSegment({&low, 4}, true);
    between.SetMaximumSegment({&high, 4}, false);
    Quarn::Support::AutoPtr<DSIExtColumnCondition> copy = between.Clone();
    low = 2;
    high = 8;
    // The clone was made while low was 1 and still reads 1 after low became 2, so cloning copies
    // even a referenced value and the clone does not depend on the caller's buffer.
    EXPECT_EQ(1, *static_cast<const quarn_int32*>(copy->GetAsColumnRange()->GetMinimum()->GetData()));
    EXPECT_EQ(9, *static_cast<const quarn_int32*>(copy->GetAsColumnRange()->GetMaximum()->GetData()));

    EXPECT_EQ("InvalidArgument", RefusalOf([] { DSIExtColumnPrefixCondition(quarn_wstring("")); }));
    DSIExtColumnPrefixCondition prefix(quarn_wstring("ab"));
    // The conversions check the actual kind and throw on a mismatch, so a caller cannot test for a
    // kind by comparing the result with null.
    EXPECT_EQ("InvalidOperation:GetAsColumnRange", RefusalOf([&] { prefix.GetAsColumnRange(); }));
    EXPECT_EQ(quarn_wstring("ab"), prefix.Clone()->GetAsColumnPrefix()->GetPrefix());

    DSIExtColumnInSetCondition set(type);
    quarn_int32 members[3] = {3, 4, 5};
    EXPECT_EQ("InvalidArgument", RefusalOf([&] { set.SetKeyData({}, false); }));
    // One null member makes the whole list invalid, even though the first member is usable.
    EXPECT_EQ("InvalidArgument", RefusalOf([&] { set.SetKeyData({{&members[0], 4}, {nullptr, 0}}, false); }));
    set.SetKeyData({{&members[0], 4}, {&members[1], 4}, {&members[2], 4}}, false);
    // A second call replaces the members instead of adding to them: three values, then one, leave
    // a single segment holding 5.
    set.SetKeyData({{&members[2], 4}}, false);
    ASSERT_EQ(1u, set.GetSegments().size());
    // The clone is a temporary that lives until the end of the full expression, so its segment may
    // be read here but not kept.
    EXPECT_EQ(5, *static_cast<const quarn_int32*>(set.Clone()->GetAsColumnInSet()->GetSegments()[0].m_data));
}

TEST(DSIExtSeekConditionTest, IndexListFindsNamesByItsLetterCaseRule)
{
    for (bool caseSensitive : {true, false})
    {
        DSIExtIndexMetadataList list(caseSensitive);
        list.AddIndexMetadata(Quarn::Support::MakeAutoPtr<ScriptedIndex>("ByName", 1, false));
        list.AddIndexMetadata(Quarn::Support::MakeAutoPtr<ScriptedIndex>("Other", 1, false));
        // The start value is a position the two-entry list cannot have, so reading 1 afterwards
        // proves that the lookup wrote it.
        quarn_uint32 position = 99;
        EXPECT_TRUE(list.FindByName(quarn_wstring("Other"), position));
        EXPECT_EQ(1u, position);
        // "BYNAME" differs from the stored "ByName" in case alone: the case-insensitive list finds
        // it and the case-sensitive one returns null.
        EXPECT_EQ(!caseSensitive, nullptr != list.FindByName(quarn_wstring("BYNAME")));
        EXPECT_EQ(nullptr, list.FindByName(quarn_wstring("missing")));
        // Two entries occupy positions 0 and 1, so 2 is the first invalid position. An unknown
        // name gives null, but an invalid position throws.
        EXPECT_EQ("InvalidArgument", RefusalOf([&] { list.GetIndexMetadata(2); }));
    }
}

TEST(DSIExtSeekConditionTest, AnOpenedIndexWithoutABookmarkRefusesToGiveOne)
{
    // These overrides are inert and exist to make the type concrete. GetTableBookmark is left
    // alone, so the call below reaches the base class's refusal.
    struct NoBookmarkIndex : DSIExtIndex
    {
        void Open() override {}
        void Close() override {}
        void DeleteRow() override {}
        IBookmarkOrdering* GetBookmarkOrdering() override { return nullptr; }
        DSIExtIndexMetadata* GetMetadata() override { return nullptr; }
        bool MoveNext() override { return false; }
        void OnFinishDMLBatch(Quarn::Support::AutoPtr<DSI::IResult>&) override {}
        void OnFinishRowUpdate() override {}
        void OnStartDMLBatch(quarn_int32, quarn_signed_native, const std::vector<quarn_uint16>&) override {}
        void OnStartRowUpdate() override {}
        bool RetrieveData(quarn_uint16, SqlData*, quarn_signed_native, quarn_signed_native) override { return false; }
        bool WriteData(quarn_uint16, SqlData*, quarn_signed_native, bool) override { return false; }
        void RestartSeek() override {}
        bool ProducesSortedBookmarks() override { return false; }
        void Seek(DSIExtSeekCondition*) override {}
    } index;
    EXPECT_EQ("InvalidOperation:GetTableBookmark", RefusalOf([&] { index.GetTableBookmark(); }));
}
