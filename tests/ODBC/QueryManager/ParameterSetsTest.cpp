// Parameter rows and the data store's dense set numbers, and the status set
// kept over them.

#include <gtest/gtest.h>

#include <vector>

#include "DSI/Core/DSIException.h"
#include "ODBC/QueryManager/ParameterSetStatusSet.h"
#include "ODBC/QueryManager/ParameterSets.h"

using Quarn::ODBC::ParameterSets;
using Quarn::ODBC::ParameterSetStatusSet;
using namespace Quarn::DSI;

namespace
{
    // One letter per row keeps the operation arrays below readable: P hands a row to the data
    // store, X leaves it out.
    constexpr SQLUSMALLINT P = SQL_PARAM_PROCEED;
    constexpr SQLUSMALLINT X = SQL_PARAM_IGNORE;

    // Collects the zero-based application rows in the order the iterator gives them. With
    // in_firstDelivered set, the iterator starts behind the first row that proceeds, so rows 0, 3,
    // 4 come back as 3, 4.
    std::vector<quarn_uint32> Walk(const ParameterSets& in_sets, bool in_firstDelivered = false)
    {
        ParameterSets::Iterator it(in_sets, in_firstDelivered);
        std::vector<quarn_uint32> rows;
        quarn_uint32 row = 0;
        while (it.GetNextParameterSet(row))
        {
            rows.push_back(row);
        }
        return rows;
    }
}

TEST(ParameterSetsTest, IgnoredRowsAreLeftOutOfTheDenseNumbering)
{
    // Rows 0, 3 and 4 proceed, which makes two runs of neighbouring rows: row 0 alone, and rows 3
    // to 4. The ignored row 5 at the end adds no chunk.
    const SQLUSMALLINT ops[] = {P, X, X, P, P, X};
    ParameterSets sets(6, ops, true);
    ASSERT_EQ(2u, sets.GetChunks().size());
    EXPECT_EQ(3u, sets.GetChunks()[1].StartOffset);
    EXPECT_EQ(2u, sets.GetChunks()[1].Count);
    // FirstDataStoreSet counts the sets ahead of the chunk and is therefore zero-based, while the
    // mapping calls number sets from 1: this chunk holds sets 2 and 3.
    EXPECT_EQ(1u, sets.GetChunks()[1].FirstDataStoreSet);
    EXPECT_EQ(6u, sets.GetTotalNumParameterSets());
    EXPECT_EQ(3u, sets.GetNumParameterSets());

    // Out of order, so the cached chunk has to be looked up again.
    EXPECT_EQ(5, sets.MapDSIIParameterSetToApplicationParameterSet(3));
    EXPECT_EQ(1, sets.MapDSIIParameterSetToApplicationParameterSet(1));
    EXPECT_EQ(4, sets.MapDSIIParameterSetToApplicationParameterSet(2));
    // Three sets are handed out, so number 4 belongs to no row and is answered with -2 instead of
    // an exception.
    EXPECT_EQ(-2, sets.MapDSIIParameterSetToApplicationParameterSet(4));
    // Diagnostics without a row keep their 0 and -1.
    EXPECT_EQ(0, sets.MapDSIIParameterSetToApplicationParameterSet(0));
    EXPECT_EQ(-1, sets.MapDSIIParameterSetToApplicationParameterSet(-1));
    EXPECT_EQ(5u, sets.MapDSIIParameterSetToApplicationParameterSetStrict(3));

    // This direction takes a zero-based row and returns a one-based set, so the two mappings are
    // not plain inverses: set 2 gives row number 4, and 1 has to be subtracted before row 3 gives
    // set 2 again.
    EXPECT_EQ(1u, sets.MapApplicationParameterSetToDSIIParameterSet(0));
    EXPECT_EQ(2u, sets.MapApplicationParameterSetToDSIIParameterSet(3));
    EXPECT_EQ(3u, sets.MapApplicationParameterSetToDSIIParameterSet(4));

    EXPECT_EQ((std::vector<quarn_uint32>{0, 3, 4}), Walk(sets));
    EXPECT_EQ((std::vector<quarn_uint32>{3, 4}), Walk(sets, true));

    // A copy answers alike, with its own cache.
    ParameterSets copy(sets);
    EXPECT_EQ(4, copy.MapDSIIParameterSetToApplicationParameterSet(2));
}

TEST(ParameterSetsTest, SizesWithoutAnOperationArray)
{
    struct Case
    {
        SQLULEN m_size;
        bool m_hasParameters;
        quarn_uint32 m_applicationSets;
        quarn_uint32 m_dataStoreSets;
    };
    // The size counts when there are parameters. Without them a size of 7 still means one
    // execution, while 0 with parameters means none.
    const Case cases[] = {{5, true, 5, 5}, {0, true, 0, 0}, {7, false, 1, 1}, {1, true, 1, 1}};
    for (const Case& c : cases)
    {
        ParameterSets sets(c.m_size, nullptr, c.m_hasParameters);
        EXPECT_EQ(c.m_applicationSets, sets.GetTotalNumParameterSets()) << c.m_size;
        EXPECT_EQ(c.m_dataStoreSets, sets.GetNumParameterSets()) << c.m_size;
        // With no ignored rows the numbering is the identity, set n being row number n. For size 0
        // the loop does not run, and the check behind it asks for set 1.
        for (quarn_uint32 set = 1; set <= c.m_dataStoreSets; ++set)
        {
            EXPECT_EQ(static_cast<quarn_signed_native>(set), sets.MapDSIIParameterSetToApplicationParameterSet(set));
        }
        EXPECT_EQ(-2, sets.MapDSIIParameterSetToApplicationParameterSet(c.m_dataStoreSets + 1));
        EXPECT_EQ(c.m_dataStoreSets, Walk(sets).size());
    }
}

TEST(ParameterSetsTest, AllRowsIgnored)
{
    const SQLUSMALLINT ops[] = {X, X, X};
    ParameterSets sets(3, ops, true);
    EXPECT_TRUE(sets.GetChunks().empty());
    EXPECT_EQ(0u, sets.GetNumParameterSets());
    EXPECT_TRUE(Walk(sets).empty());
    // Starting behind the first delivered row needs such a row to exist. The death checks run
    // their call in a child process, so the test itself goes on.
    EXPECT_DEATH(Walk(sets, true), "GetNextParameterSet");
    EXPECT_DEATH(sets.MapApplicationParameterSetToDSIIParameterSet(1), "Ignored parameter set index 1");
}

TEST(ParameterSetStatusSetTest, EntriesGoToTheApplicationRowsAndIgnoredRowsStayUnused)
{
    const SQLUSMALLINT ops[] = {P, X, P};
    ParameterSets sets(3, ops, true);
    // 99 is no ODBC parameter status, so a leftover would show an entry that construction failed
    // to reset, the ignored row's entry included.
    SQLUSMALLINT array[3] = {99, 99, 99};
    ParameterSetStatusSet statuses(array, sets);
    EXPECT_EQ((std::vector<SQLUSMALLINT>{SQL_PARAM_UNUSED, SQL_PARAM_UNUSED, SQL_PARAM_UNUSED}),
              std::vector<SQLUSMALLINT>(array, array + 3));
    EXPECT_EQ(2u, statuses.GetStatusSetCount());
    // Set 2 is row 2 here, because row 1 is ignored; the status has to skip array[1].
    statuses.SetStatus(2, DSI_PARAM_SET_SUCCESS);
    EXPECT_EQ(SQL_PARAM_UNUSED, array[1]);
    EXPECT_EQ(SQL_PARAM_SUCCESS, array[2]);
    EXPECT_EQ(DSI_PARAM_SET_SUCCESS, statuses.GetStatus(2));
    EXPECT_EQ(DSI_PARAM_SET_UNUSED, statuses.GetStatus(1));
    EXPECT_FALSE(statuses.AnyParameterSetFailed());
    EXPECT_TRUE(statuses.AnyParameterSetSucceeded());

    // A number the data store made up, an unknown status, an entry the
    // application overwrote: refused, nothing written past the array.
    EXPECT_THROW(statuses.SetStatus(3, DSI_PARAM_SET_SUCCESS), CallbackException);
    EXPECT_THROW(statuses.SetStatus(1, static_cast<DSIParamSetStatus>(5)), CallbackException);
    // The overwritten entry is noticed because GetStatus reads the application's array itself and
    // not a private copy.
    array[0] = 42;
    EXPECT_THROW(statuses.GetStatus(1), CallbackException);
}

TEST(ParameterSetStatusSetTest, TransitionsKeepFailuresAndInformation)
{
    struct Case
    {
        std::vector<DSIParamSetStatus> m_steps;
        SQLUSMALLINT m_entry;
        bool m_failed;
        bool m_succeeded;
    };
    const auto S = DSI_PARAM_SET_SUCCESS;
    const auto I = DSI_PARAM_SET_SUCCESS_WITH_INFO;
    const auto U = DSI_PARAM_SET_UNUSED;
    const auto D = DSI_PARAM_SET_DIAG_UNAVAILABLE;
    const auto E = DSI_PARAM_SET_ERROR;
    // An error stays whatever follows it, and a plain success does not hide earlier information,
    // though it does replace an unavailable diagnostic. That last status counts as a success. {S,
    // U} ends with neither flag set, so the flags follow the entry as it stands now, not every
    // status ever reported.
    const Case cases[] = {
        {{E, S}, SQL_PARAM_ERROR, true, false},
        {{S, E}, SQL_PARAM_ERROR, true, false},
        {{I, S}, SQL_PARAM_SUCCESS_WITH_INFO, false, true},
        {{I, S, D}, SQL_PARAM_DIAG_UNAVAILABLE, false, true},
        {{D, S}, SQL_PARAM_SUCCESS, false, true},
        {{S, U}, SQL_PARAM_UNUSED, false, false},
        {{E, U}, SQL_PARAM_ERROR, true, false},
    };
    for (const Case& c : cases)
    {
        ParameterSets sets(1, nullptr, true);
        // Without an application array the set keeps entries of its own, which GetEntry reads by
        // zero-based row: set 1 is entry 0.
        ParameterSetStatusSet statuses(nullptr, sets);
        for (DSIParamSetStatus step : c.m_steps)
        {
            statuses.SetStatus(1, step);
        }
        EXPECT_EQ(c.m_entry, statuses.GetEntry(0)) << c.m_steps.size();
        EXPECT_EQ(c.m_failed, statuses.AnyParameterSetFailed());
        EXPECT_EQ(c.m_succeeded, statuses.AnyParameterSetSucceeded());
    }
}

TEST(ParameterSetStatusSetTest, ProcessedCount)
{
    struct Case
    {
        std::vector<SQLUSMALLINT> m_operations; // empty: no operation array
        quarn_uint32 m_rows;
        std::vector<DSIParamSetStatus> m_statuses; // by data store set
        quarn_uint32 m_processed;
    };
    const auto S = DSI_PARAM_SET_SUCCESS;
    const auto E = DSI_PARAM_SET_ERROR;
    // A failed set counts as processed, so an error in the last of five still gives 5, while two
    // statuses out of five give 2. With {P, P, P, X} an error in set 3 keeps the count at 3.
    const Case cases[] = {
        {{}, 5, {S, S, S, S, S}, 5},
        {{}, 5, {S, S, S, S, E}, 5},
        {{}, 5, {S, S}, 2},
        // Trailing ignored rows count once the last handed-out row went through.
        {{P, P, P, X}, 4, {S, S, S}, 4},
        {{P, P, P, X}, 4, {S, S, E}, 3},
        {{X, X}, 2, {}, 2},
    };
    for (const Case& c : cases)
    {
        // data() of an empty vector need not be null, so the missing operation array is passed as
        // an explicit null pointer.
        ParameterSets sets(c.m_rows, c.m_operations.empty() ? nullptr : c.m_operations.data(), true);
        ParameterSetStatusSet statuses(nullptr, sets);
        for (size_t i = 0; i < c.m_statuses.size(); ++i)
        {
            statuses.SetStatus(static_cast<quarn_uint32>(i + 1), c.m_statuses[i]);
        }
        EXPECT_EQ(c.m_processed, statuses.GetNumProcessedSets()) << c.m_rows << " " << c.m_statuses.size();
    }
}

TEST(ParameterSetStatusSetTest, AnArrayAttachedLaterIsUsedAsItStands)
{
    ParameterSets sets(2, nullptr, true);
    ParameterSetStatusSet statuses(nullptr, sets);
    statuses.SetStatus(1, DSI_PARAM_SET_SUCCESS);
    SQLUSMALLINT array[2] = {SQL_PARAM_UNUSED, SQL_PARAM_UNUSED};
    statuses.AttachStatusArray(array);
    statuses.SetStatus(2, DSI_PARAM_SET_ERROR);
    EXPECT_EQ(SQL_PARAM_ERROR, array[1]);
    // Detaching brings back the set's own entries, where the success of set 1 was recorded before
    // the array came.
    statuses.AttachStatusArray(nullptr);
    EXPECT_EQ(SQL_PARAM_SUCCESS, statuses.GetEntry(0));
}
