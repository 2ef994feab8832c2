// The installer entry of the library: the ODBC administrator and setup
// programs (unixODBC's SQLConfigDataSource among them) call it to add,
// configure or remove a data source of this driver.
#include <odbcinst.h>

#include <cstring>

#include "Core/DSInstaller.h"
#include "ODBC/CInterface/DriverCall.h"
#include "Setup/ConfigDSN.h"

extern "C" __attribute__((visibility("default"))) BOOL INSTAPI ConfigDSN(HWND hwndParent, WORD fRequest,
                                                                         LPCSTR lpszDriver, LPCSTR lpszAttributes)
{
    using Quarn::Support::quarn_wstring;
    // Held off as in the ODBC functions: the catch-all below would end a cancel's unwind.
    const Quarn::ODBC::CancellationHold cancellation;
    try
    {
        const quarn_wstring driver = (nullptr == lpszDriver)
                                         ? quarn_wstring(u"")
                                         : quarn_wstring(lpszDriver, static_cast<quarn_int32>(std::strlen(lpszDriver)),
                                                         quarn_wstring::GetAppCharEncoding());
        const quarn_wstring attributes = Quarn::ZizedovirIROZ::AttributeListFromInstaller(lpszAttributes);
        // The caller's window belongs to a window system this library does not
        // draw on: the dialogs run on the form layer with no owner of their own.
        return Quarn::ZizedovirIROZ::ConfigDSNInternal(nullptr != hwndParent, nullptr, fRequest, driver, attributes);
    }
    catch (...)
    {
        // Text that is not in the application's encoding: the request cannot be read.
        Quarn::DriverSupport::DSInstaller::PostInstallerError(ODBC_ERROR_REQUEST_FAILED, quarn_wstring(u"Request failed."));
        return 0;
    }
}
