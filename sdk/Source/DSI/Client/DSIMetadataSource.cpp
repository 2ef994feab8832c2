// What every metadata source inherits: extra columns are the source's own
// business, so asking a source that declares none for one is refused; and
// the small steps the catalog sources share (a restriction by its tag, the
// one direction they move in, names in log lines).
#include "DSI/Client/DSIMetadataSource.h"

#include "DSI/Core/DSIException.h"
#include "DSI/Core/IResult.h"
#include "Messages/DSIErrorRaising.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace DSI
{
bool DSIMetadataSource::GetCustomMetadata(quarn_uint16, Support::SqlData*, quarn_signed_native, quarn_signed_native)
{
    QUARN_RAISE_DSI_ERROR(u"FuncNotSupported");
}

Support::quarn_wstring DSIMetadataSource::RestrictionOf(const DSIMetadataRestrictions& in_restrictions,
                                                       quarn_int32 in_tag)
{
    const auto found = in_restrictions.find(in_tag);
    return (in_restrictions.end() == found) ? Support::quarn_wstring() : found->second;
}

void DSIMetadataSource::CheckTraverseDirection(quarn_int32 in_direction)
{
    if (DSI_DIR_NEXT != in_direction)
    {
        QUARN_THROW(DSIException(Support::quarn_wstring(u"ResultSetTraverseDirNotSupported"),
                                 {Support::NumberConverter::ConvertInt32ToWString(in_direction)}));
    }
}

std::string DSIMetadataSource::QuoteNameForLog(const Support::quarn_wstring& in_name)
{
    if (in_name.IsNull())
    {
        return "NULL";
    }
    Support::quarn_string narrow;
    in_name.GetAsAnsiString(narrow);
    std::string escaped("\"");
    for (const char c : narrow)
    {
        if (('\\' == c) || ('"' == c))
        {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped + "\"";
}
}
}
