// The simple table base: data-needed flags, movement in the table's own
// order and through a bookmark source, cursor types and the refusing
// defaults of the write operations.
#include "SQLEngine/Core/DSIExtSimpleResultSet.h"

#include "DSI/Core/DSIException.h"
#include "SQLEngine/Core/DSIExtBookmarkSource.h"
#include "SQLEngine/Core/DSIExtIndex.h"
#include "SQLEngine/ETree/IBookmarkComparator.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
    using namespace Quarn;
    using namespace Quarn::SQLEngine;

    // The colon is added even when the refusal carries no parameter, so such a key ends in a bare
    // colon. A call that throws nothing yields "none", which no expected text equals.
    std::string KeyAndFirstParameter(const std::function<void()>& in_call)
    {
        try
        {
            in_call();
        }
        catch (const Support::ErrorException& e)
        {
            std::string key;
            e.GetLocalizableDiagnostic().GetMessageKey().GetAsAnsiString(key);
            std::string parameter;
            if (!e.GetParameterTexts().empty())
            {
                e.GetParameterTexts()[0].GetAsAnsiString(parameter);
            }
            return key + ":" + parameter;
        }
        return "none";
    }

    // Three rows of its own; bookmarks are one byte, the row number, and
    // only even rows can be reached.
    class CountingTable : public DSIExtSimpleResultSet
    {
    public:
        // A bookmark size of 0 stands for a table without bookmarks, which makes the base refuse a
        // bookmark source; the tests pass 1 to allow one.
        explicit CountingTable(quarn_uint16 in_bookmarkSize) : m_bookmarkSize(in_bookmarkSize) {}

        bool HasRowCount() override { return false; }
        DSI::IColumns* GetSelectColumns() override { return nullptr; }
        void GetCatalogName(quarn_wstring&) override {}
        void GetSchemaName(quarn_wstring&) override {}
        void GetTableName(quarn_wstring&) override {}
        quarn_uint16 GetBookmarkSize() override { return m_bookmarkSize; }
        bool GotoBookmark(const quarn_uint8* in_bookmark) override
        {
            // The attempt is recorded before it is judged, so m_visited also lists rejected
            // bookmarks. Returning false makes the base go on to the next bookmark instead of
            // failing the move.
            m_visited.push_back(*in_bookmark);
            return 0 == (*in_bookmark % 2);
        }
        using DSIExtSimpleResultSet::OnStartDMLBatch;
        // Overriding this short form would hide the base's overload that takes a column list; the
        // using declaration above keeps that one callable on the table.
        void OnStartDMLBatch(quarn_int32 in_kind, quarn_signed_native) override { m_startedKind = in_kind; }

        std::vector<int> m_visited;
        int m_ownRow = -1;
        int m_closes = 0;
        quarn_int32 m_startedKind = -1;

    protected:
        void DoCloseCursor() override { ++m_closes; }
        void MoveToBeforeFirstRow() override { m_ownRow = -1; }
        // Starting from -1, the row becomes 0, 1 and 2 with success and 3 with failure, which
        // gives three rows.
        bool MoveToNextRow() override { return ++m_ownRow < 3; }

    private:
        quarn_uint16 m_bookmarkSize;
    };

    class ByteComparator : public IBookmarkComparator
    {
    public:
        quarn_int32 Compare(const void* in_left, quarn_uint32, const void* in_right, quarn_uint32) override
        {
            // Both bytes are promoted to int before the subtraction, so 1 against 3 gives -2 and
            // does not wrap. The lengths are ignored because bookmarks here are one byte long.
            return *static_cast<const quarn_uint8*>(in_left) - *static_cast<const quarn_uint8*>(in_right);
        }
        quarn_uint16 GetBookmarkLength() override { return 1; }
        bool CanOrderBookmarks() override { return true; }
    };

    class ListSource : public DSIExtBookmarkSource
    {
    public:
        // The base is constructed before m_byteComparator, so its constructor may store this
        // address but must not call through it.
        explicit ListSource(std::vector<quarn_uint8> in_bookmarks) :
            DSIExtBookmarkSource(&m_byteComparator), m_bookmarks(std::move(in_bookmarks))
        {
        }

        bool AreBookmarksSorted() override { return false; }
        bool GetBookmarkSourceFlag() override { return false; }

        bool MoveNext() override
        {
            if (++m_position >= static_cast<int>(m_bookmarks.size()))
            {
                // Clearing the current bookmark at the end keeps the last one from being read
                // again once the list has run out.
                m_currentBookmark = nullptr;
                return false;
            }
            // The pointer leads into m_bookmarks, which must not be resized while a bookmark is
            // current.
            m_currentBookmark = &m_bookmarks[m_position];
            return true;
        }
        bool Reset() override
        {
            // Position -1 lets the next MoveNext start at index 0, and there is no current
            // bookmark until then.
            m_position = -1;
            m_currentBookmark = nullptr;
            return false;
        }

    private:
        ByteComparator m_byteComparator;
        std::vector<quarn_uint8> m_bookmarks;
        int m_position = -1;
    };
}

TEST(DSIExtSimpleResultSetTest, DataNeededFlagsGrowToTheColumnAsked)
{
    CountingTable table(0);
    // Asking about a column that was never set answers false and does not fail.
    EXPECT_FALSE(table.GetDataNeeded(3));
    table.SetDataNeeded(5, false);
    EXPECT_FALSE(table.GetDataNeeded(5));
    // Setting column 5 must not mark the columns before it, and column 6, beyond those set so far,
    // still reads false.
    table.SetDataNeeded(5, true);
    for (quarn_uint16 column = 0; column < 5; ++column)
    {
        EXPECT_FALSE(table.GetDataNeeded(column));
    }
    EXPECT_TRUE(table.GetDataNeeded(5));
    EXPECT_FALSE(table.GetDataNeeded(6));
}

TEST(DSIExtSimpleResultSetTest, MovesInItsOwnOrderOrThroughReachableBookmarks)
{
    CountingTable table(1);
    // A direction other than next is refused, with the direction as the parameter. The refusal
    // does not move the cursor, since the loop below still counts all three rows.
    EXPECT_EQ("ResultSetTraverseDirNotSupported:1", KeyAndFirstParameter([&] { table.Move(1, 0); }));
    int rows = 0;
    while (table.Move(DSI::DSI_DIR_NEXT, 0))
    {
        ++rows;
    }
    EXPECT_EQ(3, rows);
    table.Reset();
    // Reset has to rewind two positions, the base's row counter and the table's own row; each is
    // checked separately.
    EXPECT_EQ(-1, table.GetCurrentRow());
    EXPECT_EQ(-1, table.m_ownRow);

    // Rows 1 and 3 are odd and rejected, so a single Move goes through both and stops at 4. The
    // next Move tries 5, rejects it and finds the source exhausted.
    ListSource source({1, 3, 4, 5});
    table.SetBookmarkSource(&source);
    EXPECT_TRUE(table.Move(DSI::DSI_DIR_NEXT, 0));
    EXPECT_EQ((std::vector<int>{1, 3, 4}), table.m_visited);
    // Rejected one after another until the source runs out: no failure.
    EXPECT_FALSE(table.Move(DSI::DSI_DIR_NEXT, 0));
    // Reset rewinds the bookmark source as well. Without that the source would stay at its end and
    // the next Move would find nothing.
    table.Reset();
    EXPECT_TRUE(table.Move(DSI::DSI_DIR_NEXT, 0));

    // Closing drops the source: the table's own order again.
    table.CloseCursor();
    EXPECT_EQ(1, table.m_closes);
    // Entries from the earlier moves are removed so that an empty list afterwards proves
    // GotoBookmark was not called again.
    table.m_visited.clear();
    table.Reset();
    EXPECT_TRUE(table.Move(DSI::DSI_DIR_NEXT, 0));
    EXPECT_TRUE(table.m_visited.empty());
}

TEST(DSIExtSimpleResultSetTest, BookmarkSourcesNeedBookmarksAndOnlyForwardCursorsAreTaken)
{
    CountingTable table(0);
    ListSource source({0});
    EXPECT_EQ("InvalidOperation:SetBookmarkSource", KeyAndFirstParameter([&] { table.SetBookmarkSource(&source); }));
    // Null is accepted even without bookmark support, because it asks for the table's own order.
    table.SetBookmarkSource(nullptr);
    EXPECT_TRUE(table.Move(DSI::DSI_DIR_NEXT, 0));

    table.SetCursorType(DSI::DSI_FORWARD_ONLY);
    EXPECT_EQ("CursorTypeNotSupported:1", KeyAndFirstParameter([&] { table.SetCursorType(1); }));
    // The source has not been moved yet, so it has no current bookmark and refuses to give one.
    EXPECT_EQ("InvalidOperation:GetBookmark", KeyAndFirstParameter([&] { source.GetBookmark(); }));
}

TEST(DSIExtSimpleResultSetTest, WritesRefuseUntilOverriddenAndBatchesReachTheShortForm)
{
    CountingTable table(0);
    // With an empty column list the base forwards to the two-argument form, which records the
    // kind. The call below, which lists column 0, is refused instead.
    table.OnStartDMLBatch(DSIEXT_DML_UPDATE, -1, std::vector<quarn_uint16>{});
    EXPECT_EQ(DSIEXT_DML_UPDATE, table.m_startedKind);
    EXPECT_EQ("InvalidOperation:OnStartDMLBatch",
              KeyAndFirstParameter([&] { table.OnStartDMLBatch(DSIEXT_DML_INSERT, 1, std::vector<quarn_uint16>{0}); }));
    // Each name is both the method called and the parameter expected in its refusal. The lambdas
    // capture table by reference and run in the loop below. GotoBookmark is called with its class
    // name to bypass the override in CountingTable, which would dereference the null bookmark.
    const std::pair<const char*, std::function<void()>> refusals[] = {
        {"AppendRow", [&] { table.AppendRow(); }},
        {"DeleteRow", [&] { table.DeleteRow(); }},
        {"WriteData", [&] { table.WriteData(0, nullptr, 0, false); }},
        {"OpenIndex", [&] {
             Quarn::Support::AutoPtr<DSIExtIndex> index;
             table.OpenIndex(index, nullptr, false, false);
         }},
        {"BulkFetch", [&] { table.BulkFetch(1, nullptr); }},
        {"GotoBookmark", [&] { table.IBookmarkable::GotoBookmark(nullptr); }},
    };
    for (const auto& [name, call] : refusals)
    {
        EXPECT_EQ(std::string("InvalidOperation:") + name, KeyAndFirstParameter(call));
    }
    Quarn::Support::AutoPtr<DSI::IResult> result;
    // Finishing a batch is not refused by default, unlike the writes above; it leaves the result
    // pointer null.
    table.OnFinishDMLBatch(result);
    EXPECT_EQ(nullptr, result);
    EXPECT_EQ(DSI::RESULT_SET, table.GetResultType());
    EXPECT_FALSE(table.IsOffsetSupported());
}
