// Small file-system operations on wide-string paths: directories, the
// working directory, removing and renaming files, splitting paths, unique
// names; and the stream mode text of an open mode.
#pragma once

#include "Support/FileOpenMode.h"
#include "Support/PlatformAbstraction/quarn_string.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace Support
{
    class FileSystemUtils
    {
    public:
        /// True when created, false when it already existed; otherwise "CannotOpenFile".
        static bool CreateDirectory(const quarn_wstring& in_path);

        /// Creates the directory part of a file's path, when there is one.
        static void CreateParentDirectory(const quarn_wstring& in_path);

        /// Creates a folder that only the current user may enter (0700); false
        /// when it exists already (and is then checked to be a private folder
        /// of this user, else "CannotOpenFile").
        static bool CreatePrivateDirectory(const quarn_wstring& in_path);

        static quarn_wstring GetCurrentWorkingDirectory();

        /// True when removed, false when there was no such file (its folder
        /// exists); a missing folder is "RemoveFileError".
        static bool RemoveFile(const quarn_wstring& in_fileName);

        /// Replaces an existing destination; copies across file systems.
        static void RenameFile(const quarn_wstring& in_source, const quarn_wstring& in_destination);

        static void SplitFilenameExt(
            const quarn_wstring& in_basename, quarn_wstring& out_name, quarn_wstring& out_extension);

        static void SplitPath(const quarn_wstring& in_path, quarn_wstring& out_directory, quarn_wstring& out_fileName);

        static const quarn_wstring& GetDirectorySeparator();

        /// The text of a new random (version 4) UUID.
        static quarn_string GetUniqueName();

        /// The file name as the operating system takes it (UTF-8).
        static quarn_string ToSystemPath(const quarn_wstring& in_path);
    };

    class FileUtils
    {
    public:
        /// Fills out_mode (at least 4 characters) with the stream mode text.
        static void GetModeString(FileOpenMode in_openMode, char* out_mode);
    };
}
}
