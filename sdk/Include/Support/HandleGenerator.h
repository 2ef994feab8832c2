// HandleGenerator: hands out small integer handle values and takes them back.
//
// Values start at 1 and go up to the largest unsigned 32-bit value; a value
// handed back is reused before a new one is made, oldest released first.  0
// means that every value is in use.  One lock guards the queue and the next
// value.
#pragma once

#include <algorithm>
#include <vector>

#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace Support
{
    template <typename T>
    class HandleGenerator
    {
    public:
        /// A smaller maximum than the largest unsigned 32-bit value only serves tests.
        explicit HandleGenerator(quarn_uint64 in_maxValue = 4294967295ULL)
            : m_inputVec(&m_first), m_outputVec(&m_second), m_maxValue(in_maxValue)
        {
        }

        HandleGenerator(const HandleGenerator&) = delete;
        HandleGenerator& operator=(const HandleGenerator&) = delete;

        /// A free value, or 0 when none is left.
        T GenerateHandle()
        {
            CriticalSectionLock lock(m_lock);
            if (m_inputVec->empty() && m_outputVec->empty())
            {
                if (m_nextValue == static_cast<T>(m_maxValue + 1))
                {
                    return 0;
                }
                return m_nextValue++;
            }
            return Pop();
        }

        /// Takes a value back; it must have been handed out and not be 0.
        void RemoveHandle(T in_handle)
        {
            CriticalSectionLock lock(m_lock);
            QUARN_ASSERT(in_handle);
            if (in_handle >= m_nextValue)
            {
                quarn_abort(__func__, __FILE__, __LINE__, "Freeing handle %p that was never generated",
                            reinterpret_cast<void*>(static_cast<quarn_unsigned_native>(in_handle)));
            }
            m_inputVec->push_back(in_handle);
        }

    private:
        T Pop()
        {
            if (m_outputVec->empty())
            {
                QUARN_ASSERT(!m_inputVec->empty());
                std::swap(m_inputVec, m_outputVec);
                std::reverse(m_outputVec->begin(), m_outputVec->end());
            }
            T result = m_outputVec->back();
            m_outputVec->pop_back();
            QUARN_ASSERT(result);
            return result;
        }

        CriticalSection m_lock;
        std::vector<T> m_first;
        std::vector<T> m_second;
        std::vector<T>* m_inputVec;
        std::vector<T>* m_outputVec;
        quarn_uint64 m_maxValue;
        T m_nextValue = 1;
    };
}
}
