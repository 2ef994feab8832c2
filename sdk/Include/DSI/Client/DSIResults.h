// DSIResults: the owned results of one execution, each with the parameter
// set it belongs to, walked once by the ODBC layer.
#pragma once

#include "DSI/Core/IResult.h"
#include "Support/AutoPtr.h"

#include <vector>

namespace Quarn
{
namespace DSI
{
    class DSIResults : public IResults
    {
    public:
        DSIResults() = default;

        /// Reserves room for in_expectedCount results.
        explicit DSIResults(quarn_unsigned_native in_expectedCount);

        IResult* GetCurrentResult() override;
        bool GetCurrentResultParamSet(quarn_uint32& out_paramSet) override;
        quarn_uint16 GetCount() override { return static_cast<quarn_uint16>(m_records.size()); }
        bool MoveToNextResult() override;
        void Reset() override { m_current = 0; }

        /// Appends a result (never null); parameter set 0 belongs to none.
        void AddResult(Support::AutoPtr<IResult> in_result, quarn_uint32 in_paramSet = 0);

        void Clear();

    private:
        struct Record
        {
            Support::AutoPtr<IResult> m_result;
            quarn_uint32 m_paramSet;
        };

        std::vector<Record> m_records;
        quarn_uint32 m_current = 0;
    };
}
}
