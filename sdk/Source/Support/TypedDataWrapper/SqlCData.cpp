// The application-buffer object: its description (borrowed or owned) and
// the reset that reuses it for another C type.
#include "Support/TypedDataWrapper/SqlCData.h"

#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace Support
{
    namespace SqlCDataDetail
    {
        SqlCTypeMetadata* MakeOwnedCMetadata(SqlCTypeMetadataFactory* in_factory, quarn_int16 in_cType)
        {
            QUARN_ASSERT(in_factory);
            return in_factory->CreateNewSqlCTypeMetadata(in_cType);
        }
    }

    using namespace SqlCDataDetail;

    SqlCData::SqlCData(SqlCTypeMetadataFactory* in_factory, SqlCTypeMetadata* in_metadata) :
        m_factory(in_factory),
        m_metadata(in_metadata),
        m_data(nullptr),
        m_dataLength(0),
        m_offset(0),
        m_convertedLength(0),
        m_isNull(false),
        m_isBufferValid(true),
        m_ownsMetadata(false)
    {
        QUARN_ASSERT(in_factory);
        QUARN_ASSERT(in_metadata);
    }

    SqlCData::SqlCData(SqlCTypeMetadataFactory* in_factory, quarn_int16 in_cType) :
        SqlCData(in_factory, MakeOwnedCMetadata(in_factory, in_cType))
    {
        m_ownsMetadata = true;
    }

    SqlCData::~SqlCData()
    {
        if (m_ownsMetadata)
        {
            delete m_metadata;
        }
    }

    void SqlCData::Reset(quarn_int16 in_cType)
    {
        if (m_metadata->GetCType() == in_cType)
        {
            m_factory->ResetTypeDefaults(m_metadata);
        }
        else
        {
            // Made first, so a failure leaves this object as it was.
            SqlCTypeMetadata* replacement = m_factory->CreateNewSqlCTypeMetadata(in_cType);
            if (m_ownsMetadata)
            {
                delete m_metadata;
            }
            m_metadata = replacement;
            m_ownsMetadata = true;
        }
        m_data = nullptr;
        m_offset = 0;
        m_convertedLength = 0;
        m_isNull = false;
        m_isBufferValid = true;
    }
}
}
