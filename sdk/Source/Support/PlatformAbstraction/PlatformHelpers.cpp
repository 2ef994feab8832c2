// Byte renderings, the location of the driver's own library file, and the
// relative-path test.  The location is found once, under its own lock, from
// the address of a routine of this library.

#include "Support/PlatformAbstraction/PlatformHelpers.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <memory>

#include "Support/PlatformAbstraction/CriticalSection.h"

namespace Quarn::Support {

namespace PlatformHelpersDetail {

struct ModuleLocation
{
    CriticalSection m_lock;
    bool m_found = false;
    quarn_wstring m_path;
    quarn_wstring m_directory;
    quarn_wstring m_fileName;
};

ModuleLocation& Location()
{
    // Lives to process exit; never destroyed, so late callers still find it.
    static ModuleLocation* s_location = new ModuleLocation();
    return *s_location;
}

// Finds the library once; a failure leaves nothing stored so the next call
// tries again.  The caller holds the lock.
void FindModule(ModuleLocation& io_location)
{
    if (io_location.m_found)
    {
        return;
    }
    Dl_info info = {};
    if ((0 == dladdr(reinterpret_cast<void*>(&FindModule), &info)) || (nullptr == info.dli_fname))
    {
        return;
    }
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(info.dli_fname, nullptr), &std::free);
    const quarn_string path = resolved ? quarn_string(resolved.get()) : quarn_string(info.dli_fname);
    const std::size_t slash = path.rfind('/');
    if (quarn_string::npos == slash)
    {
        return;
    }
    // File names are bytes in the application encoding on this platform.
    io_location.m_path = quarn_wstring(path);
    io_location.m_directory = quarn_wstring(path.substr(0, slash + 1));
    io_location.m_fileName = quarn_wstring(path.substr(slash + 1));
    io_location.m_found = true;
}

template <typename Char>
bool IsRelative(const Char* in_path, std::size_t in_length)
{
    return (0 == in_length) || (Char('.') == in_path[0]) || (Char('/') != in_path[0]);
}

} // namespace PlatformHelpersDetail

void BinaryToHexString(const void* in_bytes, std::size_t in_count, char* out_buffer, bool in_reverse)
{
    static const char s_digits[] = "0123456789ABCDEF";
    const unsigned char* bytes = static_cast<const unsigned char*>(in_bytes);
    for (std::size_t i = 0; i < in_count; ++i)
    {
        const unsigned char byte = in_reverse ? bytes[in_count - 1 - i] : bytes[i];
        out_buffer[2 * i] = s_digits[byte >> 4];
        out_buffer[2 * i + 1] = s_digits[byte & 0xF];
    }
}

void ByteToBinaryString(quarn_uint8 in_byte, char out_buffer[9])
{
    for (int bit = 0; bit < 8; ++bit)
    {
        out_buffer[bit] = (0 != (in_byte & (0x80 >> bit))) ? '1' : '0';
    }
    out_buffer[8] = '\0';
}

quarn_wstring GetModulePath()
{
    PlatformHelpersDetail::ModuleLocation& location = PlatformHelpersDetail::Location();
    CriticalSectionLock lock(location.m_lock);
    PlatformHelpersDetail::FindModule(location);
    return location.m_path;
}

quarn_wstring GetModuleDirectory()
{
    PlatformHelpersDetail::ModuleLocation& location = PlatformHelpersDetail::Location();
    CriticalSectionLock lock(location.m_lock);
    PlatformHelpersDetail::FindModule(location);
    return location.m_directory;
}

bool IsRelativePath(const quarn_wstring& in_path)
{
    const std::u16string path = in_path.GetAsPlatformWString();
    return PlatformHelpersDetail::IsRelative(path.data(), path.size());
}

bool IsRelativePath(const quarn_string& in_path)
{
    // "/" is the same byte in every application encoding, so no conversion.
    return PlatformHelpersDetail::IsRelative(in_path.data(), in_path.size());
}

} // namespace Quarn::Support
