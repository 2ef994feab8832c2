// ETDataRequest: the value-transfer record of RetrieveData.
#include "SQLEngine/Core/ETDataRequest.h"

#include "DSI/Core/DSITypeUtilities.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/QuarnAssert.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <cstring>
#include <utility>

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        Support::SqlDataFactory* DataFactory()
        {
            if (Support::SingletonWrapperT<Support::SqlDataFactory>::HasInstance())
            {
                return Support::SingletonWrapperT<Support::SqlDataFactory>::GetInstance();
            }
            static Support::SqlDataFactory s_standard;
            return &s_standard;
        }
    }

    ETDataRequest::ETDataRequest() :
        m_metadata(nullptr), m_sqlData(nullptr), m_offset(0), m_maxSize(0), m_ownsData(false),
        m_ownsMetadata(false), m_isDefault(false)
    {
    }

    ETDataRequest::ETDataRequest(Support::SqlData* in_sqlData, quarn_int64 in_offset, quarn_int64 in_maxSize) :
        m_metadata(nullptr), m_sqlData(in_sqlData), m_offset(in_offset), m_maxSize(in_maxSize), m_ownsData(false),
        m_ownsMetadata(false), m_isDefault(false)
    {
        QUARN_ASSERT(in_sqlData);
    }

    ETDataRequest::ETDataRequest(Support::SqlTypeMetadata* in_metadata, bool in_ownsMetadata) : ETDataRequest()
    {
        m_ownsMetadata = in_ownsMetadata;
        Initialize(in_metadata);
    }

    ETDataRequest::ETDataRequest(const ETDataRequest& in_another) : ETDataRequest()
    {
        m_offset = in_another.m_offset;
        m_maxSize = in_another.m_maxSize;
        m_ownsMetadata = in_another.m_ownsMetadata;
        if (in_another.m_ownsData)
        {
            Initialize(in_another.m_metadata);
        }
        else
        {
            QUARN_ASSERT(NULL == in_another.m_metadata);
            m_sqlData = in_another.m_sqlData;
        }
        m_isDefault = in_another.m_isDefault;
    }

    ETDataRequest& ETDataRequest::operator=(ETDataRequest in_another)
    {
        Swap(in_another);
        return *this;
    }

    ETDataRequest::~ETDataRequest()
    {
        if (m_ownsData)
        {
            delete m_sqlData;
        }
        if (m_ownsMetadata)
        {
            delete m_metadata;
        }
    }

    void ETDataRequest::Swap(ETDataRequest& io_other)
    {
        std::swap(m_metadata, io_other.m_metadata);
        std::swap(m_sqlData, io_other.m_sqlData);
        std::swap(m_offset, io_other.m_offset);
        std::swap(m_maxSize, io_other.m_maxSize);
        std::swap(m_ownsData, io_other.m_ownsData);
        std::swap(m_ownsMetadata, io_other.m_ownsMetadata);
        std::swap(m_isDefault, io_other.m_isDefault);
    }

    void ETDataRequest::Initialize(Support::SqlTypeMetadata* in_metadata)
    {
        QUARN_ASSERT(NULL == m_metadata);
        QUARN_ASSERT(NULL == m_sqlData);
        if (nullptr == in_metadata)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // Clone copies every descriptive field, the factory's own and the rest.
        Support::AutoPtr<Support::SqlTypeMetadata> ownCopy;
        if (m_ownsMetadata)
        {
            ownCopy.Reset(in_metadata->Clone());
        }
        Support::SqlTypeMetadata* metadata = m_ownsMetadata ? ownCopy.Get() : in_metadata;
        Support::AutoPtr<Support::SqlData> data = DataFactory()->CreateNewSqlData(metadata);
        m_metadata = m_ownsMetadata ? ownCopy.Detach() : in_metadata;
        m_sqlData = data.Detach();
        m_ownsData = true;
        m_isDefault = false;
    }

    void ETDataRequest::ResetData(Support::SqlTypeMetadata* in_metadata, bool in_ownsMetadata)
    {
        ETDataRequest fresh(in_metadata, in_ownsMetadata);
        Swap(fresh);
    }

    void ETDataRequest::ResetData(quarn_int16 in_sqlType, bool in_isUnsigned)
    {
        Support::AutoPtr<Support::SqlTypeMetadata> metadata(
            Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                in_sqlType, in_isUnsigned));
        ETDataRequest fresh;
        fresh.m_ownsMetadata = false;
        fresh.Initialize(metadata.Get());
        fresh.m_metadata = metadata.Detach();
        fresh.m_ownsMetadata = true;
        Swap(fresh);
    }

    bool ETDataRequest::SatisfyWith(const void* in_bytes, quarn_uint32 in_length)
    {
        Support::SqlTypeMetadata* metadata = m_sqlData->GetMetadata();
        if (metadata->IsBinaryType() || metadata->IsCharacterType() || metadata->IsWideCharacterType())
        {
            if (nullptr == in_bytes)
            {
                m_sqlData->SetNull(true);
                return false;
            }
            return DSI::DSITypeUtilities::OutputVarBinaryData(in_bytes, in_length, m_sqlData, m_offset, m_maxSize);
        }
        if (nullptr == in_bytes)
        {
            m_sqlData->SetNull(true);
            return false;
        }
        QUARN_ASSERT(in_length == m_sqlData->GetLength());
        std::memcpy(m_sqlData->GetBuffer(), in_bytes, in_length);
        m_sqlData->SetNull(false);
        return false;
    }
    bool ETDataRequest::SatisfyWith(const Support::SqlData* in_other)
    {
        QUARN_ASSERT(in_other);
        m_sqlData->SetNull(in_other->IsNull());
        if (in_other->IsNull())
        {
            return false;
        }
        return SatisfyWith(in_other->GetBuffer(), in_other->GetLength());
    }

    bool ETDataRequest::SatisfyWith(const Support::quarn_wstring* in_text)
    {
        return DSI::DSITypeUtilities::OutputWVarCharStringData(in_text, m_sqlData, m_offset, m_maxSize);
    }
}
}
