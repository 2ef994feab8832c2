// The INI reader and the settings-key reader over the configuration folders.
//
// INI syntax: a line is cut at the first "#" or ";" (no escape, quotes do not
// protect them), trimmed, and is then blank, "[section]" or "key=value"; a
// value longer than one character that starts with a quote must end with the
// same quote and loses both.  Keys of the requested section only are kept,
// the last of equal keys winning.
#include "Support/PlatformAbstraction/ConfigurationReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string_view>

#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/LocalizableDiagnostic.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/PlatformAbstraction/CancellationHold.h"
#include "Support/PlatformAbstraction/ConfigurationLocations.h"
#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/PlatformHelpers.h"
#include "Support/SupportConstants.h"
#include "quarn_trace.h"

namespace Quarn::Support {

namespace ConfigurationReaderDetail {

inline bool IsIniBlank(char in_c)
{
    return (' ' == in_c) || (('\t' <= in_c) && (in_c <= '\r'));
}

std::string_view TrimBlanks(std::string_view in_text)
{
    while (!in_text.empty() && IsIniBlank(in_text.front()))
    {
        in_text.remove_prefix(1);
    }
    while (!in_text.empty() && IsIniBlank(in_text.back()))
    {
        in_text.remove_suffix(1);
    }
    return in_text;
}

// Narrow file text to wide text in the application encoding (UTF-8 until
// the start-up sets another).  An application encoding of wider code units
// (UTF-16, UTF-32) says nothing about a text file: such files are UTF-8.
quarn_wstring Widen(std::string_view in_text)
{
    EncodingType encoding = quarn_wstring::GetAppCharEncoding();
    if (1 != EncodingInfo::GetNumBytesInCodeUnit(encoding))
    {
        encoding = ENC_UTF8;
    }
    return quarn_wstring(in_text.data(), static_cast<quarn_int32>(in_text.size()), encoding);
}

std::string Utf8(const quarn_wstring& in_text)
{
    return in_text.IsNull() ? std::string() : in_text.GetAsAnsiString(ENC_UTF8);
}

// The whole file, read through one descriptor; false when it cannot be
// opened or read.
bool ReadWholeFile(const std::string& in_path, std::string& out_content)
{
    // Opens, reads and closes are cancellation points (CancellationHold.h).
    const CancellationHold cancellation;
    // Opened without waiting, so that a FIFO under the name does not hold
    // the caller until a writer comes; only a regular file is then read.
    const int fd = ::open(in_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
    {
        return false;
    }
    struct stat info = {};
    if ((0 != ::fstat(fd, &info)) || !S_ISREG(info.st_mode))
    {
        ::close(fd);
        return false;
    }
    out_content.clear();
    char buffer[8192];
    for (;;)
    {
        const ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n < 0)
        {
            if (EINTR == errno)
            {
                continue;
            }
            ::close(fd);
            return false;
        }
        if (0 == n)
        {
            break;
        }
        out_content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

enum LineKind
{
    LINE_BLANK,
    LINE_SECTION,
    LINE_KEY
};

struct ParsedLine
{
    LineKind m_kind = LINE_BLANK;
    quarn_wstring m_name;
    Variant m_value;
};

// A key line without "=" or with "=" first; caught by the loader, which
// reports the line.
class IniLineError : public std::runtime_error
{
public:
    IniLineError() : std::runtime_error("") {}
};

ParsedLine ParseLine(std::string_view in_line)
{
    QUARN_TRACE(3, "Line=\"%.*s\"", static_cast<int>(in_line.size()), in_line.data());
    ParsedLine parsed;
    const std::string_view::size_type comment = in_line.find_first_of("#;");
    std::string_view rest = TrimBlanks(in_line.substr(0, comment));
    if (rest.empty())
    {
        QUARN_TRACE(3, "Blank line");
        return parsed;
    }
    if (('[' == rest.front()) && (']' == rest.back()) && (rest.size() >= 2))
    {
        parsed.m_kind = LINE_SECTION;
        parsed.m_name = Widen(rest.substr(1, rest.size() - 2));
        QUARN_TRACE(3, "Section=\"%s\"", Utf8(parsed.m_name).c_str());
        return parsed;
    }
    const std::string_view::size_type equals = rest.find('=');
    if ((std::string_view::npos == equals) || (0 == equals))
    {
        throw IniLineError();
    }
    parsed.m_kind = LINE_KEY;
    parsed.m_name = Widen(TrimBlanks(rest.substr(0, equals)));
    const std::string_view valueText = TrimBlanks(rest.substr(equals + 1));
    if (equals + 1 == rest.size())
    {
        parsed.m_value = Variant(); // nothing after "="
    }
    else
    {
        quarn_wstring value = Widen(valueText);
        if (value.GetLength() > 1)
        {
            for (const quarn_wstring* quote : {&Constants::SingleQuote(), &Constants::DoubleQuote()})
            {
                if (!value.StartsWith(*quote))
                {
                    continue;
                }
                const quarn_int32 close = value.Find(*quote, 1);
                if (close != value.GetLength() - 1)
                {
                    const std::string text = Utf8(value);
                    QUARN_TRACE(1, "Value incorrectly quoted: %s", text.c_str());
                    throw std::runtime_error("IniFileConfigurationReader::LoadConfiguration(): Value incorrectly quoted: " +
                                             text);
                }
                value = value.Substr(1, value.GetLength() - 2);
                break;
            }
        }
        parsed.m_value = Variant(std::move(value));
    }
    QUARN_TRACE(3, "Key=\"%s\" Value=\"%s\"", Utf8(parsed.m_name).c_str(),
                Utf8(parsed.m_value.GetWStringValue()).c_str());
    return parsed;
}

// The text of the exception being handled, for the trace.
std::string CurrentExceptionText()
{
    try
    {
        throw;
    }
    catch (const ErrorException& e)
    {
        return Utf8(e.ToString());
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    catch (...)
    {
        return "unknown exception";
    }
}

} // namespace ConfigurationReaderDetail

IniFileConfigurationReader::IniFileConfigurationReader(bool in_keepKeyCase, const void* in_moduleHandle)
    : m_keepKeyCase(in_keepKeyCase), m_moduleHandle(in_moduleHandle)
{
}

bool IniFileConfigurationReader::OpenIniFile(const quarn_wstring& in_fileName, std::string& out_content,
                                             std::string& out_path) const
{
    if (in_fileName.IsNull() || (0 == in_fileName.GetLength()))
    {
        return false;
    }
    if (IsRelativePath(in_fileName))
    {
        // Beside the library only: a relative name from the working directory
        // would let whoever controls that directory configure the driver.
        if (nullptr == m_moduleHandle)
        {
            return false;
        }
        out_path = ConfigurationReaderDetail::Utf8(GetModuleDirectory() + in_fileName);
    }
    else
    {
        out_path = ConfigurationReaderDetail::Utf8(in_fileName);
    }
    return ConfigurationReaderDetail::ReadWholeFile(out_path, out_content);
}

bool IniFileConfigurationReader::LoadConfiguration(ConfigurationMap& io_map, const quarn_wstring& in_fileName,
                                                   const quarn_wstring* in_sectionName)
{
    bool sectionFound = false;
    return LoadConfiguration(io_map, in_fileName, in_sectionName, sectionFound);
}

bool IniFileConfigurationReader::LoadConfiguration(ConfigurationMap& io_map, const quarn_wstring& in_fileName,
                                                   const quarn_wstring* in_sectionName, bool& out_sectionFound)
{
    using namespace ConfigurationReaderDetail;
    const std::string fileName = Utf8(in_fileName);
    out_sectionFound = false;
    QUARN_TRACE(1, "%s : [%s]", fileName.c_str(), in_sectionName ? Utf8(*in_sectionName).c_str() : "");

    quarn_wstring requested;
    if (in_sectionName)
    {
        requested = *in_sectionName;
        requested.ToUpper(CASE_LOCALE_DEFAULT);
    }
    std::string content;
    std::string path;
    if (!OpenIniFile(in_fileName, content, path))
    {
        QUARN_TRACE(1, "Couldn't open file:");
        return false;
    }

    const CaseInsensitiveComparator comparator = io_map.key_comp();
    ConfigurationMap section(comparator);
    bool inSection = (nullptr == in_sectionName);
    bool seenSectionLine = false;
    quarn_wstring current;
    quarn_uint64 lineCount = 0;
    std::string_view rest(content);
    try
    {
        while (!rest.empty())
        {
            const std::string_view::size_type end = rest.find('\n');
            std::string_view line = rest.substr(0, end);
            rest = (std::string_view::npos == end) ? std::string_view() : rest.substr(end + 1);
            if (!line.empty() && ('\r' == line.back()))
            {
                line.remove_suffix(1);
            }
            ParsedLine parsed = ParseLine(line);
            if (LINE_SECTION == parsed.m_kind)
            {
                current = parsed.m_name;
                current.ToUpper(CASE_LOCALE_DEFAULT);
                seenSectionLine = true;
                inSection = in_sectionName && (0 == current.CaseInsensitiveCompare(requested, comparator.m_mode));
                out_sectionFound = out_sectionFound || inSection;
            }
            else if (LINE_KEY == parsed.m_kind)
            {
                const bool counts = in_sectionName ? inSection : !seenSectionLine;
                QUARN_TRACE(3, "Curr=\"%s\" Filter=\"%s\" Result=%s", Utf8(current).c_str(), Utf8(requested).c_str(),
                            counts ? "True" : "False");
                if (counts)
                {
                    if (!m_keepKeyCase)
                    {
                        parsed.m_name.ToUpper(CASE_LOCALE_DEFAULT);
                    }
                    section[parsed.m_name] = std::move(parsed.m_value);
                }
            }
            ++lineCount;
        }
    }
    catch (...)
    {
        const std::string reason = CurrentExceptionText();
        QUARN_TRACE(1, "Error while reading/parsing line %llu of '%s': %s", static_cast<unsigned long long>(lineCount),
                    fileName.c_str(), reason.c_str());
        QUARN_THROW(ProductException(LocalizableDiagnostic(
            SUPPORT_ERROR, quarn_wstring(u"IniParseError"),
            std::vector<quarn_wstring>{in_fileName, NumberConverter::ConvertUInt64ToWString(lineCount)})));
    }
    if (nullptr == in_sectionName)
    {
        out_sectionFound = true;
    }
    io_map.swap(section);
    return true;
}

RegistryConfigurationReader::RegistryConfigurationReader(bool in_keepNameCase) : m_keepNameCase(in_keepNameCase) {}

void RegistryConfigurationReader::LoadConfiguration(ConfigurationMap& io_map, const quarn_wstring& in_root,
                                                    const quarn_wstring& in_keyPath,
                                                    const quarn_wstring* in_sectionName, bool in_includeDriver)
{
    using namespace ConfigurationReaderDetail;
    const bool machineOnly = in_root.IsEqual(quarn_wstring(u"HKEY_LOCAL_MACHINE"), true);
    const bool userFirst = in_root.IsNull() || (0 == in_root.GetLength()) ||
                           in_root.IsEqual(quarn_wstring(u"HKEY_CURRENT_USER"), true);
    if (!machineOnly && !userFirst)
    {
        QUARN_TRACE(1, "Unhandled root: \"%s\"", Utf8(in_root).c_str());
        QUARN_TRACE_THROW("std::runtime_error(\"Invalid root passed to RegistryConfigurationReader::LoadConfiguration().\")");
        throw std::runtime_error("Invalid root passed to RegistryConfigurationReader::LoadConfiguration().");
    }

    // The key path with the section as its last component.
    quarn_wstring keyPath = in_keyPath;
    if (in_sectionName)
    {
        keyPath += quarn_wstring(u"\\");
        keyPath += *in_sectionName;
    }
    std::string fileName;
    quarn_wstring section;
    if (!ConfigurationLocations::MapKeyPath(keyPath, fileName, section))
    {
        QUARN_TRACE(1, "RegOpenKeyExW(\"%s\") failed: %s", Utf8(keyPath).c_str(), "no file named by the key");
        return;
    }

    ConfigurationMap values(io_map.key_comp());
    IniFileConfigurationReader ini(true, nullptr);
    bool opened = false;
    for (int place = userFirst ? 0 : 1; (place < 2) && !opened; ++place)
    {
        const std::string directory =
            (0 == place) ? ConfigurationLocations::GetUserDirectory() : ConfigurationLocations::GetMachineDirectory();
        if (directory.empty())
        {
            continue;
        }
        const std::string path = directory + fileName;
        bool sectionFound = false;
        bool read = false;
        try
        {
            read = ini.LoadConfiguration(values,
                                         quarn_wstring(path.data(), static_cast<quarn_int32>(path.size()), ENC_UTF8),
                                         (0 == section.GetLength()) ? nullptr : &section, sectionFound);
        }
        catch (...)
        {
            QUARN_TRACE(1, "Rethrowing current exception");
            throw;
        }
        opened = read && sectionFound;
        if (!opened)
        {
            QUARN_TRACE(1, "RegOpenKeyExW(\"%s\") failed: %s", Utf8(keyPath).c_str(),
                        read ? "no such section" : "no such file");
        }
    }
    if (!opened)
    {
        return;
    }
    for (auto& [name, value] : values)
    {
        if (!in_includeDriver && name.CaseInsensitiveEquals(Constants::DriverKey(), CASE_INSENSITIVE_FOLD))
        {
            QUARN_TRACE(2, "Skipping \"%s\"", Utf8(name).c_str());
            continue;
        }
        quarn_wstring stored = name;
        if (!m_keepNameCase)
        {
            stored.ToUpper(CASE_LOCALE_DEFAULT);
        }
        QUARN_TRACE(2, "\"%s\" -> \"%s\"", Utf8(stored).c_str(), Utf8(value.GetWStringValue()).c_str());
        io_map[stored] = value;
    }
}

} // namespace Quarn::Support
