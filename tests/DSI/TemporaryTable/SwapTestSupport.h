// Helpers of the swap-storage tests: a small
// swap assistant (a cap on resident blocks, the oldest idle block given up
// first), the process settings of one test, and the typed values of a table
// of an integer and a text column, each cell derived from its row number.
#pragma once

#include "TemporaryTableTestSupport.h"

#include "Core/DSITestObjects.h"
#include "DSI/Startup/DSIDriverSingleton.h"
#include "DSI/Core/IDriver.h"
#include "DSI/MemoryManager/IMemoryContext.h"
#include "MemoryManager/TestMemoryContext.h"
#include "DSI/MemoryManager/MemoryManager.h"
#include "DSI/TemporaryTable/ISwapAssistant.h"
#include "DSI/TemporaryTable/RowBlock.h"
#include "Support/AttributeData.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <optional>
#include <set>
#include <string>

namespace QuarnSwapTest
{
    using namespace QuarnTemporaryTableTest;

    using QuarnDsiTest::TestContext;

    /// At most m_cap resident blocks; the oldest block that is neither being
    /// appended to nor read is given up first.
    class OldestFirstAssistant : public ISwapAssistant
    {
    public:
        explicit OldestFirstAssistant(size_t in_cap) : m_cap(in_cap) {}

        void AddBlock(RowBlock* in_block) override
        {
            m_blocks.push_back(in_block);
            m_busy.insert(in_block);
        }
        bool CanAllocateBlock(const RowBlockProperties&) override { return m_blocks.size() < m_cap; }
        AutoPtr<ISwapAssistant> Clone() override { return AutoPtr<ISwapAssistant>(new OldestFirstAssistant(m_cap)); }
        quarn_uint64 GetBlockCount() override { return m_blocks.size(); }
        AutoPtr<IRowBlockIterator> CreateBlockIterator() override
        {
            return AutoPtr<IRowBlockIterator>(new Iterator(m_blocks));
        }
        RowBlock* FindBlock(quarn_uint64 in_rowNumber) override
        {
            for (RowBlock* block : m_blocks)
            {
                if (block->HasRow(in_rowNumber))
                {
                    m_busy.insert(block);
                    return block;
                }
            }
            return nullptr;
        }
        void OnFinishAppending(RowBlock* in_block) override { m_busy.erase(in_block); }
        void OnFinishRetrieving(RowBlock* in_block) override { m_busy.erase(in_block); }
        RowBlock* ReleaseBlock() override
        {
            for (auto it = m_blocks.begin(); it != m_blocks.end(); ++it)
            {
                if (0 == m_busy.count(*it))
                {
                    RowBlock* block = *it;
                    m_blocks.erase(it);
                    ++m_released;
                    return block;
                }
            }
            return nullptr;
        }
        void Reset() override
        {
            m_blocks.clear();
            m_busy.clear();
        }

        size_t m_cap;
        size_t m_released = 0;

    private:
        class Iterator : public IRowBlockIterator
        {
        public:
            explicit Iterator(const std::deque<RowBlock*>& in_blocks) : m_blocks(in_blocks) {}
            RowBlock* Next() override { return (m_next < m_blocks.size()) ? m_blocks[m_next++] : nullptr; }

        private:
            std::deque<RowBlock*> m_blocks;
            size_t m_next = 0;
        };

        std::deque<RowBlock*> m_blocks;
        std::set<RowBlock*> m_busy;
    };

    inline AutoPtr<ISwapAssistant> Assistant(size_t in_cap = 1000000)
    {
        return AutoPtr<ISwapAssistant>(new OldestFirstAssistant(in_cap));
    }

    /// Strategy and encryption of the process for one test, restored after it.
    class SettingsGuard
    {
    public:
        SettingsGuard(quarn_uint16 in_strategy, std::optional<quarn_uint32> in_encrypt)
        {
            MemoryManager::GetInstance();
            MemoryManagerSettings settings;
            settings.m_strategy = in_strategy;
            MemoryManager strategy(settings);
            if (in_encrypt)
            {
                m_driver.SetProperty(DSI_DRIVER_ENCRYPT_SWAP_FILES, AttributeData::MakeNewUInt32AttributeData(*in_encrypt));
                DSIDriverSingleton::SetInstance(&m_driver, nullptr);
            }
        }
        ~SettingsGuard()
        {
            DSIDriverSingleton::SetInstance(nullptr, nullptr);
            MemoryManager restore(MemoryManagerSettings{});
        }

    private:
        QuarnDsiCoreTest::TestDriver m_driver;
    };

    /// A budget of in_bytes for the swap tests' own memory manager.
    inline MemoryManagerSettings Budget(quarn_uint64 in_bytes, quarn_uint16 in_strategy = 2)
    {
        MemoryManagerSettings settings;
        settings.m_strategy = in_strategy;
        settings.m_maximumMemorySize = in_bytes;
        settings.m_lowMemoryThreshold = in_bytes;
        return settings;
    }

    /// Puts the piece of in_whole from in_offset, at most in_maxSize bytes,
    /// into the value, as a data source answers; true while more remains.
    inline bool CopyPiece(const std::string& in_whole, size_t in_offset, size_t in_maxSize, SqlData* io_value)
    {
        const size_t count = std::min(in_whole.size() - in_offset, in_maxSize);
        io_value->SetNull(false);
        io_value->SetLength(static_cast<quarn_uint32>(count));
        std::memcpy(io_value->GetBuffer(), in_whole.data() + in_offset, count);
        return in_offset + count < in_whole.size();
    }

    /// The text of a row's second cell.
    inline std::string TextOf(quarn_uint64 in_row)
    {
        return "row " + std::to_string(in_row);
    }

    /// Owned typed values of the table columns {INTEGER, VARCHAR(12)}.
    class RowValues
    {
    public:
        RowValues()
        {
            m_intType.Reset(TypeFactory().CreateNewSqlTypeMetadata(SQL_INTEGER));
            m_textType.Reset(TypeFactory().CreateNewSqlTypeMetadata(SQL_VARCHAR));
            m_textType->SetLengthOrIntervalPrecision(12);
            m_int = SqlDataFactory().CreateNewSqlData(m_intType.Get());
            m_text = SqlDataFactory().CreateNewSqlData(m_textType.Get());
        }

        SqlData* Int(quarn_int32 in_value)
        {
            m_int->SetNull(false);
            std::memcpy(m_int->GetBuffer(), &in_value, sizeof(in_value));
            return m_int.Get();
        }
        SqlData* Text(const std::string& in_value)
        {
            m_text->SetNull(false);
            m_text->SetLength(static_cast<quarn_uint32>(in_value.size()));
            std::memcpy(m_text->GetBuffer(), in_value.data(), in_value.size());
            return m_text.Get();
        }
        quarn_int32 IntValue() const
        {
            quarn_int32 value = 0;
            std::memcpy(&value, m_int->GetBuffer(), sizeof(value));
            return value;
        }
        std::string TextValue() const
        {
            return std::string(static_cast<const char*>(m_text->GetBuffer()), m_text->GetLength());
        }

        AutoPtr<SqlTypeMetadata> m_intType;
        AutoPtr<SqlTypeMetadata> m_textType;
        AutoPtr<SqlData> m_int;
        AutoPtr<SqlData> m_text;
    };
}
