// The merge-sort swap assistant: the block limit and the memory manager's
// refusal, resident blocks found by row, the block given up (the one whose
// use ended last, else the lowest swappable one), and the block limit that
// creators take from the memory strategy.
#include "ETSwapTestSupport.h"

#include "DSI/TemporaryTable/RowBlockProperties.h"
#include "SQLEngine/ETree/TemporaryTable/ETMSSwapAssistant.h"
#include "Support/AutoPtr.h"

namespace QuarnETMSSwapAssistantTest
{
namespace
{
    using namespace QuarnETSwapTest;

    class ETMSSwapAssistantTest : public ::testing::Test
    {
    protected:
        ETMSSwapAssistantTest() : m_columns(true)
        {
            AddColumns(m_columns, {{SQL_INTEGER}});
            m_properties = Support::MakeAutoPtr<DSI::RowBlockProperties>(&m_columns, nullptr, 256, 4096, false);
        }

        /// A block of the rows [in_start, in_start + in_rows).
        DSI::RowBlock* Block(quarn_uint64 in_start, quarn_uint32 in_rows)
        {
            m_blocks.push_back(Support::MakeAutoPtr<DSI::RowBlock>(m_properties.Get()));
            m_blocks.back()->SetRowRange(in_start, in_rows);
            return m_blocks.back().Get();
        }

        DSI::DSIResultSetColumns m_columns;
        Support::AutoPtr<DSI::RowBlockProperties> m_properties;
        std::vector<Support::AutoPtr<DSI::RowBlock>> m_blocks;
        DSI::MemoryManager m_manager{Budget(64 * MIB)};
    };

    TEST_F(ETMSSwapAssistantTest, TheBlockLimitCapsResidentBlocksAndZeroCapsNothing)
    {
        EXPECT_EQ("InvalidArgument", ErrorKey([&] { ETMSSwapAssistant one(1, &m_manager); }));

        ETMSSwapAssistant limited(2, &m_manager);
        EXPECT_TRUE(limited.CanAllocateBlock(*m_properties));
        limited.AddBlock(Block(0, 10));
        EXPECT_TRUE(limited.CanAllocateBlock(*m_properties));
        limited.AddBlock(Block(10, 10));
        EXPECT_FALSE(limited.CanAllocateBlock(*m_properties));
        EXPECT_EQ(2u, limited.GetBlockCount());

        ETMSSwapAssistant unlimited(0, &m_manager);
        for (quarn_uint64 i = 0; i < 100; ++i)
        {
            unlimited.AddBlock(Block(i * 10, 10));
        }
        EXPECT_TRUE(unlimited.CanAllocateBlock(*m_properties));

        // Only the budget refuses an assistant without a limit.
        DSI::MemoryManager tiny(Budget(m_properties->GetBlockMemorySize() - 1));
        ETMSSwapAssistant starved(0, &tiny);
        EXPECT_FALSE(starved.CanAllocateBlock(*m_properties));
    }

    TEST_F(ETMSSwapAssistantTest, BlocksAreFoundByAnyOfTheirRowsAndNotBetweenThem)
    {
        ETMSSwapAssistant assistant(0, &m_manager);
        DSI::RowBlock* first = Block(0, 512);
        DSI::RowBlock* third = Block(1024, 100);
        assistant.AddBlock(third);
        assistant.AddBlock(first);
        EXPECT_EQ("InvalidOperation", ErrorKey([&] { assistant.AddBlock(Block(1024, 5)); }));

        EXPECT_EQ(first, assistant.FindBlock(0));
        EXPECT_EQ(first, assistant.FindBlock(511));
        // Rows of the block swapped out between the two.
        EXPECT_EQ(nullptr, assistant.FindBlock(512));
        EXPECT_EQ(nullptr, assistant.FindBlock(1023));
        EXPECT_EQ(third, assistant.FindBlock(1123));
        EXPECT_EQ(nullptr, assistant.FindBlock(1124));

        // The iterator walks by first row, whatever order they came in.
        Support::AutoPtr<DSI::IRowBlockIterator> blocks = assistant.CreateBlockIterator();
        EXPECT_EQ(first, blocks->Next());
        EXPECT_EQ(third, blocks->Next());
        EXPECT_EQ(nullptr, blocks->Next());
    }

    TEST_F(ETMSSwapAssistantTest, TheBlockLeftLastIsGivenUpFirstThenTheLowestSwappable)
    {
        ETMSSwapAssistant assistant(0, &m_manager);
        DSI::RowBlock* a = Block(0, 10);
        DSI::RowBlock* b = Block(10, 10);
        DSI::RowBlock* c = Block(20, 10);
        for (DSI::RowBlock* block : {a, b, c})
        {
            assistant.AddBlock(block);
        }
        // All in use: nothing to give up.
        EXPECT_EQ(nullptr, assistant.ReleaseBlock());
        EXPECT_EQ("{0 -> Not-Swappable, 10 -> Not-Swappable, 20 -> Not-Swappable}",
                  assistant.GetResidentBlocksText());

        assistant.OnFinishRetrieving(a);
        assistant.OnFinishRetrieving(b);
        EXPECT_EQ("{0 -> Swappable, 10 -> Swappable, 20 -> Not-Swappable}", assistant.GetResidentBlocksText());
        EXPECT_EQ(b, assistant.ReleaseBlock());
        EXPECT_EQ(a, assistant.ReleaseBlock());
        EXPECT_EQ(nullptr, assistant.ReleaseBlock());
        EXPECT_EQ(1u, assistant.GetBlockCount());

        // A block found again is in use and no longer the last left.
        assistant.AddBlock(a);
        assistant.OnFinishAppending(a);
        assistant.OnFinishAppending(c);
        EXPECT_EQ(c, assistant.FindBlock(25));
        EXPECT_EQ(a, assistant.ReleaseBlock());
        EXPECT_EQ(nullptr, assistant.ReleaseBlock());

        // Finishing a block the assistant does not hold changes nothing.
        assistant.OnFinishAppending(b);
        EXPECT_EQ(nullptr, assistant.ReleaseBlock());
        EXPECT_EQ("{20 -> Not-Swappable}", assistant.GetResidentBlocksText());
    }

    TEST_F(ETMSSwapAssistantTest, ACloneKeepsTheLimitButNoBlocksAndResetForgetsEveryBlock)
    {
        ETMSSwapAssistant assistant(3, &m_manager);
        assistant.AddBlock(Block(0, 10));
        assistant.AddBlock(Block(10, 10));
        assistant.OnFinishAppending(m_blocks.back().Get());

        Support::AutoPtr<DSI::ISwapAssistant> clone = assistant.Clone();
        EXPECT_EQ(0u, clone->GetBlockCount());
        EXPECT_EQ(3u, static_cast<ETMSSwapAssistant&>(*clone).GetBlockLimit());
        EXPECT_EQ(nullptr, clone->FindBlock(0));

        assistant.Reset();
        EXPECT_EQ(0u, assistant.GetBlockCount());
        // The block left last was forgotten with the others.
        EXPECT_EQ(nullptr, assistant.ReleaseBlock());
        EXPECT_EQ(nullptr, assistant.CreateBlockIterator()->Next());
    }

    TEST_F(ETMSSwapAssistantTest, CreatorsAskForACountOnlyUnderTheDefaultStrategy)
    {
        const struct
        {
            quarn_uint16 m_strategy;
            quarn_uint64 m_expected;
        } cases[] = {{1, 0}, {2, 4}, {3, 0}};
        for (const auto& c : cases)
        {
            StrategyGuard strategy(c.m_strategy);
            EXPECT_EQ(c.m_expected, ETMSSwapAssistant::GetBlockLimit(4)) << "strategy " << c.m_strategy;
        }
    }
}
}
