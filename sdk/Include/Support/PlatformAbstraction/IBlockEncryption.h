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

        /// Encrypts in_count consecutive blocks of in_blockSize bytes, block k
        /// starting at in_position + k x in_blockSize of its file, each as
        /// EncryptBlock would; output and input do not overlap.  Returns the
        /// bytes produced.
        virtual quarn_uint64 EncryptBlocks(
            quarn_int64 in_position,
            const void* in_input,
            quarn_uint64 in_blockSize,
            quarn_uint64 in_count,
            void* out_output)
        {
            quarn_uint64 produced = 0;
            for (quarn_uint64 k = 0; k < in_count; ++k)
            {
                produced += EncryptBlock(in_position + static_cast<quarn_int64>(k * in_blockSize),
                                         static_cast<const quarn_uint8*>(in_input) + k * in_blockSize, in_blockSize,
                                         static_cast<quarn_uint8*>(out_output) + k * in_blockSize, in_blockSize);
            }
            return produced;
        }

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
