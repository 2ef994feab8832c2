// ETParameterData: the value of one dynamic parameter as the execution tree
// reads it for one execution: a copy of the bound input bytes (none marks
// the value null), the use-default mark, the output buffer and the nodes
// whose cached results depend on the value. Shared by every parameter node
// of a statement with the same number.
#pragma once

#include <vector>

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace Support
{
    class SqlData;
}

namespace SQLEngine
{
    class ETDataRequest;
    class ICacheInvalidationListener;

    class ETParameterData : public Support::UnsafeSharedObject
    {
    public:
        /// Copies in_length bytes of in_data; null data (or a negative
        /// length) makes a null value. The output buffer is borrowed.
        ETParameterData(const void* in_data, quarn_int32 in_length, bool in_useDefaultValue, quarn_int32 in_sourceValue,
                        Support::SqlData* in_outputData = nullptr);

        bool IsNull() const { return m_isNull; }
        const std::vector<quarn_uint8>& GetData() const { return m_data; }
        bool UseDefaultValue() const { return m_useDefaultValue; }
        bool IsDefault() const { return m_useDefaultValue; }
        quarn_int32 GetSourceValue() const { return m_sourceValue; }
        /// The parameter's number (1 for the first marker), which errors
        /// about its value name; 0 when not known.
        quarn_uint16 GetParameterNumber() const { return m_parameterNumber; }
        void SetParameterNumber(quarn_uint16 in_number) { m_parameterNumber = in_number; }
        Support::SqlData* GetOutputData() const { return m_outputData; }
        void SetOutputData(Support::SqlData* in_outputData) { m_outputData = in_outputData; }

        /// A null listener throws the invalid-argument error; one already
        /// registered is not added again. Listeners are borrowed.
        void RegisterCacheInvalidationListener(ICacheInvalidationListener* in_listener);

        /// Marks every registered listener invalid.
        void InvalidateListeners();

        /// Replaces the value (null data makes it null) and clears the
        /// use-default mark; the listeners hear of it only when the value
        /// or the mark changed, so a repeated value copies nothing.
        void SetData(const void* in_data, quarn_uint32 in_length);

        /// Tells the listeners only when the mark changes.
        void SetDefault(bool in_useDefaultValue);

        /// Fills the request; true when more of a long value remains. A
        /// parameter that takes its default refuses ("RetrieveData").
        bool RetrieveData(ETDataRequest& io_request);

    private:
        std::vector<quarn_uint8> m_data;
        std::vector<ICacheInvalidationListener*> m_listeners;
        Support::SqlData* m_outputData;
        bool m_isNull;
        bool m_useDefaultValue;
        quarn_int32 m_sourceValue;
        quarn_uint16 m_parameterNumber = 0;
    };
}
}
