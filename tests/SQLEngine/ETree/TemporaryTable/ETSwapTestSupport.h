// Helpers of the executor's swap-storage tests: column lists, a memory
// budget of the test's own, and the rows of a table of (INTEGER key,
// VARCHAR text) read back from a swap manager.
#pragma once

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "CaughtException.h"
#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIDriver.h"
#include "DSI/Startup/DSIDriverSingleton.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "DSI/MemoryManager/MemoryManager.h"
#include "DSI/TemporaryTable/RowBlock.h"
#include "DSI/TemporaryTable/SwapManager.h"
#include "ETree/MemManager/MemoryContextTestSupport.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Quarn
{
namespace SQLEngine
{
}
}

namespace QuarnETSwapTest
{
    using namespace Quarn;
    using namespace Quarn::SQLEngine;
    using QuarnMemoryTest::TestContext;

    constexpr quarn_uint64 MIB = 1048576ULL;

    inline Support::SqlTypeMetadataFactory& TypeFactory()
    {
        static Support::SqlTypeMetadataFactory s_factory(Support::ENC_UTF8, Support::ENC_UTF8);
        return s_factory;
    }

    inline Support::SqlDataFactory& DataFactory()
    {
        static Support::SqlDataFactory s_factory;
        return s_factory;
    }

    /// One column: SQL type and, for text and binary, its size.
    struct ColumnSpec
    {
        quarn_int16 m_sqlType;
        quarn_uint32 m_size = 0;
    };

    inline void AddColumns(DSI::DSIResultSetColumns& io_columns, const std::vector<ColumnSpec>& in_specs)
    {
        for (const ColumnSpec& spec : in_specs)
        {
            Support::AutoPtr<Support::SqlTypeMetadata> metadata(TypeFactory().CreateNewSqlTypeMetadata(spec.m_sqlType));
            Support::AutoPtr<DSI::DSIColumnMetadata> column(new DSI::DSIColumnMetadata());
            if (metadata->IsCharacterOrBinaryType())
            {
                metadata->SetLengthOrIntervalPrecision(spec.m_size);
                metadata->SetEncoding(Support::ENC_UTF8);
                column->m_columnLength = spec.m_size;
            }
            column->m_name = u"C";
            column->m_tableName = u"T";
            io_columns.AddColumn(Support::AutoPtr<DSI::DSIColumn>(
                new DSI::DSIResultSetColumn(std::move(metadata), std::move(column))));
        }
    }

    /// The message key of the error the call raises; "(no exception)" for none.
    template <typename Call>
    std::string ErrorKey(Call in_call)
    {
        return QuarnTest::CaughtError(in_call).front();
    }

    /// A budget of in_bytes under the memory strategy given.
    inline DSI::MemoryManagerSettings Budget(quarn_uint64 in_bytes, quarn_uint16 in_strategy = 2)
    {
        DSI::MemoryManagerSettings settings;
        settings.m_strategy = in_strategy;
        settings.m_maximumMemorySize = in_bytes;
        settings.m_lowMemoryThreshold = in_bytes;
        return settings;
    }

    /// The memory strategy of the process for one test, restored after it.
    class StrategyGuard
    {
    public:
        explicit StrategyGuard(quarn_uint16 in_strategy)
        {
            DSI::MemoryManager::GetInstance();
            DSI::MemoryManager strategy(Budget(MIB, in_strategy));
        }
        ~StrategyGuard() { DSI::MemoryManager restore(DSI::MemoryManagerSettings{}); }
    };

    /// A driver installed while it lives, with its swap files encrypted or
    /// not, and long values read from sources in pieces of in_chunkSize.
    class InstalledDriver : public DSI::DSIDriver
    {
    public:
        explicit InstalledDriver(bool in_encrypt, quarn_int32 in_chunkSize = 1048576)
        {
            SetProperty(DSI::DSI_DRIVER_ENCRYPT_SWAP_FILES,
                        Support::AttributeData::MakeNewUInt32AttributeData(in_encrypt ? 1 : 0));
            SetProperty(DSI::DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_CHUNK_SIZE,
                        Support::AttributeData::MakeNewInt32AttributeData(in_chunkSize));
            DSI::DSIDriverSingleton::SetInstance(this, nullptr);
        }
        ~InstalledDriver() override { DSI::DSIDriverSingleton::SetInstance(nullptr, nullptr); }
        DSI::IEnvironment* CreateEnvironment() override { return nullptr; }
    };

    /// A row of (key, text); nullopt is NULL.
    struct KeyRow
    {
        std::optional<quarn_int32> m_key;
        std::string m_text;

        bool operator==(const KeyRow& in_other) const
        {
            return (m_key == in_other.m_key) && (m_text == in_other.m_text);
        }
    };

    inline std::ostream& operator<<(std::ostream& io_stream, const KeyRow& in_row)
    {
        return io_stream << (in_row.m_key ? std::to_string(*in_row.m_key) : std::string("NULL")) << "|" << in_row.m_text;
    }

    /// Appends the row to the manager's last block.
    inline void AppendKeyRow(DSI::SwapManager& io_manager, const KeyRow& in_row)
    {
        DSI::RowBlock* block = io_manager.AppendRow();
        block->WriteData(0, in_row.m_key ? &*in_row.m_key : nullptr, sizeof(quarn_int32));
        block->WriteData(1, in_row.m_text.data(), static_cast<quarn_uint32>(in_row.m_text.size()));
    }

    /// Every row of the manager, in row order.
    inline std::vector<KeyRow> ReadKeyRows(DSI::SwapManager& io_manager)
    {
        std::vector<KeyRow> rows;
        rows.reserve(io_manager.GetRowCount());
        DSI::RowBlock* block = nullptr;
        for (quarn_uint64 row = 0; row < io_manager.GetRowCount(); ++row)
        {
            io_manager.MoveToRow(block, row, true);
            KeyRow out;
            quarn_uint32 length = 0;
            const quarn_uint8* key = block->GetCellBuffer(0, row, length);
            if (nullptr != key)
            {
                quarn_int32 value = 0;
                std::memcpy(&value, key, sizeof(value));
                out.m_key = value;
            }
            const quarn_uint8* text = block->GetCellBuffer(1, row, length);
            out.m_text.assign(reinterpret_cast<const char*>(text), length);
            rows.push_back(std::move(out));
        }
        io_manager.FinishRetrieving(block);
        return rows;
    }
}
