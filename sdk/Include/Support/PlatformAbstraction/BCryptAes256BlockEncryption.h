// AES-256-CBC without padding over OpenSSL, one block of a swap file at a
// time.  The chaining vector of a block is its byte offset as 8 little-endian
// bytes followed by 8 zero bytes.  The 32-byte key is drawn from the private
// random generator when the object is made, handed to the cipher contexts and
// wiped from memory at once: afterwards it exists only inside the two contexts
// (a context's key schedule serves one direction), never in a file or a log.
// Where the processor has AES instructions, the encryption round keys are also
// kept, wiped with the object, so that runs of blocks are encrypted several
// at a time: each block is its own chain, so their rounds can interleave.
#pragma once

#include "Support/PlatformAbstraction/IBlockEncryption.h"

#include <cstddef>

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

namespace Quarn
{
namespace Support
{
    /// The cipher contexts that hold the key.
    class Aes256Key
    {
    public:
        static constexpr std::size_t KEY_BYTES = 32;

        /// A key from the private random generator.
        Aes256Key();

        /// A given key, for known-answer checks; the caller's copy is not wiped.
        explicit Aes256Key(const quarn_uint8 (&in_key)[KEY_BYTES]);

        ~Aes256Key();

        Aes256Key(const Aes256Key&) = delete;
        Aes256Key& operator=(const Aes256Key&) = delete;

        EVP_CIPHER_CTX* GetEncryptContext() const { return m_encryptContext; }
        EVP_CIPHER_CTX* GetDecryptContext() const { return m_decryptContext; }

        /// The 15 encryption round keys, or null without AES instructions.
        const quarn_uint8* GetRoundKeys() const { return m_hasRoundKeys ? m_roundKeys : nullptr; }

        /// Bytes of the round keys.
        static constexpr std::size_t ROUND_KEY_BYTES = 15 * 16;

    private:
        /// Makes both contexts from the key; frees what it made when it throws.
        void Initialize(const quarn_uint8* in_key);

        EVP_CIPHER_CTX* m_encryptContext;
        EVP_CIPHER_CTX* m_decryptContext;
        alignas(16) quarn_uint8 m_roundKeys[ROUND_KEY_BYTES];
        bool m_hasRoundKeys;
    };

    class BCryptAes256BlockEncryption : public IBlockEncryption
    {
    public:
        BCryptAes256BlockEncryption() = default;

        /// Under a given key, for known-answer checks.
        explicit BCryptAes256BlockEncryption(const quarn_uint8 (&in_key)[Aes256Key::KEY_BYTES]) : m_key(in_key) {}

        quarn_uint64 ComputeEncryptedSize(quarn_uint64 in_size) override;

        quarn_uint64 EncryptBlock(
            quarn_int64 in_position,
            const void* in_input,
            quarn_uint64 in_inputSize,
            void* out_output,
            quarn_uint64 in_outputSize) override;

        quarn_uint64 DecryptBlock(
            quarn_int64 in_position,
            const void* in_input,
            quarn_uint64 in_inputSize,
            void* out_output,
            quarn_uint64 in_outputSize) override;

        /// Four blocks at a time with the AES instructions, the rest (and
        /// every block without them) one by one through the cipher context.
        quarn_uint64 EncryptBlocks(
            quarn_int64 in_position,
            const void* in_input,
            quarn_uint64 in_blockSize,
            quarn_uint64 in_count,
            void* out_output) override;

    private:
        quarn_uint64 Transform(
            EVP_CIPHER_CTX* in_context,
            const char* in_place,
            quarn_int64 in_position,
            const void* in_input,
            quarn_uint64 in_inputSize,
            void* out_output,
            quarn_uint64 in_outputSize);

        Aes256Key m_key;
    };
}
}
