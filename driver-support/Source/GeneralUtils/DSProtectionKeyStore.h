// DSProtectionKeyStore: the keys that protect stored passwords.  One random
// 256-bit key per user, in a file of the user's configuration folder that
// only the user may read (0600), and one per machine, in the machine-wide
// configuration folder, readable by every account but writable only by its
// owner.  A key is made on first need; a key file whose owner or access
// rights would let another account read or replace it is refused.
#pragma once

#include <array>
#include <string>

namespace Quarn
{
namespace DriverSupport
{
    enum DSProtectionScope : unsigned char
    {
        DS_PROTECT_CURRENT_USER = 0,
        DS_PROTECT_MACHINE = 1
    };

    typedef std::array<unsigned char, 32> DSProtectionKey;

    class DSProtectionKeyStore
    {
    public:
        DSProtectionKeyStore() = delete;

        /// The scope's key; with in_create a missing key is made.  Raises
        /// "DSProtectionKeyError" (with the file and the reason) when the key
        /// is missing and may not be made, cannot be written, or is refused.
        static DSProtectionKey GetKey(DSProtectionScope in_scope, bool in_create);

        /// Where the scope's key lives.
        static std::string GetKeyFilePath(DSProtectionScope in_scope);
    };
}
}
