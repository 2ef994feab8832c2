// Password protection: Base64 sizes and validation, sealing for each scope,
// and the refusal of anything that does not unseal.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "DriverSupportTestObjects.h"
#include "Core/DSMessages.h"
#include "GeneralUtils/DSEncryptionUtils.h"

namespace QuarnDriverSupportTest
{
    // Exercises password protection in layers: Base64 text, sealed blobs, and the ProtectPassword
    // and RecoverPassword pair that joins the two. Sealing creates the scope's key file when there
    // is none, so tests seal first and then remove, replace or re-mode that file to provoke a
    // failure. The key files live below the test's own folder. ErrorOf turns a thrown error into
    // its message key, which lets tests compare failures without depending on message wording.
    class DSEncryptionUtilsTest : public DriverSupportTest
    {
    protected:
        /// The message key of the error that the call ends with ("" for none).
        template <typename Call>
        std::string ErrorOf(Call in_call)
        {
            try
            {
                in_call();
                // An empty result means nothing was thrown, so a comparison with an expected key
                // fails when a call wrongly succeeds. Exceptions of other types are not caught
                // here and fail the test.
                return "";
            }
            catch (const Quarn::Support::ErrorException& e)
            {
                EXPECT_EQ(DS_ERROR, e.GetComponentId());
                return N(e.GetLocalizableDiagnostic().GetMessageKey());
            }
        }

        mode_t ModeOf(const std::string& in_path)
        {
            struct stat info;
            EXPECT_EQ(0, ::stat(in_path.c_str(), &info)) << in_path;
            // The mask drops the file type bits that stat also reports, leaving plain permissions
            // to compare with values such as 0600.
            return info.st_mode & 0777;
        }
    };

    TEST_F(DSEncryptionUtilsTest, Base64SizesAndLines)
    {
        // Every four characters carry three bytes, less one for each padding sign: "QUJDRA==" has
        // 8 characters, so 6 - 2 = 4 bytes. Encoding the bytes again must give the same text,
        // padding included.
        const struct
        {
            const char* m_text;
            size_t m_size;
        } cases[] = {{"", 0}, {"QUJD", 3}, {"QUI=", 2}, {"QQ==", 1}, {"QUJDRA==", 4}};
        for (const auto& c : cases)
        {
            std::vector<unsigned char> bytes;
            DSEncryptionUtils::Base64Decode(c.m_text, bytes);
            EXPECT_EQ(c.m_size, bytes.size()) << c.m_text;
            std::string back;
            DSEncryptionUtils::Base64Encode(bytes.data(), bytes.size(), back);
            EXPECT_EQ(c.m_text, back);
        }
        // 200 bytes encode to 67 groups, or 268 characters, well past the width at which many
        // encoders wrap lines. The stored text must stay on one line.
        std::vector<unsigned char> long_(200);
        for (size_t i = 0; i < long_.size(); ++i)
        {
            long_[i] = static_cast<unsigned char>(i * 7);
        }
        std::string text;
        DSEncryptionUtils::Base64Encode(long_.data(), long_.size(), text);
        EXPECT_EQ(std::string::npos, text.find_first_of("\r\n"));
        std::vector<unsigned char> decoded;
        DSEncryptionUtils::Base64Decode(text, decoded);
        EXPECT_EQ(long_, decoded);
    }

    TEST_F(DSEncryptionUtilsTest, MalformedBase64IsRefused)
    {
        // The cases cover lengths that are not a multiple of four, padding that comes too early or
        // stands for too much, white space, a character outside the alphabet, and data after the
        // padding.
        for (const char* text : {"Q", "QU", "QUJ", "QU=J", "Q===", "====", "QUJD\n", "QU J", "QUJ*", "QQ==QQ=="})
        {
            std::vector<unsigned char> bytes;
            EXPECT_EQ("DSInvalidEncryptedPassword", ErrorOf([&] { DSEncryptionUtils::Base64Decode(text, bytes); }))
                << text;
        }
    }

    TEST_F(DSEncryptionUtilsTest, PasswordsRoundTripInEachScope)
    {
        for (const bool allUsers : {false, true})
        {
            for (const char* password : {"s3cret", "", "pässwörd ✓", "with;semicolons={braces}"})
            {
                const std::string stored = DSEncryptionUtils::ProtectPassword(W(password), allUsers);
                // Searching for an empty password would match at position 0, so a control
                // character that Base64 never contains is searched for instead.
                EXPECT_EQ(std::string::npos, stored.find(password[0] ? password : "\x01"));
                // RecoverPassword is not told the scope; it has to find the right key from the
                // stored text alone.
                EXPECT_EQ(password, N(DSEncryptionUtils::RecoverPassword(W(stored)))) << allUsers;
            }
        }
        // Two seals of one password differ (a fresh nonce each time).
        EXPECT_NE(DSEncryptionUtils::ProtectPassword(W("same")), DSEncryptionUtils::ProtectPassword(W("same")));
    }

    TEST_F(DSEncryptionUtilsTest, KeyFilesAreMadeWithTheScopesAccessRights)
    {
        // The sealed text is not needed here; the call is made for its side effect of creating the
        // key file.
        DSEncryptionUtils::ProtectPassword(W("x"));
        const std::string userKey = DSProtectionKeyStore::GetKeyFilePath(DS_PROTECT_CURRENT_USER);
        EXPECT_EQ(0u, userKey.find(m_dir + "/root/"));
        EXPECT_EQ(0600u, ModeOf(userKey));
        EXPECT_EQ(0700u, ModeOf(std::filesystem::path(userKey).parent_path().string()));

        DSEncryptionUtils::ProtectPassword(W("x"), true);
        // The machine key must be readable by every user who unseals a machine-wide password, but
        // writable by its owner alone.
        EXPECT_EQ(0644u, ModeOf(DSProtectionKeyStore::GetKeyFilePath(DS_PROTECT_MACHINE)));
    }

    TEST_F(DSEncryptionUtilsTest, TheDefaultScopeIsTheCurrentUser)
    {
        std::vector<unsigned char> blob;
        DSEncryptionUtils::DPAPIEncrypt("pw", false, blob);
        const std::string stored = DSEncryptionUtils::ProtectPassword(W("pw"));
        std::vector<unsigned char> decoded;
        DSEncryptionUtils::Base64Decode(stored, decoded);
        ASSERT_GT(decoded.size(), 5u);
        // The byte at index 4 of the blob records the scope, which is why the size is asserted
        // before it is read.
        EXPECT_EQ(DS_PROTECT_CURRENT_USER, decoded[4]);
        // Sealing for the current user must not create the machine key as a side effect.
        EXPECT_FALSE(std::filesystem::exists(DSProtectionKeyStore::GetKeyFilePath(DS_PROTECT_MACHINE)));
    }

    TEST_F(DSEncryptionUtilsTest, AnythingThatDoesNotUnsealIsReported)
    {
        const std::string stored = DSEncryptionUtils::ProtectPassword(W("s3cret"));
        std::vector<unsigned char> blob;
        DSEncryptionUtils::Base64Decode(stored, blob);

        std::vector<std::vector<unsigned char>> bad;
        // One flipped bit at the start, in the scope byte at index 4, at index 8, in the middle
        // and at the very end; a change at each of these places has to be noticed.
        for (const size_t at : {size_t(0), size_t(4), size_t(8), blob.size() / 2, blob.size() - 1})
        {
            std::vector<unsigned char> altered = blob;
            altered[at] ^= 0x01;
            bad.push_back(altered);
        }
        // Then wrong shapes: a blob one byte short, an empty one, and 40 bytes that no seal
        // produced.
        bad.push_back(std::vector<unsigned char>(blob.begin(), blob.end() - 1));
        bad.push_back({});
        bad.push_back(std::vector<unsigned char>(40, 0));
        for (const auto& blobCase : bad)
        {
            std::string text = "untouched";
            // The blob goes straight to DPAPIDecrypt, so Base64 checks play no part in the
            // failure.
            const std::string error = ErrorOf([&] { DSEncryptionUtils::DPAPIDecrypt(blobCase, text); });
            // Either key is accepted for each case; the test does not tie a kind of damage to one
            // of them.
            EXPECT_TRUE(("DSPasswordUnprotectError" == error) || ("DSProtectionKeyError" == error)) << error;
            // A failed call leaves the caller's output as it was, with no partly recovered text in
            // it.
            EXPECT_EQ("untouched", text);
        }

        // Another user's key (a new key in place of this one) cannot unseal it either.
        std::filesystem::remove(DSProtectionKeyStore::GetKeyFilePath(DS_PROTECT_CURRENT_USER));
        // Sealing again creates a new key, so the old text now meets a readable key that does not
        // fit. That is reported differently from a missing key.
        DSEncryptionUtils::ProtectPassword(W("other"));
        EXPECT_EQ("DSPasswordUnprotectError", ErrorOf([&] { DSEncryptionUtils::RecoverPassword(W(stored)); }));

        // Without any key the error names the key.
        std::filesystem::remove(DSProtectionKeyStore::GetKeyFilePath(DS_PROTECT_CURRENT_USER));
        // Unlike sealing, recovering does not create a missing key.
        EXPECT_EQ("DSProtectionKeyError", ErrorOf([&] { DSEncryptionUtils::RecoverPassword(W(stored)); }));
        // The key is still missing here, yet the Base64 error is the one reported: the text is
        // decoded before the key is looked up.
        EXPECT_EQ("DSInvalidEncryptedPassword", ErrorOf([&] { DSEncryptionUtils::RecoverPassword(W("not base64!")); }));
    }

    TEST_F(DSEncryptionUtilsTest, AKeyFileOthersCouldReadOrReplaceIsRefused)
    {
        const std::string stored = DSEncryptionUtils::ProtectPassword(W("s3cret"));
        const std::string userKey = DSProtectionKeyStore::GetKeyFilePath(DS_PROTECT_CURRENT_USER);
        ASSERT_EQ(0, ::chmod(userKey.c_str(), 0640));
        EXPECT_EQ("DSProtectionKeyError", ErrorOf([&] { DSEncryptionUtils::RecoverPassword(W(stored)); }));
        // Restoring the mode makes the same text recoverable again, which shows that the group's
        // read permission alone caused the refusal.
        ASSERT_EQ(0, ::chmod(userKey.c_str(), 0600));
        EXPECT_EQ("s3cret", N(DSEncryptionUtils::RecoverPassword(W(stored))));

        const std::string machine = DSEncryptionUtils::ProtectPassword(W("m"), true);
        const std::string machineKey = DSProtectionKeyStore::GetKeyFilePath(DS_PROTECT_MACHINE);
        // The machine key may be read by others, as its normal mode 0644 allows, so the test makes
        // it writable by them instead.
        ASSERT_EQ(0, ::chmod(machineKey.c_str(), 0666));
        EXPECT_EQ("DSProtectionKeyError", ErrorOf([&] { DSEncryptionUtils::RecoverPassword(W(machine)); }));
    }

    TEST_F(DSEncryptionUtilsTest, TheTextEndsAtItsFirstNul)
    {
        // The array holds both words, but it is passed as a plain char pointer without a length,
        // so sealing stops after the 6 characters of "before".
        const char text[] = "before\0after";
        std::vector<unsigned char> blob;
        DSEncryptionUtils::DPAPIEncrypt(text, false, blob);
        std::string recovered;
        DSEncryptionUtils::DPAPIDecrypt(blob, recovered);
        EXPECT_EQ("before", recovered);
        // A null pointer is an error of its own and is not treated as an empty password, which can
        // be sealed.
        EXPECT_EQ("DSPasswordProtectError", ErrorOf([&] { DSEncryptionUtils::DPAPIEncrypt(nullptr, false, blob); }));
    }
}
