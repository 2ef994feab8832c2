// EmptyParamSetIter: the parameters of a text that has none, for executors
// that walk parameter sets as they execute: exactly one set, and that set
// holds no parameters.  The iterator is its own current set.
#pragma once

#include "DSI/Core/IParameterSet.h"

namespace Quarn
{
namespace DSI
{
    class EmptyParamSetIter : public IParameterSet, public IParameterSetIter
    {
    public:
        void GetParameters(std::vector<IParameterSource*>& out_parameters) override { out_parameters.clear(); }
        quarn_uint16 GetParameterCount() override { return 0; }

        /// True once, for the one set.
        bool Next() override
        {
            const bool first = !m_hasMoved;
            m_hasMoved = true;
            return first;
        }

        IParameterSet* GetCurrentParameterSet() override { return this; }
        quarn_uint32 GetCurrentParameterSetNumber() override { return 1; }
        quarn_uint32 GetParameterSetCount() override { return 1; }
        bool IsEmpty() override { return false; }

    private:
        bool m_hasMoved = false;
    };
}
}
