// Writing a machine-wide setting: the .ini section is found (case ignored)
// or added, the key's line replaced or appended, and the whole file written
// under a temporary name and renamed over the old one.
#include "GeneralUtils/DSConfigurationWriter.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <openssl/rand.h>

#include "GeneralUtils/DSTextConversion.h"
#include "Support/PlatformAbstraction/ConfigurationLocations.h"
#include "Support/PlatformAbstraction/PlatformErrorText.h"

namespace Quarn
{
namespace DriverSupport
{
    namespace ConfigurationWriterDetail
    {
        // Folds only A to Z, so the result does not hang on the locale and the bytes of UTF-8
        // letters outside ASCII pass unchanged. WithValue folds both sides of each comparison with
        // it; the text that is written keeps its own case.
        std::string Lower(std::string in_text)
        {
            for (char& c : in_text)
            {
                if (('A' <= c) && ('Z' >= c))
                {
                    c = static_cast<char>(c - 'A' + 'a');
                }
            }
            return in_text;
        }

        // Drops blanks, tabs and carriage returns at both ends, not inside: for " a b" and a tab,
        // first is 1 and the last kept index is 3, so three characters, "a b", remain. Text of
        // nothing but such characters gives an empty string, which WithValue takes as the sign of
        // a blank line.
        std::string Trimmed(const std::string& in_text)
        {
            const std::string::size_type first = in_text.find_first_not_of(" \t\r");
            if (std::string::npos == first)
            {
                return std::string();
            }
            return in_text.substr(first, in_text.find_last_not_of(" \t\r") - first + 1);
        }

        /// The section name of a "[name]" line, or false.
        bool SectionOf(const std::string& in_line, std::string& out_name)
        {
            const std::string line = Trimmed(in_line);
            // The length test comes first because front() and back() need a character and size() -
            // 2 must not wrap around. "[]" passes and yields an empty name.
            if ((line.size() < 2) || ('[' != line.front()) || (']' != line.back()))
            {
                return false;
            }
            // The name is trimmed again inside the brackets, so "[ Driver ]" and "[Driver]" are
            // the same section.
            out_name = Trimmed(line.substr(1, line.size() - 2));
            return true;
        }

        /// The lines of the file with the value set in its section.
        std::vector<std::string> WithValue(std::vector<std::string> in_lines, const std::string& in_section,
                                           const std::string& in_name, const std::string& in_value)
        {
            const std::string entry = in_name + "=" + in_value;
            const std::string section = Lower(in_section);
            const std::string name = Lower(in_name);
            bool inSection = false;
            // Where a new entry would go: just after the header, then just after the last
            // non-blank line of the section. With "[A]", "x=1", "", "[B]", setting z in A moves it
            // to 1 and then 2, so "z=3" lands under "x=1" and the blank line still parts the
            // sections.
            std::size_t insertAt = in_lines.size();
            bool sectionSeen = false;
            for (std::size_t i = 0; i < in_lines.size(); ++i)
            {
                std::string current;
                if (SectionOf(in_lines[i], current))
                {
                    if (inSection)
                    {
                        // The next header ends the search, even one that repeats the same name, so
                        // only the first section of that name is searched or extended.
                        break;
                    }
                    inSection = (Lower(current) == section);
                    if (inSection)
                    {
                        sectionSeen = true;
                        insertAt = i + 1;
                    }
                    continue;
                }
                if (!inSection)
                {
                    continue;
                }
                const std::string::size_type equals = in_lines[i].find('=');
                // The text before the first "=" is the key, and later ones belong to the value. A
                // line without "=" is kept as it is.
                if ((std::string::npos != equals) && (Lower(Trimmed(in_lines[i].substr(0, equals))) == name))
                {
                    // The whole line gives way to the new entry, with the caller's spelling of the
                    // key. The search ends here, so a later duplicate of the key stays untouched.
                    in_lines[i] = entry;
                    return in_lines;
                }
                if (!Trimmed(in_lines[i]).empty())
                {
                    insertAt = i + 1;
                }
            }
            if (!sectionSeen)
            {
                // A blank line sets the new section off from what precedes it, unless the file is
                // empty or already ends with one.
                if (!in_lines.empty() && !Trimmed(in_lines.back()).empty())
                {
                    in_lines.push_back(std::string());
                }
                in_lines.push_back("[" + in_section + "]");
                insertAt = in_lines.size();
            }
            in_lines.insert(in_lines.begin() + static_cast<std::ptrdiff_t>(insertAt), entry);
            return in_lines;
        }

        // Makes the part before each slash in turn, so the path must end with a slash for its last
        // folder to be made: "/etc/app/" gives "/etc" and then "/etc/app". The search starts at 1
        // to pass over the root. A folder that already exists counts as success.
        bool MakeFolders(const std::string& in_folder, int& out_error)
        {
            for (std::string::size_type slash = in_folder.find('/', 1); std::string::npos != slash;
                 slash = in_folder.find('/', slash + 1))
            {
                const std::string part = in_folder.substr(0, slash);
                if ((0 != ::mkdir(part.c_str(), 0755)) && (EEXIST != errno))
                {
                    out_error = errno;
                    return false;
                }
            }
            return true;
        }

        // Puts the content in place in one step: it goes to a new file beside the target, which
        // rename then swaps in. Up to the rename the old file is untouched, and on failure
        // out_error holds an errno value for the caller to turn into text.
        bool WriteWhole(const std::string& in_path, const std::string& in_content, int& out_error)
        {
            unsigned char random[8];
            if (1 != RAND_bytes(random, sizeof(random)))
            {
                // The random generator reports through its own error queue, not errno, so a
                // general I/O error stands in.
                out_error = EIO;
                return false;
            }
            std::ostringstream suffix;
            suffix << std::hex;
            for (unsigned char byte : random)
            {
                // Each half byte is written by itself because the stream does not pad: 0x0A must
                // give "0a", not "a". Eight bytes make sixteen digits.
                suffix << static_cast<int>(byte >> 4) << static_cast<int>(byte & 0xF);
            }
            // The temporary name lies in the target's own folder, since rename cannot cross file
            // systems.
            const std::string temporary = in_path + ".tmp-" + suffix.str();
            // O_EXCL makes the open fail if the name is already taken, so no existing file is
            // written into.
            const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd < 0)
            {
                out_error = errno;
                return false;
            }
            std::size_t done = 0;
            while (done < in_content.size())
            {
                // One write may take only part of the content, so the loop goes on from done until
                // all of it is out.
                const ssize_t count = ::write(fd, in_content.data() + done, in_content.size() - done);
                if (count < 0)
                {
                    if (EINTR == errno)
                    {
                        // A signal that came before any byte was written is no failure; the same
                        // piece is tried again.
                        continue;
                    }
                    // Saved before close and unlink, either of which may change errno.
                    out_error = errno;
                    ::close(fd);
                    ::unlink(temporary.c_str());
                    return false;
                }
                done += static_cast<std::size_t>(count);
            }
            // The descriptor is closed whether or not the flush worked.
            const bool flushed = (0 == ::fsync(fd));
            const bool closed = (0 == ::close(fd));
            // The rename is tried only after both flush and close succeeded, so the target's name
            // never moves to content whose writing failed.
            if (!flushed || !closed || (0 != ::rename(temporary.c_str(), in_path.c_str())))
            {
                out_error = errno;
                ::unlink(temporary.c_str());
                return false;
            }
            return true;
        }
    }

    // Reads the present file into lines, lets WithValue change them in memory and hands the joined
    // text to WriteWhole. out_errorText is set only on the paths that return false.
    bool DSConfigurationWriter::SetMachineValue(const quarn_wstring& in_keyPath, const quarn_wstring& in_name,
                                                const quarn_wstring& in_value, quarn_wstring& out_errorText)
    {
        using namespace ConfigurationWriterDetail;
        std::string fileName;
        quarn_wstring section;
        if (!Support::ConfigurationLocations::MapKeyPath(in_keyPath, fileName, section))
        {
            out_errorText = Support::GetLastErrorText(EINVAL);
            return false;
        }
        const std::string folder = Support::ConfigurationLocations::GetMachineDirectory();
        // Folder and file name are joined as they stand, so the folder must bring its closing
        // slash, which MakeFolders relies on too.
        const std::string path = folder + fileName;

        std::vector<std::string> lines;
        {
            // A file that does not exist yet gives no lines, and WithValue then produces just the
            // section header and the entry.
            std::ifstream in(path, std::ios::binary);
            for (std::string line; std::getline(in, line);)
            {
                if (!line.empty() && ('\r' == line.back()))
                {
                    // Lines lose the carriage return of a CRLF file here and get a plain line feed
                    // below, so such a file is written back with LF endings.
                    line.pop_back();
                }
                lines.push_back(line);
            }
        }
        // A null value is stored as an empty one, "name=", and does not remove the entry.
        const std::string value = in_value.IsNull() ? std::string() : ToUtf8(in_value);
        // The name must not be empty or hold "=" or "[". With "=", the key would be read back as
        // only the part before it; with "[", an entry such as "[x=y]" would be taken for a section
        // header by SectionOf.
        const std::string name = ToUtf8(in_name);
        // A line break would smuggle another entry into the file.
        if (name.empty() || (std::string::npos != (name + value).find_first_of("\r\n")) ||
            (std::string::npos != name.find_first_of("=[")))
        {
            out_errorText = Support::GetLastErrorText(EINVAL);
            return false;
        }
        std::string content;
        for (const std::string& line : WithValue(lines, ToUtf8(section), name, value))
        {
            content += line;
            content += "\n";
        }
        int error = 0;
        // The folders come first because WriteWhole does not create them; if they fail, nothing is
        // written and error keeps their errno.
        if (!MakeFolders(folder, error) || !WriteWhole(path, content, error))
        {
            out_errorText = Support::GetLastErrorText(static_cast<quarn_uint32>(error));
            return false;
        }
        return true;
    }
}
}
