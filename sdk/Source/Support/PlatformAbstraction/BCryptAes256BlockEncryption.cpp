// AES-256-CBC block encryption of swap files over OpenSSL EVP.  Each call
// sets the block's chaining vector on a context that already holds the key,
// so no key material is copied and nothing is allocated per block.
#include "Support/PlatformAbstraction/BCryptAes256BlockEncryption.h"

#include "Support/Exceptions/SupportException.h"
#include "Support/QuarnAssert.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>
#include <cstring>
#include <string>

namespace Quarn
{
namespace Support
{
namespace Aes256Detail
{
    constexpr int AES_BLOCK_BYTES = 16;
    constexpr int IV_BYTES = 16;
    constexpr int POSITION_BYTES = 8;

    /// The text of the oldest OpenSSL error of this thread (the queue is then emptied).
    quarn_wstring OpenSslErrorText(const char* in_call)
    {
        std::string text(in_call);
        const unsigned long code = ERR_get_error();
        if (0 != code)
        {
            char buffer[256];
            ERR_error_string_n(code, buffer, sizeof(buffer));
            text += ": ";
            text += buffer;
        }
        else
        {
            text += " failed";
        }
        ERR_clear_error();
        return quarn_wstring(text.c_str());
    }

    [[noreturn]] void ThrowEncryptError(const char* in_place, const quarn_wstring& in_reason)
    {
        QUARN_THROW(SupportException(SupportError(QU_ERR_SWAP_ENCRYPT),
                                     std::vector<quarn_wstring>{quarn_wstring(in_place), in_reason}));
    }

    /// A cipher context keyed for one direction, padding off.
    EVP_CIPHER_CTX* MakeContext(const EVP_CIPHER* in_cipher, const quarn_uint8* in_key, int in_encrypt)
    {
        EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
        if (nullptr == context)
        {
            ThrowEncryptError("Aes256Key::Aes256Key", OpenSslErrorText("EVP_CIPHER_CTX_new"));
        }
        if ((1 != EVP_CipherInit_ex2(context, in_cipher, in_key, nullptr, in_encrypt, nullptr)) ||
            (1 != EVP_CIPHER_CTX_set_padding(context, 0)))
        {
            const quarn_wstring reason = OpenSslErrorText("EVP_CipherInit_ex2");
            EVP_CIPHER_CTX_free(context);
            ThrowEncryptError("Aes256Key::Aes256Key", reason);
        }
        return context;
    }
}

    Aes256Key::Aes256Key() : m_encryptContext(nullptr), m_decryptContext(nullptr)
    {
        quarn_uint8 key[KEY_BYTES];
        if (1 != RAND_priv_bytes(key, static_cast<int>(KEY_BYTES)))
        {
            OPENSSL_cleanse(key, sizeof(key));
            Aes256Detail::ThrowEncryptError("Aes256Key::Aes256Key", Aes256Detail::OpenSslErrorText("RAND_priv_bytes"));
        }
        try
        {
            Initialize(key);
        }
        catch (...)
        {
            OPENSSL_cleanse(key, sizeof(key));
            throw;
        }
        OPENSSL_cleanse(key, sizeof(key));
    }

    Aes256Key::Aes256Key(const quarn_uint8 (&in_key)[KEY_BYTES]) : m_encryptContext(nullptr), m_decryptContext(nullptr)
    {
        Initialize(in_key);
    }

    void Aes256Key::Initialize(const quarn_uint8* in_key)
    {
        const EVP_CIPHER* cipher = EVP_aes_256_cbc();
        if ((nullptr == cipher) || (Aes256Detail::AES_BLOCK_BYTES != EVP_CIPHER_get_block_size(cipher)) ||
            (Aes256Detail::IV_BYTES != EVP_CIPHER_get_iv_length(cipher)))
        {
            Aes256Detail::ThrowEncryptError("Aes256Key::Aes256Key", u"Invalid encryption algorithm block length");
        }
        m_encryptContext = Aes256Detail::MakeContext(cipher, in_key, 1);
        try
        {
            m_decryptContext = Aes256Detail::MakeContext(cipher, in_key, 0);
        }
        catch (...)
        {
            EVP_CIPHER_CTX_free(m_encryptContext);
            m_encryptContext = nullptr;
            throw;
        }
    }

    Aes256Key::~Aes256Key()
    {
        QUARN_ASSERT((nullptr != m_encryptContext) && (nullptr != m_decryptContext));
        // Freeing a context wipes the key schedule it holds.
        EVP_CIPHER_CTX_free(m_encryptContext);
        EVP_CIPHER_CTX_free(m_decryptContext);
    }

    quarn_uint64 BCryptAes256BlockEncryption::ComputeEncryptedSize(quarn_uint64 in_size)
    {
        const quarn_uint64 block = Aes256Detail::AES_BLOCK_BYTES;
        return ((in_size + block - 1) / block) * block;
    }

    quarn_uint64 BCryptAes256BlockEncryption::EncryptBlock(
        quarn_int64 in_position,
        const void* in_input,
        quarn_uint64 in_inputSize,
        void* out_output,
        quarn_uint64 in_outputSize)
    {
        return Transform(m_key.GetEncryptContext(), "BCryptAes256BlockEncryption::EncryptBlock", in_position, in_input,
                         in_inputSize, out_output, in_outputSize);
    }

    quarn_uint64 BCryptAes256BlockEncryption::DecryptBlock(
        quarn_int64 in_position,
        const void* in_input,
        quarn_uint64 in_inputSize,
        void* out_output,
        quarn_uint64 in_outputSize)
    {
        return Transform(m_key.GetDecryptContext(), "BCryptAes256BlockEncryption::DecryptBlock", in_position, in_input,
                         in_inputSize, out_output, in_outputSize);
    }

    quarn_uint64 BCryptAes256BlockEncryption::Transform(
        EVP_CIPHER_CTX* in_context,
        const char* in_place,
        quarn_int64 in_position,
        const void* in_input,
        quarn_uint64 in_inputSize,
        void* out_output,
        quarn_uint64 in_outputSize)
    {
        // The sizes pass as 32-bit values, and without padding the output is
        // as long as the input, which must be whole cipher blocks.
        if ((in_inputSize > static_cast<quarn_uint64>(INT_MAX)) || (in_outputSize < in_inputSize) ||
            (0 != in_inputSize % Aes256Detail::AES_BLOCK_BYTES))
        {
            Aes256Detail::ThrowEncryptError(in_place, u"Invalid encrypted length");
        }
        quarn_uint8 iv[Aes256Detail::IV_BYTES] = {};
        const quarn_uint64 position = static_cast<quarn_uint64>(in_position);
        for (int i = 0; i < Aes256Detail::POSITION_BYTES; ++i)
        {
            iv[i] = static_cast<quarn_uint8>(position >> (8 * i));
        }
        int produced = 0;
        int finalBytes = 0;
        unsigned char* output = static_cast<unsigned char*>(out_output);
        if ((1 != EVP_CipherInit_ex2(in_context, nullptr, nullptr, iv, -1, nullptr)) ||
            (1 != EVP_CipherUpdate(in_context, output, &produced, static_cast<const unsigned char*>(in_input),
                                   static_cast<int>(in_inputSize))) ||
            (1 != EVP_CipherFinal_ex(in_context, output + produced, &finalBytes)))
        {
            Aes256Detail::ThrowEncryptError(in_place, Aes256Detail::OpenSslErrorText("EVP_Cipher"));
        }
        const quarn_uint64 total = static_cast<quarn_uint64>(produced) + static_cast<quarn_uint64>(finalBytes);
        if (total != in_inputSize)
        {
            Aes256Detail::ThrowEncryptError(in_place, u"Invalid encrypted length");
        }
        return total;
    }

    AutoPtr<IBlockEncryption> CreateDefaultBlockEncryption()
    {
        return AutoPtr<IBlockEncryption>(new BCryptAes256BlockEncryption());
    }
}
}
