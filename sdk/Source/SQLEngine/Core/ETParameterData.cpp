// ETParameterData: a new value reaches the dependent caches only when its
// bytes or its default mark differ from the value held.
#include "SQLEngine/Core/ETParameterData.h"

#include <algorithm>
#include <cstring>

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/Core/ICacheInvalidationListener.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
    ETParameterData::ETParameterData(const void* in_data, quarn_int32 in_length, bool in_useDefaultValue,
                                     quarn_int32 in_sourceValue, Support::SqlData* in_outputData) :
        m_outputData(in_outputData),
        m_isNull((nullptr == in_data) || (in_length < 0)),
        m_useDefaultValue(in_useDefaultValue),
        m_sourceValue(in_sourceValue)
    {
        if (!m_isNull)
        {
            const quarn_uint8* bytes = static_cast<const quarn_uint8*>(in_data);
            m_data.assign(bytes, bytes + in_length);
        }
    }

    void ETParameterData::RegisterCacheInvalidationListener(ICacheInvalidationListener* in_listener)
    {
        if (nullptr == in_listener)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        if (m_listeners.end() == std::find(m_listeners.begin(), m_listeners.end(), in_listener))
        {
            m_listeners.push_back(in_listener);
        }
    }

    void ETParameterData::InvalidateListeners()
    {
        for (ICacheInvalidationListener* listener : m_listeners)
        {
            QUARN_ASSERT(listener);
            listener->SetInvalid(true);
        }
    }

    void ETParameterData::SetData(const void* in_data, quarn_uint32 in_length)
    {
        const bool isNull = (nullptr == in_data);
        bool changed = m_useDefaultValue || (m_isNull != isNull);
        if (!changed && !isNull)
        {
            changed = (in_length != m_data.size()) || (0 != std::memcmp(m_data.data(), in_data, in_length));
        }
        if (!changed)
        {
            return;
        }
        if (!isNull)
        {
            const quarn_uint8* bytes = static_cast<const quarn_uint8*>(in_data);
            m_data.assign(bytes, bytes + in_length);
        }
        m_isNull = isNull;
        m_useDefaultValue = false;
        InvalidateListeners();
    }

    void ETParameterData::SetDefault(bool in_useDefaultValue)
    {
        if (in_useDefaultValue == m_useDefaultValue)
        {
            return;
        }
        m_useDefaultValue = in_useDefaultValue;
        InvalidateListeners();
    }

    bool ETParameterData::RetrieveData(ETDataRequest& io_request)
    {
        if (m_useDefaultValue)
        {
            QR_THROW_INVALID_OPERATION("RetrieveData");
        }
        Support::SqlData* data = io_request.GetSqlData();
        QUARN_ASSERT(data);
        if (m_isNull)
        {
            data->SetNull(true);
            return false;
        }
        data->SetNull(false);
        const Support::SqlTypeMetadata* metadata = data->GetMetadata();
        const quarn_uint32 length = static_cast<quarn_uint32>(m_data.size());
        if (metadata->IsCharacterType() || metadata->IsWideCharacterType() || metadata->IsBinaryType())
        {
            // An empty value is a value, not NULL: an empty vector's data()
            // may be nullptr, which the request reads as NULL.
            static const quarn_uint8 s_noBytes = 0;
            return io_request.SatisfyWith(m_data.empty() ? &s_noBytes : m_data.data(), length);
        }
        // Any other value: its buffer must hold what was bound (a value bound
        // as a longer type is refused, never copied past the buffer).
        data->SetLength(length);
        if (length > data->GetLength())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        if (0 != length)
        {
            std::memcpy(data->GetBuffer(), m_data.data(), length);
        }
        return false;
    }
}
}
