// IBlockEncryption: a block cipher for swap files, one object per file.  The
// position of a block seeds its chaining vector, so equal blocks at different
// places encrypt differently, and the key never leaves the object.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace Support
{
    class IBlockEncryption
    {
    public:
        virtual ~IBlockEncryption() = default;

        /// Bytes of ciphertext for that many bytes of plaintext.
        virtual quarn_uint64 ComputeEncryptedSize(quarn_uint64 in_size) = 0;

        /// Encrypts the block that starts at in_position of its file; returns
        /// the bytes produced.  Failures throw "SwapFileEncryptErr".
        virtual quarn_uint64 EncryptBlock(
            quarn_int64 in_position,
            const void* in_input,
            quarn_uint64 in_inputSize,
            void* out_output,
            quarn_uint64 in_outputSize) = 0;

        /// The inverse of EncryptBlock for the same position.
        virtual quarn_uint64 DecryptBlock(
            quarn_int64 in_position,
            const void* in_input,
            quarn_uint64 in_inputSize,
            void* out_output,
            quarn_uint64 in_outputSize) = 0;
    };

    /// The default cipher of encrypted swap files: AES-256-CBC under a key
    /// drawn for this object alone.
    AutoPtr<IBlockEncryption> CreateDefaultBlockEncryption();
}
}
