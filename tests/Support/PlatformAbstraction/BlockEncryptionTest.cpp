// AES-256-CBC block encryption of swap files: known answers under a given
// key, the chaining vector made from a block's position, per-object keys,
// and the length refusals.
#include "FileTestHelpers.h"

#include "Support/PlatformAbstraction/BCryptAes256BlockEncryption.h"

#include <array>
#include <cstring>
#include <vector>

using namespace Quarn::Support;
using namespace QuarnFileTest;

namespace QuarnBlockEncryptionTest
{
    constexpr size_t CIPHER_BLOCK = 4096;

    // FIPS-197 C.3: AES-256 of 00112233...ff under the key 00 01 ... 1f.
    const quarn_uint8 s_fipsKey[32] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                       16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
    const quarn_uint8 s_fipsPlain[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                         0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
    const quarn_uint8 s_fipsCipher[16] = {0x8e, 0xa2, 0xb7, 0xca, 0x51, 0x67, 0x45, 0xbf,
                                          0xea, 0xfc, 0x49, 0x90, 0x4b, 0x49, 0x60, 0x89};

    // SP 800-38A F.1.5: the first block of ECB-AES256 (the chaining vector of block 0 is all zero).
    const quarn_uint8 s_nistKey[32] = {0x60, 0x3d, 0xeb, 0x10, 0x15, 0xca, 0x71, 0xbe, 0x2b, 0x73, 0xae,
                                       0xf0, 0x85, 0x7d, 0x77, 0x81, 0x1f, 0x35, 0x2c, 0x07, 0x3b, 0x61,
                                       0x08, 0xd7, 0x2d, 0x98, 0x10, 0xa3, 0x09, 0x14, 0xdf, 0xf4};
    const quarn_uint8 s_nistPlain[16] = {0x6b, 0xc1, 0xbe, 0xe2, 0x2e, 0x40, 0x9f, 0x96,
                                         0xe9, 0x3d, 0x7e, 0x11, 0x73, 0x93, 0x17, 0x2a};
    const quarn_uint8 s_nistCipher[16] = {0xf3, 0xee, 0xd1, 0xbd, 0xb5, 0xd2, 0xa0, 0x3c,
                                          0x06, 0x4b, 0x5a, 0x7e, 0x3d, 0xb1, 0x81, 0xf8};

    std::vector<quarn_uint8> Encrypt(IBlockEncryption& in_cipher, quarn_int64 in_position,
                                     const std::vector<quarn_uint8>& in_plain)
    {
        std::vector<quarn_uint8> out(in_plain.size());
        EXPECT_EQ(in_plain.size(), in_cipher.EncryptBlock(in_position, in_plain.data(), in_plain.size(), out.data(), out.size()));
        return out;
    }
}
using namespace QuarnBlockEncryptionTest;

TEST(BlockEncryptionTest, KnownAnswersWithThePositionAsChainingVector)
{
    const struct
    {
        const quarn_uint8* m_key;
        const quarn_uint8* m_plain;
        const quarn_uint8* m_cipher;
    } cases[] = {{s_fipsKey, s_fipsPlain, s_fipsCipher}, {s_nistKey, s_nistPlain, s_nistCipher}};
    for (const auto& c : cases)
    {
        quarn_uint8 key[32];
        std::memcpy(key, c.m_key, sizeof(key));
        BCryptAes256BlockEncryption cipher(key);
        for (const quarn_int64 position : {static_cast<quarn_int64>(0), static_cast<quarn_int64>(CIPHER_BLOCK),
                                          static_cast<quarn_int64>(0x0102030405060708LL)})
        {
            SCOPED_TRACE(position);
            // The chaining vector is the position as 8 little-endian bytes and
            // 8 zero bytes: plaintext XOR that vector gives the known answer.
            // Each next 16 bytes are chained on the previous ciphertext, so
            // P(i) = C(i-1) XOR the known plaintext repeats it.
            std::vector<quarn_uint8> plain(CIPHER_BLOCK);
            for (size_t i = 0; i < 16; ++i)
            {
                const quarn_uint8 ivByte = (i < 8) ? static_cast<quarn_uint8>(static_cast<quarn_uint64>(position) >> (8 * i)) : 0;
                plain[i] = c.m_plain[i] ^ ivByte;
            }
            for (size_t block = 1; block < CIPHER_BLOCK / 16; ++block)
            {
                for (size_t i = 0; i < 16; ++i)
                {
                    plain[block * 16 + i] = c.m_plain[i] ^ c.m_cipher[i];
                }
            }
            const std::vector<quarn_uint8> encrypted = Encrypt(cipher, position, plain);
            for (size_t block = 0; block < CIPHER_BLOCK / 16; ++block)
            {
                ASSERT_EQ(0, std::memcmp(c.m_cipher, encrypted.data() + block * 16, 16)) << "cipher block " << block;
            }
            std::vector<quarn_uint8> decrypted(CIPHER_BLOCK);
            EXPECT_EQ(CIPHER_BLOCK, cipher.DecryptBlock(position, encrypted.data(), CIPHER_BLOCK, decrypted.data(), CIPHER_BLOCK));
            EXPECT_EQ(plain, decrypted);
        }
    }
}

TEST(BlockEncryptionTest, EachObjectDrawsItsOwnKeyAndEachPlaceItsOwnChain)
{
    AutoPtr<IBlockEncryption> first = CreateDefaultBlockEncryption();
    AutoPtr<IBlockEncryption> second = CreateDefaultBlockEncryption();
    const std::vector<quarn_uint8> plain(CIPHER_BLOCK, 'q');
    const std::vector<quarn_uint8> a = Encrypt(*first, 0, plain);
    EXPECT_NE(a, Encrypt(*second, 0, plain));
    EXPECT_NE(a, Encrypt(*first, CIPHER_BLOCK, plain));
    EXPECT_EQ(a, Encrypt(*first, 0, plain));
    EXPECT_NE(plain, a);
}

TEST(BlockEncryptionTest, SizesAndRefusals)
{
    BCryptAes256BlockEncryption cipher;
    const std::pair<quarn_uint64, quarn_uint64> sizes[] = {{0, 0}, {1, 16}, {16, 16}, {17, 32}, {4096, 4096}};
    for (const auto& s : sizes)
    {
        EXPECT_EQ(s.second, cipher.ComputeEncryptedSize(s.first)) << s.first;
    }
    std::vector<quarn_uint8> in(CIPHER_BLOCK), out(CIPHER_BLOCK);
    EXPECT_FILE_THROW_PARAMS(cipher.EncryptBlock(0, in.data(), 100, out.data(), CIPHER_BLOCK), "SwapFileEncryptErr",
                             "BCryptAes256BlockEncryption::EncryptBlock", "Invalid encrypted length");
    EXPECT_FILE_THROW_PARAMS(cipher.DecryptBlock(0, in.data(), CIPHER_BLOCK, out.data(), CIPHER_BLOCK - 16), "SwapFileEncryptErr",
                             "BCryptAes256BlockEncryption::DecryptBlock", "Invalid encrypted length");
    // A refused call leaves the context usable.
    EXPECT_EQ(CIPHER_BLOCK, cipher.EncryptBlock(0, in.data(), CIPHER_BLOCK, out.data(), CIPHER_BLOCK));
}

TEST(BlockEncryptionTest, RunsOfBlocksEncryptAsTheBlocksOneByOne)
{
    // Runs of 1 to 13 blocks take every width the run is cut into (eight,
    // four and single blocks side by side), under the known key and a
    // drawn one, at positions that are not the start of the file; each
    // block must equal its own encryption and decrypt to its plaintext.
    quarn_uint8 key[32];
    std::memcpy(key, s_nistKey, sizeof(key));
    BCryptAes256BlockEncryption known(key);
    BCryptAes256BlockEncryption drawn;
    for (IBlockEncryption* cipher : {static_cast<IBlockEncryption*>(&known), static_cast<IBlockEncryption*>(&drawn)})
    {
        for (const size_t count : {1, 3, 4, 7, 8, 12, 13})
        {
            SCOPED_TRACE(count);
            const quarn_int64 start = 5 * static_cast<quarn_int64>(CIPHER_BLOCK);
            std::vector<quarn_uint8> plain(count * CIPHER_BLOCK);
            for (size_t i = 0; i < plain.size(); ++i)
            {
                plain[i] = static_cast<quarn_uint8>(i * 31 + i / 4096);
            }
            std::vector<quarn_uint8> run(plain.size());
            EXPECT_EQ(plain.size(), cipher->EncryptBlocks(start, plain.data(), CIPHER_BLOCK, count, run.data()));
            for (size_t b = 0; b < count; ++b)
            {
                const quarn_int64 position = start + static_cast<quarn_int64>(b * CIPHER_BLOCK);
                const std::vector<quarn_uint8> one(plain.begin() + b * CIPHER_BLOCK, plain.begin() + (b + 1) * CIPHER_BLOCK);
                const std::vector<quarn_uint8> expected = Encrypt(*cipher, position, one);
                ASSERT_EQ(0, std::memcmp(expected.data(), run.data() + b * CIPHER_BLOCK, CIPHER_BLOCK)) << "block " << b;
                std::vector<quarn_uint8> back(CIPHER_BLOCK);
                cipher->DecryptBlock(position, run.data() + b * CIPHER_BLOCK, CIPHER_BLOCK, back.data(), CIPHER_BLOCK);
                EXPECT_EQ(one, back);
            }
        }
    }
}
