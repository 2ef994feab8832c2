// A key file is written under a random name and then linked to its place, so
// a reader never sees half a key and two processes making the key at once
// agree on the one that was linked first.
#include "GeneralUtils/DSProtectionKeyStore.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "Core/DSMessages.h"
#include "GeneralUtils/DSTextConversion.h"
#include "Support/PlatformAbstraction/ConfigurationLocations.h"
#include "Support/PlatformAbstraction/PlatformErrorText.h"

namespace Quarn
{
namespace DriverSupport
{
    namespace KeyStoreDetail
    {
        // Both scopes use this file name; only the folder tells their keys apart.
        const char* const s_keyFileName = "password-protection.key";


        // Each failure in this store ends here, with the path and the reason as the message's
        // parameters. It does not return, so callers need no return after it.
        [[noreturn]] void Refuse(const std::string& in_path, const std::string& in_reason)
        {
            ThrowDSError(u"DSProtectionKeyError", {FromUtf8(in_path), FromUtf8(in_reason)});
        }

        // Gives UTF-8 because Refuse converts its reason back from UTF-8.
        std::string ErrnoText(int in_error)
        {
            return Support::GetLastErrorText(static_cast<quarn_uint32>(in_error)).GetAsAnsiString(Support::ENC_UTF8);
        }

        /// Creates each missing folder of the path; the last one private to the user.
        void MakeFolders(const std::string& in_folder, mode_t in_lastMode)
        {
            // Each slash ends one folder to make, so the path must close with a slash; the folder
            // before that closing slash is the last one and gets in_lastMode. A folder that is
            // already there keeps the mode it has.
            for (size_t at = in_folder.find('/', 1); std::string::npos != at; at = in_folder.find('/', at + 1))
            {
                const std::string part = in_folder.substr(0, at);
                const bool isLast = (at + 1 == in_folder.size());
                if ((0 != ::mkdir(part.c_str(), isLast ? in_lastMode : 0700)) && (EEXIST != errno))
                {
                    Refuse(in_folder, "the folder cannot be created: " + ErrnoText(errno));
                }
            }
        }

        /// Reads and checks a key file; false when it does not exist.
        bool ReadKey(const std::string& in_path, DSProtectionScope in_scope, DSProtectionKey& out_key)
        {
            // O_NOFOLLOW makes the open fail if the key's name is a symbolic link, which then ends
            // in the refusal below.
            const int fd = ::open(in_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            if (fd < 0)
            {
                // Only a missing file returns false, which lets GetKey make a key. Other failures
                // raise, so an existing key that cannot be opened is not taken for an absent one.
                if (ENOENT == errno)
                {
                    return false;
                }
                Refuse(in_path, "the file cannot be opened: " + ErrnoText(errno));
            }
            struct stat info;
            // Problems are gathered here instead of raised at once, so that the descriptor is
            // closed in one place before Refuse throws.
            std::string problem;
            // The checks use the open descriptor, not the path, so they apply to the very file
            // that is read even if the name is given to another meanwhile.
            if (0 != ::fstat(fd, &info))
            {
                problem = "the file cannot be examined: " + ErrnoText(errno);
            }
            else if (!S_ISREG(info.st_mode) || (static_cast<off_t>(out_key.size()) != info.st_size))
            {
                problem = "the file is not a key file";
            }
            else if (DS_PROTECT_CURRENT_USER == in_scope)
            {
                // The mask 077 covers all rights of group and others: 0600 leaves 0 and passes,
                // 0640 leaves 040 and is refused.
                if ((info.st_uid != ::geteuid()) || (0 != (info.st_mode & 077)))
                {
                    problem = "the file must belong to the current user and be readable by that user alone";
                }
            }
            else if (((0 != info.st_uid) && (info.st_uid != ::geteuid())) || (0 != (info.st_mode & 022)))
            {
                // Others may read the machine's key but not write it: 0644 & 022 is 0 and passes,
                // 0664 leaves 020 and is refused. The owner may be root or the effective user of
                // this process.
                problem = "the file must belong to the administrator and be writable by the administrator alone";
            }
            ssize_t read = -1;
            if (problem.empty())
            {
                read = ::read(fd, out_key.data(), out_key.size());
            }
            ::close(fd);
            // Anything but the full 32 bytes counts as failure, so a partly filled key is not
            // returned.
            if (problem.empty() && (static_cast<ssize_t>(out_key.size()) != read))
            {
                problem = "the file cannot be read";
            }
            if (!problem.empty())
            {
                OPENSSL_cleanse(out_key.data(), out_key.size());
                Refuse(in_path, problem);
            }
            return true;
        }

        // Makes a key file but does not hand back the key, because another process may have put
        // its own in place first; GetKey reads the file again to learn which one holds.
        void WriteKey(const std::string& in_path, DSProtectionScope in_scope)
        {
            // Keeps the closing slash, without which MakeFolders would leave out the last folder.
            const std::string folder = in_path.substr(0, in_path.rfind('/') + 1);
            MakeFolders(folder, (DS_PROTECT_CURRENT_USER == in_scope) ? 0700 : 0755);
            DSProtectionKey key;
            unsigned char suffix[8];
            if ((1 != RAND_bytes(key.data(), static_cast<int>(key.size()))) || (1 != RAND_bytes(suffix, sizeof(suffix))))
            {
                Refuse(in_path, "no random key can be had");
            }
            std::string temporary = in_path + ".";
            for (unsigned char byte : suffix)
            {
                static const char s_hex[] = "0123456789abcdef";
                temporary += s_hex[byte >> 4];
                temporary += s_hex[byte & 15];
            }
            // These modes must pass the checks in ReadKey, or a key just made would be refused
            // when read back.
            const mode_t mode = (DS_PROTECT_CURRENT_USER == in_scope) ? 0600 : 0644;
            const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (fd < 0)
            {
                OPENSSL_cleanse(key.data(), key.size());
                Refuse(in_path, "the file cannot be created: " + ErrnoText(errno));
            }
            // The umask must not widen or narrow what the scope needs.
            const bool written = (0 == ::fchmod(fd, mode))
                                 && (static_cast<ssize_t>(key.size()) == ::write(fd, key.data(), key.size()))
                                 && (0 == ::fsync(fd));
            // Saved at once, since close may change errno before the message is built.
            const int writeError = errno;
            ::close(fd);
            // The key is not needed in memory after the write, whether it worked or not, so it is
            // wiped ahead of both outcomes.
            OPENSSL_cleanse(key.data(), key.size());
            if (!written)
            {
                ::unlink(temporary.c_str());
                Refuse(in_path, "the file cannot be written: " + ErrnoText(writeError));
            }
            // link fails when the name exists, where rename would replace the file and with it a
            // key that passwords may already be sealed under.
            const bool linked = (0 == ::link(temporary.c_str(), in_path.c_str()));
            const int linkError = errno;
            ::unlink(temporary.c_str());
            // EEXIST means that another process linked its key first; that key stands, and the one
            // made here goes with the temporary name.
            if (!linked && (EEXIST != linkError))
            {
                Refuse(in_path, "the file cannot be created: " + ErrnoText(linkError));
            }
        }
    }

    using namespace KeyStoreDetail;

    std::string DSProtectionKeyStore::GetKeyFilePath(DSProtectionScope in_scope)
    {
        const std::string folder = (DS_PROTECT_CURRENT_USER == in_scope)
                                       ? Support::ConfigurationLocations::GetUserDirectory()
                                       : Support::ConfigurationLocations::GetMachineDirectory();
        // An empty path tells GetKey that there is no folder for the scope; otherwise the bare
        // file name would point into the working directory.
        return folder.empty() ? std::string() : folder + s_keyFileName;
    }

    DSProtectionKey DSProtectionKeyStore::GetKey(DSProtectionScope in_scope, bool in_create)
    {
        const std::string path = GetKeyFilePath(in_scope);
        if (path.empty())
        {
            Refuse(path, "the current user has no configuration folder");
        }
        DSProtectionKey key;
        if (ReadKey(path, in_scope, key))
        {
            return key;
        }
        if (!in_create)
        {
            Refuse(path, "the key does not exist");
        }
        WriteKey(path, in_scope);
        // The second read puts the new file through the same owner and mode checks and returns
        // whichever key was linked, so processes that start together end up with the same one.
        if (!ReadKey(path, in_scope, key))
        {
            Refuse(path, "the key does not exist");
        }
        return key;
    }
}
}
