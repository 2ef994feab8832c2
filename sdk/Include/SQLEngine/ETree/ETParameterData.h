// ETParameterData: the value of one dynamic parameter as the execution tree
// reads it for one execution: a copy of the bound input bytes (none marks
// the value null), the use-default mark and the parameter source's value.
// Shared by every parameter node of a statement with the same number.
#pragma once

#include <vector>

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETParameterData : public Support::UnsafeSharedObject
    {
    public:
        /// Copies in_length bytes of in_data; null data (or a negative
        /// length) makes a null value.
        ETParameterData(const void* in_data, quarn_int32 in_length, bool in_useDefaultValue, quarn_int32 in_sourceValue)
            : m_isNull((nullptr == in_data) || (in_length < 0)),
              m_useDefaultValue(in_useDefaultValue),
              m_sourceValue(in_sourceValue)
        {
            if (!m_isNull)
            {
                const quarn_uint8* bytes = static_cast<const quarn_uint8*>(in_data);
                m_data.assign(bytes, bytes + in_length);
            }
        }

        bool IsNull() const { return m_isNull; }
        const std::vector<quarn_uint8>& GetData() const { return m_data; }
        bool UseDefaultValue() const { return m_useDefaultValue; }
        quarn_int32 GetSourceValue() const { return m_sourceValue; }

    private:
        std::vector<quarn_uint8> m_data;
        bool m_isNull;
        bool m_useDefaultValue;
        quarn_int32 m_sourceValue;
    };
}
}
