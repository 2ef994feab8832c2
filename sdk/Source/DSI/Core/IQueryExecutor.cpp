// The behaviour IQueryExecutor gives every executor (the prepare-time columns
// and the walk over its results) and the walk itself.
#include "DSI/Core/IQueryExecutor.h"

#include "quarn_trace.h"

namespace Quarn
{
namespace DSI
{
Support::AutoPtr<IQueryExecutorResults> IQueryExecutorResults::TakeOver(Support::AutoPtr<IResults> in_results)
{
    // The raw pointer must be read before the move below, which empties in_results; the walk then
    // uses that pointer while m_ownedResults keeps its target alive.
    Support::AutoPtr<IQueryExecutorResults> walk(new IQueryExecutorResults(in_results.Get()));
    walk->m_ownedResults = std::move(in_results);
    return walk;
}

bool IQueryExecutorResults::GetResultCount(quarn_uint64& out_count)
{
    if (nullptr == m_results)
    {
        // Without results out_count is left untouched, so it means something only after true.
        return false;
    }
    out_count = m_results->GetCount();
    return true;
}

bool IQueryExecutorResults::GetCurrentResultParamSet(quarn_uint32& out_paramSet)
{
    return (nullptr != m_results) && m_results->GetCurrentResultParamSet(out_paramSet);
}

IResult* IQueryExecutorResults::Next(Support::IWarningListener*, IParameterSetIter*, IParameterSetStatusSet*)
{
    if (nullptr == m_results)
    {
        return nullptr;
    }
    // The first call must not move, because the results already stand on their first result; with
    // two results the calls give the first, the second, then null.
    if (m_started && !m_results->MoveToNextResult())
    {
        return nullptr;
    }
    m_started = true;
    return m_results->GetCurrentResult();
}

IColumns* IQueryExecutor::GetPrepareMetadata()
{
    IResults* results = GetResults();
    if (nullptr == results)
    {
        QUARN_TRACE(1, "GetResults() returned NULL!");
        return nullptr;
    }
    IResult* result = results->GetCurrentResult();
    if (nullptr == result)
    {
        QUARN_TRACE(1, "GetResults()->GetCurrentResult() returned NULL!");
        return nullptr;
    }
    // A row count also yields null, but untraced, since having no columns is normal there.
    return (RESULT_SET == result->GetResultType()) ? result->GetSelectColumns() : nullptr;
}

void IQueryExecutor::UpdateParameters(IParameterLookup*) {}

bool IQueryExecutor::BoundsValueLength(quarn_uint16)
{
    return true;
}

void IQueryExecutor::GetResults(Support::AutoPtr<IQueryExecutorResults>& out_results)
{
    // The caller's earlier walk is destroyed before GetResults() runs. Unlike TakeOver, the new
    // walk is given only a raw pointer; a null one makes a walk without results.
    out_results.Reset();
    out_results.Reset(new IQueryExecutorResults(GetResults()));
}

void IQueryExecutor::ReservedWithoutArgument() {}
}
}
