// ETResults: several result lists read as one.
#include "SQLEngine/Results/ETResults.h"

#include <limits>

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/DSIExtSimpleResultSet.h"

namespace Quarn
{
namespace SQLEngine
{
    // Chains result lists end to end and walks them with one outer position, leaving the position
    // inside a list to that list. MoveToNextResult uses up the current list before it steps to the
    // next. The lists are owned here once added, and their summed count must fit the 16 bits
    // GetCount returns.
    void ETResults::AddResults(Support::AutoPtr<DSI::IResults> in_results)
    {
        QUARN_ASSERT(!in_results.IsNull());
        // Summed in 32 bits so the check below sees the overflow: 65,000 plus 600 gives 65,600,
        // above 65,535.
        const quarn_uint32 total = m_numResults + in_results->GetCount();
        QUARN_ASSERT(total <= std::numeric_limits<quarn_uint16>::max());
        m_numResults = total;
        m_results.push_back(std::move(in_results));
    }

    DSI::IResult* ETResults::GetCurrentResult()
    {
        return (m_outerPos < m_results.size()) ? m_results[m_outerPos]->GetCurrentResult() : nullptr;
    }

    bool ETResults::GetCurrentResultParamSet(quarn_uint32& out_paramSet)
    {
        QUARN_ASSERT(m_outerPos < m_results.size());
        return m_results[m_outerPos]->GetCurrentResultParamSet(out_paramSet);
    }

    quarn_uint16 ETResults::GetCount()
    {
        // A zero total may mean the lists were empty when added, so they are counted again; a
        // nonzero total is returned as stored.
        if ((0 == m_numResults) && !m_results.empty())
        {
            quarn_uint32 total = 0;
            for (auto& list : m_results)
            {
                total += list->GetCount();
                QUARN_ASSERT(total <= std::numeric_limits<quarn_uint16>::max());
            }
            m_numResults = total;
        }
        return static_cast<quarn_uint16>(m_numResults);
    }

    bool ETResults::MoveToNextResult()
    {
        if (m_outerPos >= m_results.size())
        {
            return false;
        }
        if (m_results[m_outerPos]->MoveToNextResult())
        {
            return true;
        }
        ++m_outerPos;
        if (m_outerPos >= m_results.size())
        {
            return false;
        }
        // Rewinds the list just entered; Reset rewinds only the first one and leaves the later
        // ones to this line.
        m_results[m_outerPos]->Reset();
        return true;
    }

    void ETResults::Reset()
    {
        m_outerPos = 0;
        if (!m_results.empty())
        {
            m_results.front()->Reset();
        }
    }
}
}
