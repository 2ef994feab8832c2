// The machine-wide and per-user configuration folders.
#include "Support/PlatformAbstraction/ConfigurationLocations.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/PlatformAbstraction/ForkHold.h"

namespace Quarn::Support {

namespace ConfigurationLocationsDetail {

struct TestRoot
{
    CriticalSection m_lock;
    std::string m_root;
};

TestRoot& Root()
{
    static TestRoot s_root;
    return s_root;
}

// Held through a fork: a child's settings reads take it.
CriticalSection& RootLock()
{
    return Root().m_lock;
}

__attribute__((constructor)) void AddRootForkHandlers()
{
    ForkHold::AddLock<&RootLock>(ForkHold::RANK_LEAVES);
}

std::string GetTestRoot()
{
    TestRoot& root = Root();
    CriticalSectionLock lock(root.m_lock);
    return root.m_root;
}

std::string HomeDirectory()
{
    if (const char* home = std::getenv("HOME"); home && *home)
    {
        return home;
    }
    struct passwd entry = {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if ((0 == getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found)) && found && found->pw_dir)
    {
        return found->pw_dir;
    }
    return std::string();
}

std::string AsciiLower(std::string in_text)
{
    for (char& c : in_text)
    {
        if (('A' <= c) && (c <= 'Z'))
        {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return in_text;
}

} // namespace ConfigurationLocationsDetail

std::string ConfigurationLocations::GetMachineDirectory()
{
    const std::string root = ConfigurationLocationsDetail::GetTestRoot();
    return root.empty() ? std::string("/etc/quarn/") : (root + "/etc/quarn/");
}

std::string ConfigurationLocations::GetUserDirectory()
{
    const std::string root = ConfigurationLocationsDetail::GetTestRoot();
    if (!root.empty())
    {
        return root + "/user/quarn/";
    }
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directories require.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && ('/' == config[0]))
    {
        return std::string(config) + "/quarn/";
    }
    const std::string home = ConfigurationLocationsDetail::HomeDirectory();
    return home.empty() ? std::string() : (home + "/.config/quarn/");
}

bool ConfigurationLocations::MapKeyPath(const quarn_wstring& in_keyPath, std::string& out_fileName,
                                        quarn_wstring& out_section)
{
    std::string path = in_keyPath.GetAsAnsiString(ENC_UTF8);
    static const std::string s_software = "software\\";
    if ((path.size() >= s_software.size()) &&
        (ConfigurationLocationsDetail::AsciiLower(path.substr(0, s_software.size())) == s_software))
    {
        path.erase(0, s_software.size());
    }
    const std::string::size_type separator = path.find('\\');
    std::string name = path.substr(0, separator);
    // The name becomes a file name: no path of its own.
    if (name.empty() || (std::string::npos != name.find('/')) || ("." == name) || (".." == name))
    {
        return false;
    }
    out_fileName = ConfigurationLocationsDetail::AsciiLower(name) + ".ini";
    const std::string section = (std::string::npos == separator) ? std::string() : path.substr(separator + 1);
    out_section = quarn_wstring(section.data(), static_cast<quarn_int32>(section.size()), ENC_UTF8);
    return true;
}

void ConfigurationLocations::SetRootForTesting(const std::string& in_root)
{
    ConfigurationLocationsDetail::TestRoot& root = ConfigurationLocationsDetail::Root();
    CriticalSectionLock lock(root.m_lock);
    root.m_root = in_root;
}

} // namespace Quarn::Support
