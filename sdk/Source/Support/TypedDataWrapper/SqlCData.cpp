// The application-buffer object: its description (borrowed or owned) and
// the reset that reuses it for another C type.
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlCData.h"

#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace Support
{
    namespace SqlCDataDetail
    {
        // Ties an application buffer's state to a description of its C type, made by a factory or
        // lent by the caller. Code reads the description through m_metadata; m_ownedMetadata is
        // filled only when this object had it made. Reset keeps or replaces the description, then
        // clears the buffer state.
        AutoPtr<SqlCTypeMetadata> MakeDescription(SqlCTypeMetadataFactory* in_factory, quarn_int16 in_cType)
        {
            QUARN_ASSERT(in_factory);
            return AutoPtr<SqlCTypeMetadata>(in_factory->CreateNewSqlCTypeMetadata(in_cType));
        }
    }

    SqlCData::SqlCData(SqlCTypeMetadataFactory* in_factory, SqlCTypeMetadata* in_metadata) :
        m_factory(in_factory),
        m_metadata(in_metadata)
    {
        QUARN_ASSERT(in_factory);
        QUARN_ASSERT(in_metadata);
    }

    // m_metadata is initialised from m_ownedMetadata, so the owner must stay declared before it in
    // the class.
    SqlCData::SqlCData(SqlCTypeMetadataFactory* in_factory, quarn_int16 in_cType) :
        m_factory(in_factory),
        m_ownedMetadata(SqlCDataDetail::MakeDescription(in_factory, in_cType)),
        m_metadata(m_ownedMetadata.Get())
    {
    }

    SqlCData::~SqlCData() = default;

    void SqlCData::Reset(quarn_int16 in_cType)
    {
        // For an unchanged type the description is reset in place, even a borrowed one, so its
        // lender sees the change.
        if (m_metadata->GetCType() == in_cType)
        {
            m_factory->ResetTypeDefaults(m_metadata);
        }
        else
        {
            // Made first, so a failure leaves this object as it was.
            AutoPtr<SqlCTypeMetadata> replacement(m_factory->CreateNewSqlCTypeMetadata(in_cType));
            m_ownedMetadata = std::move(replacement);
            // Without this, m_metadata would still point at the earlier description.
            m_metadata = m_ownedMetadata.Get();
        }
        m_data = nullptr;
        m_offset = 0;
        m_convertedLength = 0;
        m_isNull = false;
        m_isBufferValid = true;
    }
}
}
