// ETResults: the results of several lists one after another, as one list:
// the row counts of the parameter sets run one at a time.
#pragma once

#include <vector>

#include "DSI/Core/IResult.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETResults : public DSI::IResults
    {
    public:
        ETResults() = default;

        /// A null list is an assertion failure; the list must know its count.
        void AddResults(Support::AutoPtr<DSI::IResults> in_results);

        DSI::IResult* GetCurrentResult() override;

        /// The current list's answer; past the last list an assertion failure.
        bool GetCurrentResultParamSet(quarn_uint32& out_paramSet) override;

        /// The total over every list; a total past 65535 is an assertion failure.
        quarn_uint16 GetCount() override;
        bool MoveToNextResult() override;
        void Reset() override;

    private:
        std::vector<Support::AutoPtr<DSI::IResults>> m_results;
        quarn_uint32 m_outerPos = 0;
        quarn_uint32 m_numResults = 0;
    };
}
}
