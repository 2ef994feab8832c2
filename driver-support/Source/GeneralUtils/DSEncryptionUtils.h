// DSEncryptionUtils: protection of the passwords that a DSN stores.  A
// password is sealed with AES-256-GCM under the key of its scope (the
// current user, or every account of this machine) and stored as one line of
// Base64 text.  Every step is checked: a password sealed for another user or
// machine, altered, or not Base64 at all is reported, never read as an empty
// password.
#pragma once

#include <string>
#include <vector>

#include "GeneralUtils/DSProtectionKeyStore.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace DriverSupport
{
    using Support::quarn_wstring;

    class DSEncryptionUtils
    {
    public:
        DSEncryptionUtils() = delete;

        /// Seals the text's bytes and its terminating NUL for the scope (by
        /// default the current user alone); raises "DSPasswordProtectError".
        static void DPAPIEncrypt(const char* in_text, bool in_allUsers, std::vector<unsigned char>& out_blob);

        /// The text of a sealed blob, up to its first NUL; raises
        /// "DSPasswordUnprotectError" when the blob is not one, was sealed
        /// for another user or machine, or was altered.
        static void DPAPIDecrypt(const std::vector<unsigned char>& in_blob, std::string& out_text);

        /// Standard alphabet, "=" padding, no line breaks.
        static void Base64Encode(const unsigned char* in_bytes, size_t in_count, std::string& out_text);

        /// Raises "DSInvalidEncryptedPassword" for text that is not Base64.
        static void Base64Decode(const std::string& in_text, std::vector<unsigned char>& out_bytes);

        /// What a DSN stores for a password: UTF-8, sealed, Base64.
        static std::string ProtectPassword(const quarn_wstring& in_password, bool in_allUsers = false);

        /// The password of a stored text: Base64, unsealed, UTF-8.
        static quarn_wstring RecoverPassword(const quarn_wstring& in_stored);
    };
}
}
