// The block-pair join: (left block, right block) pairs of two row-list caches
// in compact Hilbert-curve order.
#include "SQLEngine/ETree/Relational/JoinAlgorithms/CBJoinAlgorithm.h"

#include <climits>
#include <new>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Startup/DSIDriverSingleton.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/QRSqlError.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/TemporaryTable/ETTableInRowlist.h"
#include "SQLEngine/ETree/TemporaryTable/ETTemporaryTableInfo.h"
#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include "chilbert.h"
#include "quarn_trace.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// The block size when the processor reports no L2 cache.
    const quarn_int32 DEFAULT_L2_CACHE_SIZE = 262144;

    Support::AutoPtr<DSI::DSIResultSetColumns> ColumnsOf(ETRelationalExpr* in_operand)
    {
        Support::AutoPtr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns(true));
        const quarn_uint16 count = in_operand->GetColumnCount();
        for (quarn_uint16 column = 0; column < count; ++column)
        {
            DSI::IColumn* source = in_operand->GetColumn(column);
            columns->AddColumn(
                new DSI::DSIResultSetColumn(Support::AutoPtr<Support::SqlTypeMetadata>(source->GetMetadata()->Clone()),
                                            Support::AutoPtr<DSI::DSIColumnMetadata>(source->GetColumnMetadata()->Clone())));
        }
        return columns;
    }

    Support::AutoPtr<ETTableInRowlist> CacheOf(DSI::IStatement* in_statement, DSIExtDataEngineContext* in_context,
                                              DSI::DSIResultSetColumns* in_columns, ETRelationalExpr* in_operand,
                                              quarn_uint32 in_hintBlockSize)
    {
        // Long values beyond a row's prefix are copied whole into a cache
        // table: the blocks are read again in any order.
        Support::AutoPtr<DSI::TemporaryTableInfo> info(
            new ETTemporaryTableInfo(in_statement, in_context, false, in_columns, in_operand, true));
        return Support::MakeAutoPtr<ETTableInRowlist>(std::move(info), in_operand, in_hintBlockSize);
    }
}

    /// A block of one input as a join unit.
    class CBJoinAlgorithm::Cursor final : public JoinUnit
    {
    public:
        explicit Cursor(ETTableInRowlist* in_table) : m_cursor(in_table) {}

        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override
        {
            return m_cursor.RetrieveData(in_column, io_request);
        }
        void Clear() override { m_cursor.Reset(); }
        bool MoveToNextRow() override { return m_cursor.MoveToNextRow(); }
        void Match() override {}

        bool LoadBlock(quarn_uint64 in_block) { return m_cursor.MoveToBlock(in_block); }
        void Rewind() { m_cursor.Rewind(); }
        void Reset() { m_cursor.Reset(); }

    private:
        RowlistBlockIterator m_cursor;
    };

    quarn_uint32 CBJoinAlgorithm::DefaultHintBlockSize()
    {
        quarn_int32 size = DSI::DSIDriverSingleton::GetL2CacheSize();
        if (size <= 0)
        {
            size = DEFAULT_L2_CACHE_SIZE;
        }
        return static_cast<quarn_uint32>(size) / 4;
    }

    CBJoinAlgorithm::CBJoinAlgorithm(DSI::IStatement* in_statement,
                                     DSIExtDataEngineContext* in_dataEngineContext,
                                     ETRelationalExpr* in_left,
                                     ETRelationalExpr* in_right,
                                     quarn_uint32 in_hintBlockSize) :
        m_hintBlockSize((0 == in_hintBlockSize) ? DefaultHintBlockSize() : in_hintBlockSize),
        m_curve(nullptr),
        m_blockCounts{-1, -1}
    {
        if ((nullptr == in_left) || (nullptr == in_right))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        QUARN_TRACE(1, "hint block size: %zu", static_cast<size_t>(m_hintBlockSize));
        m_leftColumns = ColumnsOf(in_left);
        m_rightColumns = ColumnsOf(in_right);
        m_leftTable = CacheOf(in_statement, in_dataEngineContext, m_leftColumns.Get(), in_left, m_hintBlockSize);
        m_rightTable = CacheOf(in_statement, in_dataEngineContext, m_rightColumns.Get(), in_right, m_hintBlockSize);
        m_masterUnit = Support::MakeAutoPtr<Cursor>(m_leftTable.Get());
        m_slaveUnit = Support::MakeAutoPtr<Cursor>(m_rightTable.Get());
        m_curve = chilbert_create(2);
        if (nullptr == m_curve)
        {
            throw std::bad_alloc();
        }
    }

    CBJoinAlgorithm::~CBJoinAlgorithm()
    {
        chilbert_destroy(m_curve);
        m_masterUnit.Reset();
        m_slaveUnit.Reset();
        // The caches refer to the column lists.
        m_leftTable.Reset();
        m_rightTable.Reset();
    }

    bool CBJoinAlgorithm::LoadBlock(quarn_uint32 in_dimension, quarn_uint32 in_block)
    {
        const quarn_int64 known = m_blockCounts[in_dimension];
        Cursor& cursor = (0 == in_dimension) ? *m_masterUnit : *m_slaveUnit;
        // A block past a known end is not asked of the cache: its input
        // would be moved again after its last row.
        if (((known < 0) || (static_cast<quarn_int64>(in_block) < known)) && cursor.LoadBlock(in_block))
        {
            return true;
        }
        if (0 == in_dimension)
        {
            QUARN_TRACE(1, "Master block limit: %d", static_cast<int>(in_block));
        }
        else
        {
            QUARN_TRACE(1, "Slave block limit: %d", static_cast<int>(in_block));
        }
        m_blockCounts[in_dimension] = in_block;
        if (0 != in_block)
        {
            const int32_t limited = chilbert_limit(m_curve, in_dimension, static_cast<int32_t>(in_block) - 1);
            if (0 == in_dimension)
            {
                QUARN_ASSERT((limited >= 0) && "Chilbert Limit() is called more than once on the master relation");
            }
            else
            {
                QUARN_ASSERT((limited >= 0) && "Chilbert Limit() is called more than once on the slave relation");
            }
        }
        return false;
    }

    bool CBJoinAlgorithm::LoadNextJoinUnit(JoinUnit*& out_leftUnit, JoinUnit*& out_rightUnit)
    {
        for (;;)
        {
            uint32_t point[2] = {0, 0};
            const int32_t result = chilbert_next(m_curve, point);
            if (INT32_MIN == result)
            {
                QR_THROW(QRSqlErrorException(QR_ERR_CHILBERT_NEXT));
            }
            if (result < 0)
            {
                QUARN_TRACE(2, "ALL Blocks done");
                return false;
            }
            if (!LoadBlock(0, point[0]))
            {
                if (0 == point[0])
                {
                    return false;
                }
                continue;
            }
            if (!LoadBlock(1, point[1]))
            {
                if (0 == point[1])
                {
                    return false;
                }
                continue;
            }
            QUARN_TRACE(3, "ChilbertB load units: %d, %d", static_cast<int>(point[0]), static_cast<int>(point[1]));
            out_leftUnit = m_masterUnit.Get();
            out_rightUnit = m_slaveUnit.Get();
            return true;
        }
    }

    bool CBJoinAlgorithm::MoveToNextMasterRow() { return m_masterUnit->MoveToNextRow(); }

    bool CBJoinAlgorithm::MoveToNextSlaveRow() { return m_slaveUnit->MoveToNextRow(); }

    void CBJoinAlgorithm::RewindSlave() { m_slaveUnit->Rewind(); }

    void CBJoinAlgorithm::Open(quarn_int32)
    {
        m_leftTable->OpenSource();
        m_rightTable->OpenSource();
        m_masterUnit->Reset();
        m_slaveUnit->Reset();
        chilbert_reset(m_curve);
        m_blockCounts[0] = -1;
        m_blockCounts[1] = -1;
    }

    void CBJoinAlgorithm::Reset()
    {
        m_masterUnit->Reset();
        m_slaveUnit->Reset();
        chilbert_reset(m_curve);
    }

    void CBJoinAlgorithm::Close()
    {
        m_masterUnit->Reset();
        m_slaveUnit->Reset();
        m_leftTable->ResetCache();
        m_rightTable->ResetCache();
        m_blockCounts[0] = -1;
        m_blockCounts[1] = -1;
    }
}
}
