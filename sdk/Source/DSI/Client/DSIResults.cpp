// The results of one execution and the walk over them.
#include "DSI/Client/DSIResults.h"

#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace DSI
{
DSIResults::DSIResults(quarn_unsigned_native in_expectedCount)
{
    m_records.reserve(in_expectedCount);
}

IResult* DSIResults::GetCurrentResult()
{
    return (m_current < m_records.size()) ? m_records[m_current].m_result.Get() : nullptr;
}

bool DSIResults::GetCurrentResultParamSet(quarn_uint32& out_paramSet)
{
    if (m_current >= m_records.size())
    {
        return false;
    }
    out_paramSet = m_records[m_current].m_paramSet;
    return 0 != out_paramSet;
}

bool DSIResults::MoveToNextResult()
{
    if (m_current >= m_records.size())
    {
        return false;
    }
    ++m_current;
    return m_current < m_records.size();
}

void DSIResults::AddResult(Support::AutoPtr<IResult> in_result, quarn_uint32 in_paramSet)
{
    QUARN_ASSERT(!in_result.IsNull());
    m_records.push_back(Record{std::move(in_result), in_paramSet});
}

void DSIResults::Clear()
{
    m_records.clear();
    m_current = 0;
}
}
}
