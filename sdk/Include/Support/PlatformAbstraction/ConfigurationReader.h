// The readers that turn a configuration source into a map of names to
// values: one section of an INI file, or the values of one settings key.
//
// The driver-wide settings load through them, and the driver-support library
// reads its own product settings with them.  Settings keys have no registry
// here: RegistryConfigurationReader reads the INI files that stand in the
// machine-wide and per-user folders (ConfigurationLocations.h).
#pragma once

#include <map>
#include <string>

#include "Support/CaseInsensitiveComparator.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/Variant.h"

namespace Quarn::Support {

// Name to value, names ordered and matched without regard to case in the
// comparator's mode.
typedef std::map<quarn_wstring, Variant, CaseInsensitiveComparator> ConfigurationMap;

class IniFileConfigurationReader
{
public:
    // in_keepKeyCase false: keys are upper-cased.  in_moduleHandle not null:
    // a relative file name is looked up beside the driver's own library.
    IniFileConfigurationReader(bool in_keepKeyCase, const void* in_moduleHandle);
    virtual ~IniFileConfigurationReader() = default;

    // Replaces the map's content with the section's keys (no section: the keys
    // before the first section line).  False when the file cannot be opened,
    // the map then untouched; a malformed line raises ProductException
    // "IniParseError" with the file name and the number of the lines read
    // before it.
    bool LoadConfiguration(ConfigurationMap& io_map, const quarn_wstring& in_fileName,
                           const quarn_wstring* in_sectionName);

    // The same, telling whether the section occurred in the file.
    bool LoadConfiguration(ConfigurationMap& io_map, const quarn_wstring& in_fileName,
                           const quarn_wstring* in_sectionName, bool& out_sectionFound);

    // The file's content, or false.  A relative name is opened only beside
    // the library, never from the working directory.
    bool OpenIniFile(const quarn_wstring& in_fileName, std::string& out_content, std::string& out_path) const;

private:
    bool m_keepKeyCase;
    const void* m_moduleHandle;
};

class RegistryConfigurationReader
{
public:
    // in_keepNameCase false: names are upper-cased.
    explicit RegistryConfigurationReader(bool in_keepNameCase);
    virtual ~RegistryConfigurationReader() = default;

    // Adds the key's values to the map, overwriting equal names.  in_root
    // "HKEY_LOCAL_MACHINE" reads the machine-wide file; "" and
    // "HKEY_CURRENT_USER" the per-user one and, when it lacks the key, the
    // machine-wide one; any other root is a std::runtime_error.  A key that is
    // nowhere leaves the map as it was.  The value "DRIVER" is skipped unless
    // in_includeDriver.
    void LoadConfiguration(ConfigurationMap& io_map, const quarn_wstring& in_root, const quarn_wstring& in_keyPath,
                           const quarn_wstring* in_sectionName, bool in_includeDriver);

private:
    bool m_keepNameCase;
};

} // namespace Quarn::Support
