// The standard table types as catalog rows.
#include "DSI/Client/DSITableTypeOnlyMetadataSource.h"

#include "DSI/Core/DSITypeUtilities.h"
#include "DSI/Core/IResult.h"
#include "Messages/DSIErrorRaising.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Quarn
{
namespace DSI
{
DSITableTypeOnlyMetadataSource::DSITableTypeOnlyMetadataSource(const DSIMetadataRestrictions& in_restrictions) :
    DSIMetadataSource(in_restrictions),
    m_isStarted(false),
    m_tableTypes{quarn_wstring(u"TABLE"), quarn_wstring(u"SYSTEM TABLE"), quarn_wstring(u"VIEW")},
    m_position(0)
{
}

bool DSITableTypeOnlyMetadataSource::Move(quarn_int32 in_direction, quarn_signed_native)
{
    if (DSI_DIR_NEXT != in_direction)
    {
        QUARN_RAISE_DSI_ERROR(u"ResultSetTraverseDirNotSupported",
                              {Support::NumberConverter::ConvertInt32ToWString(in_direction)});
    }
    if (!m_isStarted)
    {
        m_isStarted = true;
        m_position = 0;
    }
    else if (m_position < m_tableTypes.size())
    {
        ++m_position;
    }
    return m_position < m_tableTypes.size();
}

bool DSITableTypeOnlyMetadataSource::GetMetadata(quarn_int32 in_columnTag, Support::SqlData* io_data,
                                                 quarn_signed_native in_offset, quarn_signed_native in_maxSize)
{
    if (DSI_TABLE_TYPE_COLUMN_TAG != in_columnTag)
    {
        QUARN_RAISE_BAD_COLUMN(u"InvalidColumnNum", {Support::NumberConverter::ConvertInt32ToWString(in_columnTag)});
    }
    if (!m_isStarted || (m_position >= m_tableTypes.size()))
    {
        io_data->SetNull(true);
        return false;
    }
    return DSITypeUtilities::OutputWVarCharStringData(&m_tableTypes[m_position], io_data, in_offset, in_maxSize);
}
}
}
