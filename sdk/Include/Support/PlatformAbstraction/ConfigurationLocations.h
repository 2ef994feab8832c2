// Where configuration files live on this platform: the machine-wide folder
// (/etc/quarn) and the per-user folder ($XDG_CONFIG_HOME/quarn, by default
// ~/.config/quarn).  They stand where other systems keep registry keys: a key
// path "SOFTWARE\<Name>\<Section...>" is the file <name>.ini (lower case) in
// those folders and the INI section "<Section...>".  This module alone knows
// these places.
#pragma once

#include <string>

#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn::Support {

class ConfigurationLocations
{
public:
    ConfigurationLocations() = delete;

    // The machine-wide folder, ending with "/".
    static std::string GetMachineDirectory();

    // The per-user folder, ending with "/"; empty when neither
    // XDG_CONFIG_HOME nor the home directory is known.
    static std::string GetUserDirectory();

    // Splits a key path below "SOFTWARE\" into the file name (<name>.ini) and
    // the section (the remaining components joined by "\"; empty when none).
    // False when the path names no file.
    static bool MapKeyPath(const quarn_wstring& in_keyPath, std::string& out_fileName, quarn_wstring& out_section);

    // Moves both folders below in_root (tests only; an empty text restores
    // the real folders).
    static void SetRootForTesting(const std::string& in_root);
};

} // namespace Quarn::Support
