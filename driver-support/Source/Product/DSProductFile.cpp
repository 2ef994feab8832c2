// Reading the product file: the whole content, then one decryption whose
// every step is checked (a file that does not decrypt to the end is refused
// whole, never half-read), then the XML into the key-to-value map.
#include "Product/DSProductFile.h"

#include <expat.h>
#include <openssl/evp.h>

#include <atomic>
#include <memory>
#include <mutex>

#include "Core/DSMessages.h"
#include "Product/DSProductFileSecret.h"
#include "Support/FileOpenMode.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/BinaryFile.h"

namespace Quarn
{
namespace DriverSupport
{
    namespace ProductFileDetail
    {
        struct CipherContextDeleter
        {
            void operator()(EVP_CIPHER_CTX* in_context) const { EVP_CIPHER_CTX_free(in_context); }
        };
        typedef std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> CipherContext;

        void ThrowDecryptError()
        {
            ThrowDSError(u"DSProductFileDecryptError", {});
        }

        /// Key and vector of the build's secret, then a context set up for one direction.
        CipherContext MakeContext(bool in_encrypt)
        {
            const DSProductFileSecret& secret = DSProductFileSecret::Get();
            unsigned char key[32];
            unsigned char iv[16];
            if (32 != EVP_BytesToKey(EVP_aes_256_cbc(), EVP_sha1(), secret.m_salt,
                                     reinterpret_cast<const unsigned char*>(secret.m_passPhrase.data()),
                                     static_cast<int>(secret.m_passPhrase.size()), secret.m_iterationCount, key, iv))
            {
                ThrowDecryptError();
            }
            CipherContext context(EVP_CIPHER_CTX_new());
            if (!context)
            {
                ThrowDSError(u"DSOpenSSLOutofMemory", {quarn_wstring(u"EVP_CIPHER_CTX")});
            }
            const int ok = in_encrypt ? EVP_EncryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key, iv)
                                      : EVP_DecryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key, iv);
            OPENSSL_cleanse(key, sizeof(key));
            OPENSSL_cleanse(iv, sizeof(iv));
            if (1 != ok)
            {
                ThrowDecryptError();
            }
            return context;
        }

        /// One pass of the cipher over the whole input, the final block included.
        std::string RunCipher(bool in_encrypt, const std::string& in_input)
        {
            CipherContext context = MakeContext(in_encrypt);
            std::string output(in_input.size() + 32, '\0');
            int written = 0;
            int finalWritten = 0;
            unsigned char* out = reinterpret_cast<unsigned char*>(output.data());
            const unsigned char* in = reinterpret_cast<const unsigned char*>(in_input.data());
            const int inLength = static_cast<int>(in_input.size());
            const bool ok = in_encrypt
                ? ((1 == EVP_EncryptUpdate(context.get(), out, &written, in, inLength))
                   && (1 == EVP_EncryptFinal_ex(context.get(), out + written, &finalWritten)))
                : ((1 == EVP_DecryptUpdate(context.get(), out, &written, in, inLength))
                   && (1 == EVP_DecryptFinal_ex(context.get(), out + written, &finalWritten)));
            if (!ok)
            {
                ThrowDecryptError();
            }
            output.resize(static_cast<size_t>(written + finalWritten));
            return output;
        }

        struct ParseContext
        {
            std::map<quarn_wstring, quarn_wstring>* m_values;
            std::string m_element;
            std::string m_text;
        };

        void XMLCALL OnStart(void* in_userData, const XML_Char* in_name, const XML_Char**)
        {
            ParseContext* context = static_cast<ParseContext*>(in_userData);
            context->m_element = in_name;
            context->m_text.clear();
        }

        void XMLCALL OnText(void* in_userData, const XML_Char* in_text, int in_length)
        {
            // A run that starts with a line feed is the layout between elements.
            if ((in_length > 0) && ('\n' != in_text[0]))
            {
                static_cast<ParseContext*>(in_userData)->m_text.append(in_text, static_cast<size_t>(in_length));
            }
        }

        void XMLCALL OnEnd(void* in_userData, const XML_Char*)
        {
            ParseContext* context = static_cast<ParseContext*>(in_userData);
            if (!context->m_element.empty())
            {
                quarn_wstring value(context->m_text.data(), static_cast<quarn_int32>(context->m_text.size()),
                                    Support::ENC_UTF8);
                value.Trim();
                const quarn_wstring key(context->m_element.data(), static_cast<quarn_int32>(context->m_element.size()),
                                        Support::ENC_UTF8);
                (*context->m_values)[key] = value;
            }
            context->m_element.clear();
            context->m_text.clear();
        }

        bool ReadWholeFile(const quarn_wstring& in_path, std::string& out_content)
        {
            Support::BinaryFile file(in_path, Support::OPENMODE_READONLY, nullptr, false);
            if (!file.IsOpen())
            {
                return false;
            }
            char buffer[4096];
            for (;;)
            {
                const quarn_int64 read = file.Read(buffer, sizeof(buffer));
                if (read <= 0)
                {
                    break;
                }
                out_content.append(buffer, static_cast<size_t>(read));
            }
            file.Close();
            return true;
        }
    }

    using namespace ProductFileDetail;

    DSProductFile::DSProductFile(const quarn_wstring& in_path) : m_isLoaded(false)
    {
        try
        {
            std::string content;
            if (!ReadWholeFile(in_path, content))
            {
                return;
            }
            m_text = Decrypt(content);
            m_isLoaded = true;
        }
        catch (const std::exception& e)
        {
            QUARN_LOG_WARNING(nullptr, "DriverSupport", "DSProductFile", "DSProductFile", "Exception thrown during %s: %s",
                              "reading the product file", e.what());
            m_text.clear();
            return;
        }
        if (!m_text.empty())
        {
            Parse(m_text, m_values);
        }
    }

    const quarn_wstring& DSProductFile::GetValue(const quarn_wstring& in_key) const
    {
        static const quarn_wstring* const s_null = new quarn_wstring();
        const auto it = m_values.find(in_key);
        return (m_values.end() == it) ? *s_null : it->second;
    }

    namespace ProductFileDetail
    {
        std::atomic<const DSProductFile*>& ProcessRecord()
        {
            static std::atomic<const DSProductFile*> s_record{nullptr};
            return s_record;
        }
    }

    const DSProductFile& DSProductFile::GetProcessRecord(const quarn_wstring& in_path)
    {
        // Published whatever the load gave, so a missing file is not tried again.
        static std::once_flag s_once;
        std::call_once(s_once, [&in_path]() { ProcessRecord().store(new DSProductFile(in_path)); });
        return *ProcessRecord().load();
    }

    bool DSProductFile::HasProcessRecord()
    {
        return nullptr != ProcessRecord().load();
    }

    std::string DSProductFile::Encrypt(const std::string& in_plainText)
    {
        return RunCipher(true, in_plainText);
    }

    std::string DSProductFile::Decrypt(const std::string& in_cipherText)
    {
        if (in_cipherText.empty() || (0 != in_cipherText.size() % 16))
        {
            ThrowDecryptError();
        }
        return RunCipher(false, in_cipherText);
    }

    void DSProductFile::Parse(const std::string& in_text, std::map<quarn_wstring, quarn_wstring>& out_values)
    {
        ParseContext context{&out_values, std::string(), std::string()};
        XML_Parser parser = XML_ParserCreate(nullptr);
        if (nullptr == parser)
        {
            return;
        }
        XML_SetUserData(parser, &context);
        XML_SetElementHandler(parser, OnStart, OnEnd);
        XML_SetCharacterDataHandler(parser, OnText);
        // A document that is not well-formed keeps what was stored before the fault.
        XML_Parse(parser, in_text.data(), static_cast<int>(in_text.size()), XML_TRUE);
        XML_ParserFree(parser);
    }
}
}
