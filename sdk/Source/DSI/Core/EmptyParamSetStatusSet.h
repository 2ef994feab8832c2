// EmptyParamSetStatusSet: the status of the one empty parameter set of a
// text run without parameters.  It starts unused; the executor records how
// the execution went.
#pragma once

#include "DSI/Core/IParameterSet.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace DSI
{
    class EmptyParamSetStatusSet : public IParameterSetStatusSet
    {
    public:
        DSIParamSetStatus GetStatus(quarn_uint32 in_statusIndex) override
        {
            QUARN_ASSERT(in_statusIndex == 1);
            return m_status;
        }

        void SetStatus(quarn_uint32 in_statusIndex, DSIParamSetStatus in_status) override
        {
            QUARN_ASSERT(in_statusIndex == 1);
            m_status = in_status;
        }

        quarn_uint32 GetStatusSetCount() override { return 1; }
        bool IsEmpty() override { return false; }

    private:
        DSIParamSetStatus m_status = DSI_PARAM_SET_UNUSED;
    };
}
}
