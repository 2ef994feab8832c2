// AES-256-CBC block encryption of swap files over OpenSSL EVP.  Each call
// sets the block's chaining vector on a context that already holds the key,
// so no key material is copied and nothing is allocated per block.  Runs of
// blocks are encrypted with the processor's AES instructions where it has
// them: CBC encryption is serial within a block, but every block starts its
// own chain from its own vector, so eight (or four) blocks go through the
// rounds side by side and the instructions' latency is hidden.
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

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace Quarn
{
namespace Support
{
namespace Aes256Detail
{
    constexpr int AES_BLOCK_BYTES = 16;
    constexpr int IV_BYTES = 16;
    // The file position fills the first 8 bytes of the chaining vector; the other 8 stay zero.
    constexpr int POSITION_BYTES = 8;

    /// The text of the oldest OpenSSL error of this thread (the queue is then emptied).
    quarn_wstring OpenSslErrorText(const char* in_call)
    {
        std::string text(in_call);
        // A code of 0 means OpenSSL queued no error, in which case the text only says that the
        // call failed.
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
        // Leftover entries would otherwise be reported as the cause of a later, unrelated failure
        // on this thread.
        ERR_clear_error();
        return quarn_wstring(text.c_str());
    }

    // Never returns, so callers need no path after it, but they must release what they hold before
    // calling it.
    [[noreturn]] void ThrowEncryptError(const char* in_place, const quarn_wstring& in_reason)
    {
        QUARN_THROW(SupportException(SupportError(QU_ERR_SWAP_ENCRYPT),
                                     std::vector<quarn_wstring>{quarn_wstring(in_place), in_reason}));
    }

#if defined(__x86_64__)
    /// The processor has the AES instructions (CPUID leaf 1, ECX bit 25).
    bool HasAesInstructions()
    {
        unsigned eax = 0;
        unsigned ebx = 0;
        unsigned ecx = 0;
        unsigned edx = 0;
        // __get_cpuid returns 0 when the processor does not offer the leaf; ecx is then
        // meaningless, so that result is tested first.
        return (0 != __get_cpuid(1, &eax, &ebx, &ecx, &edx)) && (0 != (ecx & bit_AES));
    }

    // Derives round keys 2, 4 up to 14 from the key two places back. The assist word chosen by
    // 0xFF is the substituted and rotated last word of the preceding key, combined with the round
    // constant.
    __attribute__((target("aes"))) inline __m128i NextEvenKey(__m128i in_key, __m128i in_assist)
    {
        in_assist = _mm_shuffle_epi32(in_assist, 0xFF);
        // Three identical steps leave each word as the XOR of itself and all lower words. From a,
        // b, c, d the first gives a, a^b, b^c, c^d, the second a, b, a^c, b^d, and the third a,
        // a^b, a^b^c, a^b^c^d. Leaving one out gives a wrong schedule.
        in_key = _mm_xor_si128(in_key, _mm_slli_si128(in_key, 4));
        in_key = _mm_xor_si128(in_key, _mm_slli_si128(in_key, 4));
        in_key = _mm_xor_si128(in_key, _mm_slli_si128(in_key, 4));
        return _mm_xor_si128(in_key, in_assist);
    }

    __attribute__((target("aes"))) inline __m128i NextOddKey(__m128i in_key, __m128i in_assist)
    {
        // 0xAA picks the substituted last word without rotation or round constant, as AES-256
        // requires for the odd keys. This is the only difference from NextEvenKey.
        in_assist = _mm_shuffle_epi32(in_assist, 0xAA);
        in_key = _mm_xor_si128(in_key, _mm_slli_si128(in_key, 4));
        in_key = _mm_xor_si128(in_key, _mm_slli_si128(in_key, 4));
        in_key = _mm_xor_si128(in_key, _mm_slli_si128(in_key, 4));
        return _mm_xor_si128(in_key, in_assist);
    }

    /// The AES-256 key schedule: 15 round keys of 16 bytes.
    __attribute__((target("aes"))) void ExpandKey(const quarn_uint8* in_key, quarn_uint8* out_roundKeys)
    {
        __m128i k[15];
        k[0] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in_key));
        k[1] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in_key + 16));
        // Each key needs the two before it, so the order is fixed. The constants are written out
        // because the instruction takes them as immediates; the 0x00 for odd keys has no effect,
        // since NextOddKey uses a word without the constant.
        k[2] = NextEvenKey(k[0], _mm_aeskeygenassist_si128(k[1], 0x01));
        k[3] = NextOddKey(k[1], _mm_aeskeygenassist_si128(k[2], 0x00));
        k[4] = NextEvenKey(k[2], _mm_aeskeygenassist_si128(k[3], 0x02));
        k[5] = NextOddKey(k[3], _mm_aeskeygenassist_si128(k[4], 0x00));
        k[6] = NextEvenKey(k[4], _mm_aeskeygenassist_si128(k[5], 0x04));
        k[7] = NextOddKey(k[5], _mm_aeskeygenassist_si128(k[6], 0x00));
        k[8] = NextEvenKey(k[6], _mm_aeskeygenassist_si128(k[7], 0x08));
        k[9] = NextOddKey(k[7], _mm_aeskeygenassist_si128(k[8], 0x00));
        k[10] = NextEvenKey(k[8], _mm_aeskeygenassist_si128(k[9], 0x10));
        k[11] = NextOddKey(k[9], _mm_aeskeygenassist_si128(k[10], 0x00));
        k[12] = NextEvenKey(k[10], _mm_aeskeygenassist_si128(k[11], 0x20));
        k[13] = NextOddKey(k[11], _mm_aeskeygenassist_si128(k[12], 0x00));
        k[14] = NextEvenKey(k[12], _mm_aeskeygenassist_si128(k[13], 0x40));
        for (int i = 0; i < 15; ++i)
        {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out_roundKeys + 16 * i), k[i]);
        }
        // The schedule reveals the key, and the compiler could drop a plain memset of an array
        // that is about to go out of scope.
        OPENSSL_cleanse(k, sizeof(k));
    }

    /// CBC encryption of CHAINS blocks of in_blockSize bytes side by side,
    /// block c starting at in_position + c x in_blockSize.
    template <int CHAINS>
    __attribute__((target("aes"))) void EncryptChains(const quarn_uint8* in_roundKeys, quarn_uint64 in_position,
                                                      const quarn_uint8* in_input, quarn_uint64 in_blockSize,
                                                      quarn_uint8* out_output)
    {
        // The round keys are read with aligned loads, so in_roundKeys must lie on a 16-byte
        // boundary; input and output may have any alignment.
        const __m128i* keys = reinterpret_cast<const __m128i*>(in_roundKeys);
        __m128i chain[CHAINS];
        for (int c = 0; c < CHAINS; ++c)
        {
            // The position goes into the low 8 bytes, least significant first, and the rest is
            // zero. Transform builds the same vector byte by byte; the two must agree, or
            // DecryptBlock could not read blocks written here.
            chain[c] = _mm_set_epi64x(0, static_cast<long long>(in_position + c * in_blockSize));
        }
        // The loop steps in whole cipher blocks, so in_blockSize must be a multiple of 16, or the
        // last step would run past the block. EncryptBlocks checks this beforehand.
        for (quarn_uint64 offset = 0; offset < in_blockSize; offset += 16)
        {
            const __m128i first = _mm_load_si128(keys);
            __m128i state[CHAINS];
            for (int c = 0; c < CHAINS; ++c)
            {
                const __m128i plain =
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(in_input + c * in_blockSize + offset));
                // CBC mixes the previous ciphertext into the plaintext, and AES starts by adding
                // round key 0; both are plain XORs and are done together.
                state[c] = _mm_xor_si128(_mm_xor_si128(plain, chain[c]), first);
            }
            // AES-256 has 14 rounds: 13 alike here, then the closing one below, which needs its
            // own instruction because it omits the column mixing.
            for (int round = 1; round < 14; ++round)
            {
                const __m128i key = _mm_load_si128(keys + round);
                for (int c = 0; c < CHAINS; ++c)
                {
                    state[c] = _mm_aesenc_si128(state[c], key);
                }
            }
            const __m128i last = _mm_load_si128(keys + 14);
            for (int c = 0; c < CHAINS; ++c)
            {
                // The ciphertext is both the output and the chaining value for the next 16 bytes
                // of the same block.
                chain[c] = _mm_aesenclast_si128(state[c], last);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out_output + c * in_blockSize + offset), chain[c]);
            }
        }
    }
#endif

    /// A cipher context keyed for one direction, padding off.
    EVP_CIPHER_CTX* MakeContext(const EVP_CIPHER* in_cipher, const quarn_uint8* in_key, int in_encrypt)
    {
        EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
        if (nullptr == context)
        {
            ThrowEncryptError("Aes256Key::Aes256Key", OpenSslErrorText("EVP_CIPHER_CTX_new"));
        }
        // The vector is left null because Transform sets one per call. Padding is switched off so
        // that the output is exactly as long as the input.
        if ((1 != EVP_CipherInit_ex2(context, in_cipher, in_key, nullptr, in_encrypt, nullptr)) ||
            (1 != EVP_CIPHER_CTX_set_padding(context, 0)))
        {
            // The error text is fetched before the context is freed, and the context is freed
            // before the throw, which would otherwise leak it.
            const quarn_wstring reason = OpenSslErrorText("EVP_CipherInit_ex2");
            EVP_CIPHER_CTX_free(context);
            ThrowEncryptError("Aes256Key::Aes256Key", reason);
        }
        return context;
    }
}

    // Creates a random key that exists outside this object only in a stack buffer. The buffer is
    // wiped on all three ways out: failed generation, an exception from Initialize, and success.
    Aes256Key::Aes256Key() : m_encryptContext(nullptr), m_decryptContext(nullptr), m_roundKeys(), m_hasRoundKeys(false)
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

    // Uses a key supplied by the caller, whose own copy is left untouched and remains the caller's
    // to wipe.
    Aes256Key::Aes256Key(const quarn_uint8 (&in_key)[KEY_BYTES]) :
        m_encryptContext(nullptr), m_decryptContext(nullptr), m_roundKeys(), m_hasRoundKeys(false)
    {
        Initialize(in_key);
    }

    void Aes256Key::Initialize(const quarn_uint8* in_key)
    {
        const EVP_CIPHER* cipher = EVP_aes_256_cbc();
        // The fixed buffer sizes and the length checks in this code assume 16-byte blocks and
        // vectors, so a cipher with other sizes is refused before a context is made.
        if ((nullptr == cipher) || (Aes256Detail::AES_BLOCK_BYTES != EVP_CIPHER_get_block_size(cipher)) ||
            (Aes256Detail::IV_BYTES != EVP_CIPHER_get_iv_length(cipher)))
        {
            Aes256Detail::ThrowEncryptError("Aes256Key::Aes256Key", u"Invalid encryption algorithm block length");
        }
        m_encryptContext = Aes256Detail::MakeContext(cipher, in_key, 1);
        // The destructor does not run when a constructor throws, so the first context has to be
        // freed here if the second one fails.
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
#if defined(__x86_64__)
        // Without these instructions m_hasRoundKeys stays false and encryption runs through the
        // OpenSSL context.
        if (Aes256Detail::HasAesInstructions())
        {
            Aes256Detail::ExpandKey(in_key, m_roundKeys);
            m_hasRoundKeys = true;
        }
#endif
    }

    Aes256Key::~Aes256Key()
    {
        QUARN_ASSERT((nullptr != m_encryptContext) && (nullptr != m_decryptContext));
        // Freeing a context wipes the key schedule it holds; the round keys
        // kept for the AES instructions are wiped here.
        EVP_CIPHER_CTX_free(m_encryptContext);
        EVP_CIPHER_CTX_free(m_decryptContext);
        OPENSSL_cleanse(m_roundKeys, sizeof(m_roundKeys));
    }

    // Rounds up to whole cipher blocks: 100 gives 112, while 112 and 0 stay as they are. Transform
    // rejects an input of 100 bytes, so the caller has to extend the data to this size first.
    quarn_uint64 BCryptAes256BlockEncryption::ComputeEncryptedSize(quarn_uint64 in_size)
    {
        const quarn_uint64 block = Aes256Detail::AES_BLOCK_BYTES;
        return ((in_size + block - 1) / block) * block;
    }

    // The call changes the state of the key's shared encryption context, so two threads must not
    // run it on the same object at the same time.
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

    // in_position must be the one the block was encrypted with, because the chaining vector is not
    // stored with the data but rebuilt from it.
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

    // Gives the same bytes as calling EncryptBlock for each block in turn, with positions rising
    // by in_blockSize, and returns the total number of bytes written. out_output must have room
    // for in_count * in_blockSize bytes.
    quarn_uint64 BCryptAes256BlockEncryption::EncryptBlocks(
        quarn_int64 in_position,
        const void* in_input,
        quarn_uint64 in_blockSize,
        quarn_uint64 in_count,
        void* out_output)
    {
        const quarn_uint8* input = static_cast<const quarn_uint8*>(in_input);
        quarn_uint8* output = static_cast<quarn_uint8*>(out_output);
        quarn_uint64 done = 0;
#if defined(__x86_64__)
        const quarn_uint8* roundKeys = m_key.GetRoundKeys();
        // Anything this path cannot handle goes to the loop at the end, where Transform throws for
        // a size that is not a multiple of 16.
        if ((nullptr != roundKeys) && (0 <= in_position) && (0 != in_blockSize) &&
            (0 == in_blockSize % Aes256Detail::AES_BLOCK_BYTES))
        {
            const quarn_uint64 position = static_cast<quarn_uint64>(in_position);
            // The three loops share done, so each continues where the previous one stopped: 15
            // blocks go as 8, then 4, then three single ones. Writing the test as a sum avoids
            // in_count - 8, which would wrap for small counts.
            for (; done + 8 <= in_count; done += 8)
            {
                Aes256Detail::EncryptChains<8>(roundKeys, position + done * in_blockSize, input + done * in_blockSize,
                                               in_blockSize, output + done * in_blockSize);
            }
            for (; done + 4 <= in_count; done += 4)
            {
                Aes256Detail::EncryptChains<4>(roundKeys, position + done * in_blockSize, input + done * in_blockSize,
                                               in_blockSize, output + done * in_blockSize);
            }
            for (; done < in_count; ++done)
            {
                Aes256Detail::EncryptChains<1>(roundKeys, position + done * in_blockSize, input + done * in_blockSize,
                                               in_blockSize, output + done * in_blockSize);
            }
            return done * in_blockSize;
        }
#endif
        quarn_uint64 produced = 0;
        for (; done < in_count; ++done)
        {
            produced += EncryptBlock(in_position + static_cast<quarn_int64>(done * in_blockSize),
                                     input + done * in_blockSize, in_blockSize, output + done * in_blockSize,
                                     in_blockSize);
        }
        return produced;
    }

    // Runs one whole block through the given context; the context decides between encryption and
    // decryption. Returns the number of bytes written, which always equals in_inputSize, and
    // throws SupportException on any failure.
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
            // Shifting makes the byte order independent of the processor: position 0x1234 gives
            // 0x34, 0x12 and then zeros.
            iv[i] = static_cast<quarn_uint8>(position >> (8 * i));
        }
        int produced = 0;
        int finalBytes = 0;
        unsigned char* output = static_cast<unsigned char*>(out_output);
        // Null cipher and key with direction -1 keep what MakeContext set up and replace only the
        // vector. This also discards any state left by the previous block, so each call starts a
        // new chain.
        if ((1 != EVP_CipherInit_ex2(in_context, nullptr, nullptr, iv, -1, nullptr)) ||
            (1 != EVP_CipherUpdate(in_context, output, &produced, static_cast<const unsigned char*>(in_input),
                                   static_cast<int>(in_inputSize))) ||
            (1 != EVP_CipherFinal_ex(in_context, output + produced, &finalBytes)))
        {
            Aes256Detail::ThrowEncryptError(in_place, Aes256Detail::OpenSslErrorText("EVP_Cipher"));
        }
        const quarn_uint64 total = static_cast<quarn_uint64>(produced) + static_cast<quarn_uint64>(finalBytes);
        // Without padding the final step adds no bytes, so any other total means the block was not
        // fully processed.
        if (total != in_inputSize)
        {
            Aes256Detail::ThrowEncryptError(in_place, u"Invalid encrypted length");
        }
        return total;
    }

    AutoPtr<IBlockEncryption> CreateDefaultBlockEncryption()
    {
        // The AutoPtr takes ownership of the new object at once and hands it on to the caller.
        return AutoPtr<IBlockEncryption>(new BCryptAes256BlockEncryption());
    }
}
}
