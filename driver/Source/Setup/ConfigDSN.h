// ConfigDSN's work: add, configure or remove a data source of this driver,
// with the setup dialogs when the caller has a window and from the attribute
// list alone when it has none, and every failure posted to the installer.
#pragma once

#include "Resources/Dialogs/DSForm.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    using Support::quarn_wstring;

    /// in_hasWindow: the caller gave a window, so the dialogs run (over
    /// in_parent, not owned, which may be null).  in_attributes: the list's
    /// entries separated by NUL.  Answers TRUE (1) or FALSE (0).
    int ConfigDSNInternal(bool in_hasWindow, DriverSupport::DSForm* in_parent, quarn_uint16 in_request,
                          const quarn_wstring& in_driver, const quarn_wstring& in_attributes);

    /// The narrow attribute list of the installer (entries ended by NUL, the
    /// list by an empty entry) as one text whose entries stay NUL-separated.
    quarn_wstring AttributeListFromInstaller(const char* in_attributes);
}
}
