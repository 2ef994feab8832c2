// The hash map of the hash aggregation and the merging of its runs: lookup,
// insertion and merging of equal keys, rehashing, growth of the row buffer
// within the memory manager's limit and below 2^31 bytes, a row larger than
// the whole buffer, flushes and multi-pass merges (and their cancel check), Reset after a flushed
// iteration, and run records of every alignment read back chunk by chunk.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../MemManager/MemoryContextTestSupport.h"
#include "../Relational/RelationalTestSupport.h"
#include "DSI/MemoryManager/MemoryManager.h"
#include "DSI/TemporaryTable/FileFactory.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "SQLEngine/ETree/Value/ETHashAggrFnWrapper.h"
#include "SQLEngine/ETree/Value/ETHashAggregateFn.h"
#include "SQLEngine/ETree/TemporaryTable/ETAggStateAllocator.h"
#include "SQLEngine/ETree/TemporaryTable/ETHashMap.h"
#include "SQLEngine/ETree/TemporaryTable/ETHashMapEntryMerger.h"
#include "SQLEngine/ETree/TemporaryTable/ETSortedHashMapMerger.h"

namespace QuarnHashMapTest
{
namespace
{
    using namespace QuarnRelationalTest;
    using QuarnMemoryTest::TestContext;

    const quarn_uint64 MIB = 1048576ULL;


    std::string MessageKeyOf(const std::function<void()>& in_call)
    {
        try
        {
            in_call();
        }
        catch (const Support::ErrorException& e)
        {
            return e.GetLocalizableDiagnostic().GetMessageKey().GetAsAnsiString(Support::ENC_UTF8);
        }
        return "";
    }

    struct FormDeleter
    {
        void operator()(rowform* in_form) const { rowform_destroy(in_form); }
    };
    using FormPtr = std::unique_ptr<rowform, FormDeleter>;

    /// A map of (key, COUNT(*) state) entries: merging two entries adds
    /// their counts.
    class ETHashMapTest : public ::testing::Test
    {
    protected:
        void TearDown() override { m_manager->CleanupMemoryRecords(&m_context); }

        Support::AutoPtr<ETHashMapFixedLengAggState> NewMap()
        {
            return Support::MakeAutoPtr<ETHashMapFixedLengAggState>(
                m_form.get(), 8, Support::MakeAutoPtr<ETHashMapEntryMerger>(&m_functions, &m_allocator), &m_allocator,
                &m_context, m_manager.Get());
        }

        /// Adds in_count to the key's count.
        void Add(ETHashMap& io_map, const std::string& in_key, quarn_uint64 in_count = 1)
        {
            const ETHashMapRow payloads{rowval{reinterpret_cast<const unsigned char*>(&in_count), 8}};
            ETHashMapRow out(2);
            io_map.InsertOrMerge(reinterpret_cast<const quarn_uint8*>(in_key.data()),
                                 static_cast<quarn_uint32>(in_key.size()), payloads, out);
            ASSERT_EQ(8, out[1].leng);
        }

        /// Every entry as key -> count, each key seen once.
        std::map<std::string, quarn_uint64> Drain(ETHashMap& io_map)
        {
            std::map<std::string, quarn_uint64> groups;
            ETHashMapRow row(2);
            IAggStateAllocator* allocator = nullptr;
            while (io_map.MoveToNextRow())
            {
                io_map.GetRow(row, allocator);
                const std::string key(reinterpret_cast<const char*>(row[0].data), static_cast<size_t>(row[0].leng));
                quarn_uint64 count = 0;
                std::memcpy(&count, row[1].data, 8);
                EXPECT_TRUE(groups.emplace(key, count).second) << "a group comes out once: " << key.substr(0, 20);
            }
            return groups;
        }

        TypeFactoryGuard m_types;
        TestContext m_context;
        Support::AutoPtr<DSI::MemoryManager> m_manager = Support::MakeAutoPtr<DSI::MemoryManager>(QuarnMemoryTest::BudgetOf(64 * MIB));
        Support::SharedPtr<ETHashAggrFnWrapper> m_count{new ETHashAggrFnWrapper(
            Support::MakeAutoPtr<ETCountHashAggrFn>(nullptr, ET_AGGR_FN_COUNT_STAR, 0), Support::SharedPtr<ETValueExpr>())};
        std::vector<ETHashAggrFnWrapper*> m_functions{m_count.Get()};
        ETAggStateAllocator m_allocator;
        const std::vector<quarn_uint8> m_alignments{1, 8};
        FormPtr m_form{rowform_create(2, m_alignments.data())};
    };

    TEST_F(ETHashMapTest, EqualKeysMergePrefixesAndTheEmptyKeyAreKeysOfTheirOwnAndEveryKeySurvivesRehashing)
    {
        Support::AutoPtr<ETHashMapFixedLengAggState> map = NewMap();
        EXPECT_FALSE(map->MoveToNextRow()) << "an empty map has no entries";
        map->Reset();

        Add(*map, "ab", 2);
        Add(*map, "a", 1);
        Add(*map, "abc", 4);
        Add(*map, "", 8);
        Add(*map, "ab", 16);
        ETHashMapRow row(2);
        ASSERT_TRUE(map->GetPayloads(reinterpret_cast<const quarn_uint8*>("ab"), 2, row));
        EXPECT_EQ(18u, *reinterpret_cast<const quarn_uint64*>(row[1].data));
        EXPECT_FALSE(map->GetPayloads(reinterpret_cast<const quarn_uint8*>("abcd"), 4, row));
        EXPECT_EQ(4u, map->GetEntryCount());

        // 6144 entries fill 8191 buckets to 0.75; the next one rehashes.
        for (int i = 4; i < 6144; ++i)
        {
            Add(*map, "key" + std::to_string(i));
        }
        EXPECT_EQ(8191u, map->GetBucketCount());
        Add(*map, "one more");
        EXPECT_EQ(16381u, map->GetBucketCount());
        for (int i = 4; i < 6144; ++i)
        {
            const std::string key = "key" + std::to_string(i);
            ASSERT_TRUE(map->GetPayloads(reinterpret_cast<const quarn_uint8*>(key.data()),
                                         static_cast<quarn_uint32>(key.size()), row))
                << key;
        }

        IAggStateAllocator* allocator = nullptr;
        EXPECT_EQ("InvalidOperation", MessageKeyOf([&] { map->GetRow(row, allocator); })) << "before the first move";
        const std::map<std::string, quarn_uint64> groups = Drain(*map);
        EXPECT_EQ(6145u, groups.size());
        for (const auto& [key, count] : std::map<std::string, quarn_uint64>{{"", 8}, {"a", 1}, {"ab", 18}, {"abc", 4}})
        {
            ASSERT_EQ(1u, groups.count(key)) << key;
            EXPECT_EQ(count, groups.at(key)) << key;
        }
        EXPECT_FALSE(map->IsFlushed()) << "64 MiB leave room to grow";
        EXPECT_EQ("InvalidOperation", MessageKeyOf([&] { map->GetRow(row, allocator); })) << "after the last move";
    }

    TEST_F(ETHashMapTest, UnderALimitThatRefusesGrowthTheMapSpillsRunsAndEveryGroupComesOutOnceWithItsCountsAdded)
    {
        // 2 MiB for the buffer and nothing more: every full buffer is a run.
        m_manager = Support::MakeAutoPtr<DSI::MemoryManager>(QuarnMemoryTest::BudgetOf(2 * MIB));
        Support::AutoPtr<ETHashMapFixedLengAggState> map = NewMap();
        std::map<std::string, quarn_uint64> expected;
        const std::string pad(40, 'p');
        // Each key comes in three rounds, so its count is spread over runs.
        for (int round = 0; round < 3; ++round)
        {
            for (int i = 0; i < 40000; ++i)
            {
                const std::string key = std::to_string(i) + pad;
                Add(*map, key, static_cast<quarn_uint64>(round + 1));
                expected[key] += static_cast<quarn_uint64>(round + 1);
            }
        }
        EXPECT_TRUE(map->IsFlushed());
        EXPECT_EQ(2 * MIB, map->GetBufferSize()) << "the buffer never grew";
        EXPECT_EQ(expected, Drain(*map));
        EXPECT_GE(map->GetRunsWritten(), 3u);
        EXPECT_LE(m_manager->GetQueryMemoryUsage(&m_context), 2 * MIB);

        // Reset after a flushed iteration: no runs, and the map fills again.
        map->Reset();
        EXPECT_FALSE(map->IsFlushed());
        EXPECT_EQ(0u, map->GetRunsWritten());
        Add(*map, "again", 5);
        EXPECT_EQ((std::map<std::string, quarn_uint64>{{"again", 5}}), Drain(*map));
    }

    TEST_F(ETHashMapTest, MoreRunsThanTheBudgetReadsAtOnceAreMergedInSeveralPasses)
    {
        // Records of about 1 KiB: readers of 50 records, about 39 of them in
        // 2 MiB; 2 MiB of rows per run gives some 45 runs.
        m_manager = Support::MakeAutoPtr<DSI::MemoryManager>(QuarnMemoryTest::BudgetOf(2 * MIB));
        Support::AutoPtr<ETHashMapFixedLengAggState> map = NewMap();
        std::map<std::string, quarn_uint64> expected;
        const std::string pad(1000, 'q');
        for (int i = 0; i < 90000; ++i)
        {
            // Every fifth key comes again much later, in another run.
            const int k = (0 == i % 5) ? i / 5 : i;
            const std::string key = std::to_string(k) + pad;
            Add(*map, key);
            ++expected[key];
        }
        EXPECT_EQ(expected, Drain(*map));
        EXPECT_GT(map->GetRunsWritten(), 39u);
        EXPECT_GE(map->GetMergePassCount(), 1u);
    }

    TEST_F(ETHashMapTest, TheMergePassesStopWithOperationCanceledOnceTheStatementIsCanceled)
    {
        // As above: more runs than one pass reads, so the first move runs
        // intermediate passes, which write every group again.
        m_manager = Support::MakeAutoPtr<DSI::MemoryManager>(QuarnMemoryTest::BudgetOf(2 * MIB));
        Support::AutoPtr<ETHashMapFixedLengAggState> map = NewMap();
        std::atomic<bool> canceled{false};
        map->SetCancelFlag(&canceled);
        const std::string pad(1000, 'q');
        for (int i = 0; i < 90000; ++i)
        {
            Add(*map, std::to_string(i) + pad);
        }
        ASSERT_GT(map->GetRunsWritten(), 39u);
        // Canceled after the input was read: only the merge can see it.
        canceled = true;
        EXPECT_EQ("OperationCanceled", MessageKeyOf([&] { map->MoveToNextRow(); }));
    }

    TEST(ETHashMapSizing, TheRunsLimitFollowsTheBudgetAndTheRecordLength)
    {
        struct Case
        {
            quarn_uint64 m_runs;
            quarn_uint32 m_average;
            quarn_uint32 m_alignment;
            quarn_uint64 m_budget;
            quarn_uint64 m_limit;
            quarn_uint64 m_bufferSize;
            quarn_uint64 m_finalBudget;
        };
        const Case cases[] = {
            // 50 records of 108 bytes are less than 16 KiB: 128 buffers of 16 KiB in 2 MiB.
            {200, 100, 8, 2 * MIB, 128, 16384, 2 * MIB},
            // As many runs as fit: the budget is spread over them.
            {64, 100, 8, 2 * MIB, 64, 32768, 2 * MIB},
            // Below five buffers the budget becomes exactly five.
            {10, 100, 8, 1000, 5, 16384, 5 * 16384},
            {3, 100, 8, 1000, 3, 5 * 16384 / 3, 5 * 16384},
            // Long records: 50 of them per buffer.
            {100, 2000, 8, 2 * MIB, 20, 100400, 2 * MIB},
        };
        for (const Case& c : cases)
        {
            quarn_uint64 budget = c.m_budget;
            quarn_uint64 limit = 0;
            quarn_uint64 bufferSize = 0;
            ETSortedHashMapMerger::GetRunsLimit(c.m_runs, c.m_average, c.m_alignment, budget, limit, bufferSize);
            EXPECT_EQ(c.m_limit, limit) << c.m_runs << " runs";
            EXPECT_EQ(c.m_bufferSize, bufferSize) << c.m_runs << " runs";
            EXPECT_EQ(c.m_finalBudget, budget) << c.m_runs << " runs";
        }
    }

    TEST(ETHashMapSizing, TheBufferGrowsWithinAFifthOfWhatIsAvailableAndStaysBelowTwoGibibytes)
    {
        // A manager of 64 GiB: a fifth of it is far beyond what 32-bit
        // offsets address.
        DSI::MemoryManager big(QuarnMemoryTest::BudgetOf(64ULL * 1024 * MIB));
        const quarn_uint64 available = big.GetAvailableMemory();
        ASSERT_EQ(64ULL * 1024 * MIB, available);
        const quarn_uint64 cap = ETHashMap::MAX_BUFFER_SIZE;
        EXPECT_LT(cap, 1ULL << 31);
        struct Case
        {
            quarn_uint64 m_current;
            quarn_uint64 m_extra;
            quarn_uint64 m_available;
            quarn_uint64 m_expected;
        };
        const Case cases[] = {
            {2 * MIB, 1, available, 4 * MIB},
            {2 * MIB, 5 * MIB, available, 8 * MIB},
            // Doubling 1 GiB would reach 2^31: cut by 1.5 below the cap.
            {1024 * MIB, 1, available, static_cast<quarn_uint64>(2048.0 * MIB / 1.5)},
            // Past the cap: no growth, the map flushes instead.
            {cap - 10, 11, available, cap - 10},
            {1500 * MIB, 600 * MIB, available, 1500 * MIB},
            // A small manager: doubling passes a fifth, cut back, never below the need.
            {2 * MIB, 1 * MIB, 15 * MIB, 3 * MIB},
            {2 * MIB, 3 * MIB, 20 * MIB, 2 * MIB},
            // Cut back below the need near the limit: straight to the limit,
            // not by the one row (a copy of the buffer at every insertion).
            {3 * MIB, 100, 16 * MIB, static_cast<quarn_uint64>(16.0 * MIB * 0.2)},
        };
        for (const Case& c : cases)
        {
            const quarn_uint64 size = ETHashMap::GrowSize(c.m_current, c.m_extra, 0.2, c.m_available, cap);
            EXPECT_EQ(c.m_expected, size) << c.m_current << " + " << c.m_extra;
            EXPECT_LT(size, 1ULL << 31);
        }
    }

    TEST_F(ETHashMapTest, ARowLargerThanTheWholeBufferGrowsItWhenTheManagerGrantsTheBytesElseIsRefused)
    {
        const std::string huge(3 * MIB, 'h');
        {
            // A fifth of 10 MiB is below 3 MiB, but the manager grants it.
            m_manager = Support::MakeAutoPtr<DSI::MemoryManager>(QuarnMemoryTest::BudgetOf(10 * MIB));
            Support::AutoPtr<ETHashMapFixedLengAggState> map = NewMap();
            Add(*map, "small");
            Add(*map, huge, 2);
            Add(*map, huge, 3);
            const std::map<std::string, quarn_uint64> groups = Drain(*map);
            EXPECT_EQ((std::map<std::string, quarn_uint64>{{"small", 1}, {huge, 5}}), groups);
            EXPECT_GE(map->GetBufferSize(), huge.size());
        }
        m_manager->CleanupMemoryRecords(&m_context);
        m_manager = Support::MakeAutoPtr<DSI::MemoryManager>(QuarnMemoryTest::BudgetOf(5 * MIB / 2));
        {
            Support::AutoPtr<ETHashMapFixedLengAggState> map = NewMap();
            Add(*map, "small");
            EXPECT_EQ("HashAggInsufficientMemory", MessageKeyOf([&] { Add(*map, huge); }));
        }

        m_manager->CleanupMemoryRecords(&m_context);
        m_manager = Support::MakeAutoPtr<DSI::MemoryManager>(QuarnMemoryTest::BudgetOf(MIB));
        EXPECT_EQ("HashAggInsufficientMemory", MessageKeyOf([&] { NewMap(); })) << "no first buffer";
    }

    // Another statement holds the memory the map's first buffer needs: the
    // map waits for it instead of refusing at once, and then works.
    TEST_F(ETHashMapTest, TheFirstBufferWaitsForMemoryOtherStatementsHold)
    {
        m_manager = Support::MakeAutoPtr<DSI::MemoryManager>(QuarnMemoryTest::BudgetOf(3 * MIB));
        TestContext other;
        const DSI::MemoryManager::MemoryToken held = DSI::MemoryManager::GetUniqueMemoryToken();
        // Taken on another thread: a statement whose application may close it
        // while this one waits.
        std::thread([&] { ASSERT_TRUE(m_manager->TryAllocateBlocks(&other, held, 2 * MIB)); }).join();
        std::thread releaser([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            m_manager->ReleaseMemoryToken(held);
        });
        {
            Support::AutoPtr<ETHashMapFixedLengAggState> map = NewMap();
            releaser.join();
            Add(*map, "a");
            Add(*map, "a", 2);
            EXPECT_EQ((std::map<std::string, quarn_uint64>{{"a", 3}}), Drain(*map));
        }
        m_manager->CleanupMemoryRecords(&other);
    }

    /// Runs written by hand, one row form per alignment, read back through
    /// readers of 16 KiB.
    class ETHashMapRunTest : public ETHashMapTest
    {
    protected:
        struct Record
        {
            quarn_uint32 m_hash;
            std::string m_key;
            std::string m_payload;
        };
    };

    TEST_F(ETHashMapRunTest, RecordsOfEveryAlignmentAreReadBackWholeAcrossChunkBoundaries)
    {
        const std::vector<ETHashAggrFnWrapper*> none;
        ETHashMapEntryMerger merger(&none, &m_allocator);
        for (const quarn_uint8 alignment : {1, 2, 4, 8})
        {
            SCOPED_TRACE(static_cast<int>(alignment));
            const std::vector<quarn_uint8> alignments{1, alignment};
            FormPtr form(rowform_create(2, alignments.data()));
            Support::AutoPtr<Support::IFile> file = DSI::FileFactory::Create(nullptr);
            file->SetErrorMode(Support::ERRORMODE_THROW);
            std::vector<ETHashMapRun> runs;
            std::vector<Record> all;
            for (int run = 0; run < 5; ++run)
            {
                std::vector<Record> records;
                for (int i = 0; i < 20000; ++i)
                {
                    // Short records whose lengths walk through every residue:
                    // many chunks, and many ends of chunks.
                    Record r;
                    r.m_key = std::to_string(run) + std::string(static_cast<size_t>(i % 5), 'k') + std::to_string(i);
                    r.m_payload = std::string(static_cast<size_t>(alignment) * (1 + i % 3), static_cast<char>('a' + i % 26));
                    r.m_hash = ETHashMap::Hash(reinterpret_cast<const quarn_uint8*>(r.m_key.data()),
                                               static_cast<quarn_uint32>(r.m_key.size()));
                    records.push_back(r);
                }
                std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
                    return (a.m_hash != b.m_hash) ? (a.m_hash < b.m_hash) : (a.m_key < b.m_key);
                });
                const quarn_uint64 start = static_cast<quarn_uint64>(file->GetPosition());
                for (const Record& r : records)
                {
                    const ETHashMapRow values{
                        rowval{reinterpret_cast<const unsigned char*>(r.m_key.data()), static_cast<int64_t>(r.m_key.size())},
                        rowval{reinterpret_cast<const unsigned char*>(r.m_payload.data()),
                               static_cast<int64_t>(r.m_payload.size())}};
                    std::vector<unsigned char> row(rowform_size(form.get(), values.data()));
                    const rowval destination{row.data(), static_cast<int64_t>(row.size())};
                    rowform_put(form.get(), values.data(), &destination);
                    const quarn_uint32 length = static_cast<quarn_uint32>(row.size() + 4);
                    file->Write(&length, quarn_uint32(4));
                    file->Write(&r.m_hash, quarn_uint32(4));
                    file->Write(row.data(), static_cast<quarn_int64>(row.size()));
                }
                runs.push_back(ETHashMapRun{start, static_cast<quarn_uint64>(file->GetPosition())});
                all.insert(all.end(), records.begin(), records.end());
            }
            std::sort(all.begin(), all.end(), [](const Record& a, const Record& b) {
                return (a.m_hash != b.m_hash) ? (a.m_hash < b.m_hash) : (a.m_key < b.m_key);
            });

            // A budget of nothing is raised to five buffers of 16 KiB, one per run.
            ETSortedHashMapMergerFixedLengAggState merging(form.get(), alignment, 30, runs, &merger, file.Get(), 0,
                                                           &m_allocator);
            ETHashMapRow row(2);
            IAggStateAllocator* allocator = nullptr;
            size_t next = 0;
            while (merging.MoveToNext())
            {
                merging.GetRow(row, allocator);
                ASSERT_LT(next, all.size());
                EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(row[1].data) % alignment) << "the state is aligned";
                ASSERT_EQ(all[next].m_key, std::string(reinterpret_cast<const char*>(row[0].data), static_cast<size_t>(row[0].leng)));
                ASSERT_EQ(all[next].m_payload,
                          std::string(reinterpret_cast<const char*>(row[1].data), static_cast<size_t>(row[1].leng)));
                ++next;
            }
            EXPECT_EQ(all.size(), next) << "groups come in (hash, key) order, each once";
            EXPECT_EQ(0u, merging.GetMergePassCount());

            // A run that ends inside a record is a corrupted file.
            std::vector<ETHashMapRun> cut = {ETHashMapRun{runs[0].m_start, runs[0].m_end - 3}};
            EXPECT_EQ("HashmapFileCorrupted", MessageKeyOf([&] {
                          ETSortedHashMapMergerFixedLengAggState broken(form.get(), alignment, 30, cut, &merger,
                                                                        file.Get(), 0, &m_allocator);
                          while (broken.MoveToNext())
                          {
                          }
                      }));
        }
    }
}
}
