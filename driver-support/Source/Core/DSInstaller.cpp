// The installer calls of the DSN setup over unixODBC's libodbcinst: profile
// strings read and written, a DSN added to or removed from odbc.ini, the
// config mode and the error posted for ConfigDSN's caller, each converted
// between the setup's wide strings and the installer's narrow ones.
//
// Each call is a ForeignCall, as the connect's reads of the same files
// are: libodbcinst takes a lock of its own inside and has no fork handler,
// so a fork waits until no thread of the driver is inside one.  (A fork
// while the application itself is inside libodbcinst, in the
// SQLConfigDataSource that called ConfigDSN, is beyond the driver's reach.)
#include "Core/DSInstaller.h"

#include <odbcinst.h>

#include <string>

#include "Support/PlatformAbstraction/ForkHold.h"

namespace Quarn
{
namespace DriverSupport
{
    namespace InstallerDetail
    {
        /// A text as the installer takes it: UTF-16 in 16-bit units, ended by
        /// NUL (the string's own buffer is not); a null text stays null.
        class WideArgument
        {
        public:
            explicit WideArgument(const quarn_wstring* in_text)
                : m_isNull((nullptr == in_text) || in_text->IsNull()),
                  m_text(m_isNull ? std::u16string() : in_text->GetAsPlatformWString())
            {
            }

            explicit WideArgument(const quarn_wstring& in_text) : m_isNull(false)
            {
                if (!in_text.IsNull())
                {
                    m_text = in_text.GetAsPlatformWString();
                }
            }

            LPCWSTR Get() const { return m_isNull ? nullptr : reinterpret_cast<LPCWSTR>(m_text.c_str()); }

        private:
            bool m_isNull;
            std::u16string m_text;
        };
    }

    using InstallerDetail::WideArgument;

    quarn_int32 DSInstaller::GetPrivateProfileString(const quarn_wstring& in_section, const quarn_wstring* in_key,
                                                     const quarn_wstring& in_default, std::vector<char16_t>& io_buffer,
                                                     const quarn_wstring& in_fileName)
    {
        if (io_buffer.empty())
        {
            return 0;
        }
        const WideArgument section(in_section);
        const WideArgument key(in_key);
        const WideArgument defaultValue(in_default);
        const WideArgument fileName(in_fileName);
        const Support::ForkHold::ForeignCall foreign;
        const int written = SQLGetPrivateProfileStringW(section.Get(), key.Get(), defaultValue.Get(),
                                                        reinterpret_cast<LPWSTR>(io_buffer.data()),
                                                        static_cast<int>(io_buffer.size()), fileName.Get());
        return (written < 0) ? 0 : written;
    }

    bool DSInstaller::WritePrivateProfileString(const quarn_wstring& in_section, const quarn_wstring& in_key,
                                                const quarn_wstring* in_value, const quarn_wstring& in_fileName)
    {
        const WideArgument section(in_section);
        const WideArgument key(in_key);
        const WideArgument value(in_value);
        const WideArgument fileName(in_fileName);
        const Support::ForkHold::ForeignCall foreign;
        return 0 != SQLWritePrivateProfileStringW(section.Get(), key.Get(), value.Get(), fileName.Get());
    }

    bool DSInstaller::WriteDSNToIni(const quarn_wstring& in_dsn, const quarn_wstring& in_driver)
    {
        const WideArgument dsn(in_dsn);
        const WideArgument driver(in_driver);
        const Support::ForkHold::ForeignCall foreign;
        return 0 != SQLWriteDSNToIniW(dsn.Get(), driver.Get());
    }

    bool DSInstaller::RemoveDSNFromIni(const quarn_wstring& in_dsn)
    {
        const WideArgument dsn(in_dsn);
        const Support::ForkHold::ForeignCall foreign;
        return 0 != SQLRemoveDSNFromIniW(dsn.Get());
    }

    bool DSInstaller::ValidDSN(const quarn_wstring& in_dsn)
    {
        const WideArgument dsn(in_dsn);
        const Support::ForkHold::ForeignCall foreign;
        return 0 != SQLValidDSNW(dsn.Get());
    }

    bool DSInstaller::PostInstallerError(quarn_uint32 in_errorCode, const quarn_wstring& in_message)
    {
        const WideArgument message(in_message);
        const Support::ForkHold::ForeignCall foreign;
        return SQL_SUCCESS == SQLPostInstallerErrorW(in_errorCode, message.Get());
    }

    bool DSInstaller::GetConfigMode(quarn_uint16& out_mode)
    {
        UWORD mode = 0;
        bool answered = false;
        {
            const Support::ForkHold::ForeignCall foreign;
            answered = 0 != SQLGetConfigMode(&mode);
        }
        out_mode = mode;
        return answered;
    }
}
}
