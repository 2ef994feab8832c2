// The setup's texts by string id, in one table the dialogs and the setup
// failures read.
#include "Resources/Dialogs/DSStringTable.h"

namespace Quarn
{
namespace DriverSupport
{
    namespace StringTableDetail
    {
        struct Entry
        {
            quarn_uint32 m_id;
            const char16_t* m_text;
        };

        // Sorted by id.
        constexpr Entry s_entries[] = {
            {116, u"Test..."},
            {118, u"Advanced Options..."},
            {119, u" (64 bit)"},
            {122, u"Data Source Name:"},
            {123, u"Description:"},
            {128, u"Advanced Options"},
            {129, u"Test Results"},
            {132, u"SSL Options"},
            {133, u"SSL Options..."},
            {1096, u"Import Configuration..."},
            {1097, u"Export Configuration..."},
            {1098, u"Choose Export Target File"},
            {1099, u"Choose Import Target File"},
            {DS_STRING_DSN_CONFIGURATION_ERROR, u"DSN Configuration Error"},
            {9102, u"Invalid window handle."},
            {9103, u"Invalid keyword-value pairs."},
            {9104, u"Invalid driver or translator name."},
            {9105, u"Invalid type of request."},
            {9106, u"Request failed."},
            {9107, u"Driver- or translator-specific error."},
            {9108, u"Data Source Name value cannot be empty."},
            {9109, u"Data Source Name value cannot contain any of the following characters: []{}(),;?*=!@\\"},
            {9110, u"Error writing changes to registry, ensure proper permissions have been granted."},
            {9111, u"Invalid value for the maximum number of log files to use in rotation, valid values are [0, 4294967295]."},
            {9112, u"Invalid value for the maximum size of each log file in MB, valid values are [0, 4096]."},
            {9113, u"Browse..."},
            {9114, u"OK"},
            {9115, u"Cancel"},
            {9116, u"Max Number Files:"},
            {9117, u"Max File Size (MB):"},
            {9118, u"Log Rotation"},
            {9119, u"Choose log file target directory."},
            {9124, u"Logging Options"},
            {9125, u"Log Level:"},
            {9126, u"Log Path:"},
        };
    }

    const char16_t* FindStringResource(quarn_uint32 in_id)
    {
        for (const StringTableDetail::Entry& entry : StringTableDetail::s_entries)
        {
            if (entry.m_id == in_id)
            {
                return entry.m_text;
            }
        }
        return nullptr;
    }
}
}
