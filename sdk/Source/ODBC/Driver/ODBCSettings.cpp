// Driver-wide boolean settings of the ODBC layer.
#include "ODBC/Driver/ODBCSettings.h"

#include "Support/PlatformAbstraction/QuarnSettingReader.h"
#include "Support/Variant.h"

// Reads one setting as text and lets Variant convert it to a boolean; an empty text gives false
// without conversion.
bool Quarn::ODBC::ODBCSettings::ReadBool(const char* in_key)
{
    const std::string value = Support::QuarnSettingReader::ReadSetting(in_key);
    return !value.empty() && Support::Variant(Support::quarn_wstring(value.c_str())).GetBoolValue();
}
