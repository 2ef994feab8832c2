// Small services of the driver that several of its parts share.
#pragma once

#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    // "cacerts.pem" in the folder of the driver's own library; computed once per process.
    const Support::quarn_wstring& GetDefaultTrustedCertsPath();

    // Whether the product value "post-insert-warning" is "1": then every
    // connect warns that inserts act as upserts.
    bool IsPostInsertWarningEnabled();
}
}
