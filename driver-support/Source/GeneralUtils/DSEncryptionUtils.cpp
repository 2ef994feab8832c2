// The sealed form: "QPW1", the scope byte, a 12-byte random nonce, the
// cipher text, and the 16-byte tag; the first five bytes are authenticated
// too, so a blob cannot be moved to the other scope.
#include "GeneralUtils/DSEncryptionUtils.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>
#include <memory>

#include "Core/DSMessages.h"

namespace Quarn
{
namespace DriverSupport
{
    namespace EncryptionDetail
    {
        // Marks a sealed blob and its format. DPAPIDecrypt refuses a blob that starts otherwise,
        // so a change here makes the passwords already stored unreadable.
        const unsigned char s_magic[4] = {'Q', 'P', 'W', '1'};
        // The magic and the scope byte, passed to the cipher as additional authenticated data.
        // Sealing and opening must feed the same five bytes, or the tag check fails.
        const size_t s_headerSize = 5;
        const size_t s_nonceSize = 12;
        const size_t s_tagSize = 16;

        struct ContextDeleter
        {
            void operator()(EVP_CIPHER_CTX* in_context) const { EVP_CIPHER_CTX_free(in_context); }
        };
        // Frees the cipher context on each way out, including the exceptions raised after a failed
        // step.
        typedef std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter> Context;

        /// Wipes the key when it goes.
        struct KeyGuard
        {
            // The guard's destructor also runs while an exception unwinds, so the error paths
            // below need no wipe of their own for the key.
            DSProtectionKey m_key;
            ~KeyGuard() { OPENSSL_cleanse(m_key.data(), m_key.size()); }
        };

        // Callers rely on this not returning: after the null check in DPAPIEncrypt, for example,
        // strlen follows directly.
        [[noreturn]] void ProtectError(const char16_t* in_reason)
        {
            ThrowDSError(u"DSPasswordProtectError", {quarn_wstring(in_reason)});
        }

        [[noreturn]] void UnprotectError(const char16_t* in_reason)
        {
            ThrowDSError(u"DSPasswordUnprotectError", {quarn_wstring(in_reason)});
        }

        // Maps a character to its six-bit value, such as 'a' to 26 and '0' to 52, or gives -1
        // outside the alphabet. Base64Decode uses only the sign, as a test of validity; "=" counts
        // as outside and is handled there beforehand.
        int Base64Value(unsigned char in_char)
        {
            if ((in_char >= 'A') && (in_char <= 'Z')) return in_char - 'A';
            if ((in_char >= 'a') && (in_char <= 'z')) return in_char - 'a' + 26;
            if ((in_char >= '0') && (in_char <= '9')) return in_char - '0' + 52;
            if ('+' == in_char) return 62;
            if ('/' == in_char) return 63;
            return -1;
        }
    }

    using namespace EncryptionDetail;

    void DSEncryptionUtils::DPAPIEncrypt(const char* in_text, bool in_allUsers, std::vector<unsigned char>& out_blob)
    {
        if (nullptr == in_text)
        {
            ProtectError(u"no password was given");
        }
        const DSProtectionScope scope = in_allUsers ? DS_PROTECT_MACHINE : DS_PROTECT_CURRENT_USER;
        // Sealing may create the scope's key on first use, hence true; DPAPIDecrypt passes false.
        KeyGuard key{DSProtectionKeyStore::GetKey(scope, true)};
        // The NUL is sealed as well, so even an empty password has one byte of cipher text, the
        // least that DPAPIDecrypt accepts.
        const size_t plainSize = std::strlen(in_text) + 1;
        // Sized once for all parts, as the pointers below point into it and a later resize could
        // leave them dangling. The text "abc" takes 5 + 12 + 4 + 16 = 37 bytes.
        std::vector<unsigned char> blob(s_headerSize + s_nonceSize + plainSize + s_tagSize);
        std::memcpy(blob.data(), s_magic, sizeof(s_magic));
        // Stored in clear because DPAPIDecrypt must know which key to fetch before it can open
        // anything.
        blob[4] = static_cast<unsigned char>(scope);
        unsigned char* nonce = blob.data() + s_headerSize;
        unsigned char* cipher = nonce + s_nonceSize;
        unsigned char* tag = cipher + plainSize;
        // GCM must not use a nonce twice under one key, so each sealing draws a new one. The same
        // password therefore gives a different blob each time.
        if (1 != RAND_bytes(nonce, static_cast<int>(s_nonceSize)))
        {
            ProtectError(u"no random nonce can be had");
        }
        Context context(EVP_CIPHER_CTX_new());
        int length = 0;
        int finalLength = 0;
        // The order matters: the nonce length is set before key and nonce, the header goes in with
        // a null output before the text, and the tag exists only after the final step. The chain
        // stops at the first call that fails.
        const bool ok = context
            && (1 == EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr))
            && (1 == EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(s_nonceSize), nullptr))
            && (1 == EVP_EncryptInit_ex(context.get(), nullptr, nullptr, key.m_key.data(), nonce))
            && (1 == EVP_EncryptUpdate(context.get(), nullptr, &length, blob.data(), static_cast<int>(s_headerSize)))
            && (1 == EVP_EncryptUpdate(context.get(), cipher, &length, reinterpret_cast<const unsigned char*>(in_text),
                                       static_cast<int>(plainSize)))
            && (1 == EVP_EncryptFinal_ex(context.get(), cipher + length, &finalLength))
            && (plainSize == static_cast<size_t>(length + finalLength))
            && (1 == EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(s_tagSize), tag));
        if (!ok)
        {
            OPENSSL_cleanse(blob.data(), blob.size());
            ProtectError(u"the cipher failed");
        }
        // Swapped in only at the end, so a failure leaves the caller's blob as it was.
        out_blob.swap(blob);
    }

    void DSEncryptionUtils::DPAPIDecrypt(const std::vector<unsigned char>& in_blob, std::string& out_text)
    {
        // The shortest blob is 5 + 12 + 1 + 16 = 34 bytes. Testing the size first keeps the reads
        // of the magic and the scope byte within the blob, and the subtraction for cipherSize from
        // wrapping.
        if ((in_blob.size() < s_headerSize + s_nonceSize + 1 + s_tagSize)
            || (0 != std::memcmp(in_blob.data(), s_magic, sizeof(s_magic)))
            || ((DS_PROTECT_CURRENT_USER != in_blob[4]) && (DS_PROTECT_MACHINE != in_blob[4])))
        {
            UnprotectError(u"the stored text is not a protected password");
        }
        const DSProtectionScope scope = static_cast<DSProtectionScope>(in_blob[4]);
        // A missing key is an error here, since a newly drawn one could not open what an earlier
        // key sealed.
        KeyGuard key{DSProtectionKeyStore::GetKey(scope, false)};
        const unsigned char* nonce = in_blob.data() + s_headerSize;
        const unsigned char* cipher = nonce + s_nonceSize;
        const size_t cipherSize = in_blob.size() - s_headerSize - s_nonceSize - s_tagSize;
        unsigned char tag[s_tagSize];
        // The tag is copied because the call that sets it takes a pointer to non-const data, while
        // the blob is const.
        std::memcpy(tag, cipher + cipherSize, s_tagSize);
        std::vector<unsigned char> plain(cipherSize + 16);
        Context context(EVP_CIPHER_CTX_new());
        int length = 0;
        int finalLength = 0;
        // Mirrors the sealing steps, except that the expected tag must be set before the final
        // step, which compares it. Until that succeeds, the bytes in plain are unverified and must
        // not be used.
        const bool ok = context
            && (1 == EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr))
            && (1 == EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(s_nonceSize), nullptr))
            && (1 == EVP_DecryptInit_ex(context.get(), nullptr, nullptr, key.m_key.data(), nonce))
            && (1 == EVP_DecryptUpdate(context.get(), nullptr, &length, in_blob.data(), static_cast<int>(s_headerSize)))
            && (1 == EVP_DecryptUpdate(context.get(), plain.data(), &length, cipher, static_cast<int>(cipherSize)))
            && (1 == EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(s_tagSize), tag))
            && (1 == EVP_DecryptFinal_ex(context.get(), plain.data() + length, &finalLength));
        if (!ok)
        {
            // The update step may already have written decrypted bytes, so they are wiped before
            // the error is raised.
            OPENSSL_cleanse(plain.data(), plain.size());
            UnprotectError(u"the password was protected for another user or machine, or has been altered");
        }
        const size_t plainSize = static_cast<size_t>(length + finalLength);
        const void* nul = std::memchr(plain.data(), 0, plainSize);
        // The text ends before the sealed NUL: "abc" was sealed as 4 bytes and comes back as 3.
        // Without a NUL all the bytes are taken.
        const size_t textSize = (nullptr == nul) ? plainSize : static_cast<size_t>(static_cast<const unsigned char*>(nul) - plain.data());
        out_text.assign(reinterpret_cast<const char*>(plain.data()), textSize);
        OPENSSL_cleanse(plain.data(), plain.size());
    }

    void DSEncryptionUtils::Base64Encode(const unsigned char* in_bytes, size_t in_count, std::string& out_text)
    {
        // Four characters for each started group of three bytes, and one more for the NUL that
        // EVP_EncodeBlock appends. For 37 bytes that is 52 + 1; the call returns 52 and the resize
        // drops the NUL.
        std::string text(4 * ((in_count + 2) / 3) + 1, '\0');
        const int written = (0 == in_count) ? 0
            : EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), in_bytes, static_cast<int>(in_count));
        text.resize(static_cast<size_t>(written));
        out_text.swap(text);
    }

    void DSEncryptionUtils::Base64Decode(const std::string& in_text, std::vector<unsigned char>& out_bytes)
    {
        const size_t n = in_text.size();
        size_t padding = 0;
        // The text is checked in full before decoding, because EVP_DecodeBlock skips white space
        // at the ends and does not report padding. Empty text passes and gives no bytes, which
        // DPAPIDecrypt then refuses as too short.
        bool isValid = (0 == n % 4);
        for (size_t i = 0; isValid && (i < n); ++i)
        {
            const unsigned char c = static_cast<unsigned char>(in_text[i]);
            if ('=' == c)
            {
                // Padding only at the end, at most two.
                isValid = (i + 2 >= n) && ((i + 1 == n) || ('=' == in_text[i + 1]));
                ++padding;
            }
            else
            {
                isValid = (0 == padding) && (Base64Value(c) >= 0);
            }
        }
        if (!isValid || (padding > 2))
        {
            ThrowDSError(u"DSInvalidEncryptedPassword", {});
        }
        std::vector<unsigned char> bytes(n / 4 * 3 + 1);
        const int decoded = (0 == n) ? 0
            : EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(in_text.data()), static_cast<int>(n));
        if (decoded < 0)
        {
            ThrowDSError(u"DSInvalidEncryptedPassword", {});
        }
        // EVP_DecodeBlock counts each "=" as a zero byte, so these are taken off: "QQ==" decodes
        // to 3 bytes, of which 1 is real.
        bytes.resize(static_cast<size_t>(decoded) - padding);
        out_bytes.swap(bytes);
    }

    std::string DSEncryptionUtils::ProtectPassword(const quarn_wstring& in_password, bool in_allUsers)
    {
        std::string text = in_password.GetAsAnsiString(Support::ENC_UTF8);
        std::vector<unsigned char> blob;
        // The UTF-8 copy of the password is wiped whether sealing succeeds or raises, and the
        // exception goes on to the caller unchanged.
        try
        {
            DPAPIEncrypt(text.c_str(), in_allUsers, blob);
        }
        catch (...)
        {
            OPENSSL_cleanse(text.data(), text.size());
            throw;
        }
        OPENSSL_cleanse(text.data(), text.size());
        std::string stored;
        Base64Encode(blob.data(), blob.size(), stored);
        return stored;
    }

    // Undoes ProtectPassword in reverse order. The scope is not asked for, as the blob carries it,
    // and errors from decoding, key lookup and opening pass straight to the caller.
    quarn_wstring DSEncryptionUtils::RecoverPassword(const quarn_wstring& in_stored)
    {
        std::vector<unsigned char> blob;
        Base64Decode(in_stored.GetAsAnsiString(Support::ENC_UTF8), blob);
        std::string text;
        DPAPIDecrypt(blob, text);
        const quarn_wstring password(text.data(), static_cast<quarn_int32>(text.size()), Support::ENC_UTF8);
        OPENSSL_cleanse(text.data(), text.size());
        return password;
    }
}
}
