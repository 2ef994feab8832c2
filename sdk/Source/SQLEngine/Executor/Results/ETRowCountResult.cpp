// ETRowCountResult, ETResults and ETModifiedRowsResult.
#include "SQLEngine/Results/ETRowCountResult.h"

#include <limits>

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/DSIExtSimpleResultSet.h"

namespace Quarn
{
namespace SQLEngine
{
    // Keeps a state and a row count for each parameter set and presents them either as one total
    // or as one result per set. Counts are added or erased while the object is unfinished;
    // Finalize then fixes them, and further changes throw. MoveInto is the way out to a result
    // list: it hands over the finished total, or splits the sets into single-count results. These
    // results carry no rows, so the cursor and data methods throw.
    ETRowCountResult::ETRowCountResult(quarn_uint32 in_numParamSets, bool in_coalesce,
                                       const DSI::ExecutedSQLInfo* in_info) :
        m_rowCounts(in_numParamSets, {NONE, 0}), m_info(in_info), m_coalesce(in_coalesce)
    {
        QUARN_ASSERT(in_info);
    }

    void ETRowCountResult::AddRowCount(quarn_uint32 in_paramSet, quarn_uint64 in_rowCount, bool in_isKnown)
    {
        if (m_isFinished)
        {
            QR_THROW_INVALID_OPERATION("AddRowCount");
        }
        QUARN_ASSERT(in_paramSet < m_rowCounts.size());
        // An unknown count is stored as 0 and its state keeps it from being read as a real zero.
        // The index starts at zero, and adding a set again replaces its record.
        m_rowCounts[in_paramSet] = in_isKnown ? std::make_pair(KNOWN, in_rowCount) : std::make_pair(UNKNOWN, quarn_uint64(0));
        // Minus one marks the cached number of results as stale; GetCount counts again when it
        // sees it.
        m_numResults = -1;
    }

    void ETRowCountResult::EraseRowCount(quarn_uint32 in_paramSet)
    {
        if (m_isFinished)
        {
            QR_THROW_INVALID_OPERATION("EraseRowCount");
        }
        QUARN_ASSERT(in_paramSet < m_rowCounts.size());
        // The record stays in place with its state cleared, so the sets after it keep their
        // indexes and therefore their numbers.
        m_rowCounts[in_paramSet].first = NONE;
        m_numResults = -1;
    }

    void ETRowCountResult::MoveInto(Support::AutoPtr<ETRowCountResult> in_result, DSI::DSIResults& io_results)
    {
        QUARN_ASSERT(!in_result.IsNull());
        if (in_result->m_coalesce)
        {
            in_result->Finalize();
            // A total belongs to no single set, so it goes in under set number 0; the split
            // results below are numbered from 1.
            io_results.AddResult(Support::AutoPtr<DSI::IResult>(static_cast<ETResult*>(in_result.Detach())), 0);
            return;
        }
        // Each set's count becomes a result of its own, so the list can
        // number it by its set.
        for (quarn_size_t i = 0; i < in_result->m_rowCounts.size(); ++i)
        {
            const auto& record = in_result->m_rowCounts[i];
            if (NONE == record.first)
            {
                continue;
            }
            // A coalescing result over one set has that set's count as its total, and an unknown
            // count stays unknown. With sets known 3, erased and unknown, the list gets two
            // results, numbered 1 and 3.
            Support::AutoPtr<ETRowCountResult> one(new ETRowCountResult(1, true, in_result->m_info));
            one->AddRowCount(0, record.second, KNOWN == record.first);
            one->Finalize();
            io_results.AddResult(Support::AutoPtr<DSI::IResult>(static_cast<ETResult*>(one.Detach())),
                                 static_cast<quarn_uint32>(i + 1));
        }
    }

    void ETRowCountResult::Finalize()
    {
        if (m_isFinished)
        {
            return;
        }
        if (m_coalesce)
        {
            m_total = 0;
            m_isTotalKnown = true;
            for (const auto& record : m_rowCounts)
            {
                if (NONE == record.first)
                {
                    continue;
                }
                // One unknown count makes the whole total unknown, and so does a sum past 64 bits.
                // The test subtracts so that it cannot wrap itself: with the total 1 below the
                // maximum, a count of 2 is more than the 1 left.
                if ((UNKNOWN == record.first) || (record.second > std::numeric_limits<quarn_uint64>::max() - m_total))
                {
                    m_isTotalKnown = false;
                    break;
                }
                m_total += record.second;
            }
            // Swapping with an empty vector releases the storage, which clear() need not do. From
            // here on a coalescing result must answer from m_total alone.
            std::vector<std::pair<State, quarn_uint64>>().swap(m_rowCounts);
        }
        else
        {
            // Erased sets at the front are passed over, so the first current result is one that
            // exists.
            SkipErased();
        }
        m_isFinished = true;
    }

    void ETRowCountResult::SkipErased()
    {
        while ((m_currentResult < m_rowCounts.size()) && (NONE == m_rowCounts[m_currentResult].first))
        {
            ++m_currentResult;
        }
    }

    DSI::IResult* ETRowCountResult::GetCurrentResult()
    {
        if (m_coalesce)
        {
            return (0 == m_currentResult) ? this : nullptr;
        }
        return (m_currentResult < m_rowCounts.size()) ? this : nullptr;
    }

    bool ETRowCountResult::GetCurrentResultParamSet(quarn_uint32& out_paramSet)
    {
        if (m_coalesce || (m_currentResult >= m_rowCounts.size()))
        {
            return false;
        }
        // The position counts from zero and set numbers from one; erased sets still take up a
        // number.
        out_paramSet = m_currentResult + 1;
        return true;
    }

    quarn_uint16 ETRowCountResult::GetCount()
    {
        if (!m_isFinished)
        {
            QR_THROW_INVALID_OPERATION("GetResultsCount");
        }
        if (m_coalesce)
        {
            return 1;
        }
        if (m_numResults < 0)
        {
            m_numResults = 0;
            for (const auto& record : m_rowCounts)
            {
                m_numResults += (NONE != record.first) ? 1 : 0;
            }
        }
        // The factory refuses more per-set results than the count can carry.
        QUARN_ASSERT(m_numResults <= std::numeric_limits<quarn_uint16>::max());
        return static_cast<quarn_uint16>(m_numResults);
    }

    bool ETRowCountResult::MoveToNextResult()
    {
        if (!m_isFinished)
        {
            QR_THROW_INVALID_OPERATION("Next");
        }
        if (m_coalesce)
        {
            // Position 1 is past the single total, so GetCurrentResult returns null until Reset.
            m_currentResult = 1;
            return false;
        }
        // The empty check comes first because size() - 1 would wrap to a huge value for an empty
        // vector.
        if (m_rowCounts.empty() || (m_currentResult >= m_rowCounts.size() - 1))
        {
            return false;
        }
        ++m_currentResult;
        SkipErased();
        return m_currentResult < m_rowCounts.size();
    }

    void ETRowCountResult::Reset()
    {
        m_currentResult = 0;
        if (!m_coalesce)
        {
            SkipErased();
        }
    }

    bool ETRowCountResult::TryGetRowCount(quarn_uint64& out_rowCount)
    {
        if (m_coalesce)
        {
            QUARN_ASSERT(0 == m_currentResult);
            if (!m_isTotalKnown)
            {
                return false;
            }
            out_rowCount = m_total;
            return true;
        }
        QUARN_ASSERT(m_currentResult < m_rowCounts.size());
        const auto& record = m_rowCounts[m_currentResult];
        if (KNOWN == record.first)
        {
            out_rowCount = record.second;
            return true;
        }
        // Moving and resetting skip erased sets, so a record that is not known here can only be
        // unknown.
        QUARN_ASSERT(UNKNOWN == record.first);
        return false;
    }

    bool ETRowCountResult::HasRowCount()
    {
        quarn_uint64 count = 0;
        return TryGetRowCount(count);
    }

    void ETRowCountResult::MarkCell(const void*) { QR_THROW_INVALID_OPERATION("MarkCell"); }
    bool ETRowCountResult::Move(quarn_int32, quarn_signed_native) { QR_THROW_INVALID_OPERATION("Move"); }
    bool ETRowCountResult::RetrieveData(quarn_uint16, Support::SqlData*, quarn_signed_native, quarn_unsigned_native)
    {
        QR_THROW_INVALID_OPERATION("RetrieveData");
    }
    quarn_int64 ETRowCountResult::RetrieveData(quarn_uint16, Support::SqlData*, quarn_uint64, quarn_unsigned_native)
    {
        QR_THROW_INVALID_OPERATION("RetrieveData");
    }
    void ETRowCountResult::SetCursorType(quarn_int32) { QR_THROW_INVALID_OPERATION("SetCursorType"); }
}
}
