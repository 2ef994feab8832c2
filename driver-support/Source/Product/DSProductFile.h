// DSProductFile: the product-identification file, an encrypted XML document
// whose root holds one element per product value (the element's name is the
// key, its text the value).  The process reads its file once, under a lock;
// a missing file or one that does not decrypt yields no values, and whether
// the file was read is kept apart from the values.
//
// The cipher (AES-256-CBC, key and vector from the build's pass phrase, salt
// and iteration count through SHA-1) is the file's format; the build's
// generator encrypts with Encrypt below, so the two can never disagree.
#pragma once

#include <map>
#include <string>

#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace DriverSupport
{
    using Support::quarn_wstring;

    class DSProductFile
    {
    public:
        /// Reads, decrypts and parses the file at the path; never fails.
        explicit DSProductFile(const quarn_wstring& in_path);

        /// The value stored under exactly this key (case counts), or a null string.
        const quarn_wstring& GetValue(const quarn_wstring& in_key) const;

        /// Whether the file was read and decrypted completely.
        bool IsLoaded() const { return m_isLoaded; }

        /// The decrypted text (empty when the file was not loaded).
        const std::string& GetText() const { return m_text; }

        /// The process's record: the first call loads the file at its path,
        /// every later call answers from that record whatever the path.
        static const DSProductFile& GetProcessRecord(const quarn_wstring& in_path);

        /// Whether the process's record was made already.
        static bool HasProcessRecord();

        /// The encrypted form of an XML text, as the file holds it.
        static std::string Encrypt(const std::string& in_plainText);

        /// The plain text of an encrypted file's content; raises an
        /// ErrorException "DSProductFileDecryptError" when it does not decrypt
        /// (wrong key, tampered or cut content), "DSOpenSSLOutofMemory" when
        /// the cipher cannot be had.
        static std::string Decrypt(const std::string& in_cipherText);

        /// The values of an XML text.
        static void Parse(const std::string& in_text, std::map<quarn_wstring, quarn_wstring>& out_values);

    private:
        std::string m_text;
        std::map<quarn_wstring, quarn_wstring> m_values;
        bool m_isLoaded;
    };
}
}
