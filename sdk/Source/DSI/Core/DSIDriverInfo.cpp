// The default driver information: its identifier, version and texts, and
// the type descriptors of the standard types.
#include "DSI/Core/DSIDriverInfo.h"

#include "DSI/Core/DSIDriver.h"
#include "DSI/Core/IDriver.h"
#include "Support/AttributeData.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/TDWGuid.h"

namespace Quarn
{
namespace DSI
{
    // Serves default answers about the driver. The version is read from the driver's properties at
    // each call, so the driver must outlive this object; the other texts and the identifier don't
    // touch it.
    DSIDriverInfo::DSIDriverInfo(IDriver* in_driver) : m_driver(in_driver)
    {
        QUARN_ASSERT(in_driver);
    }

    const Support::TDWGuid& DSIDriverInfo::GetDriverId()
    {
        // Callers get a reference, so the object has to be static: one default-constructed
        // identifier is shared by all instances.
        static const Support::TDWGuid s_none;
        return s_none;
    }

    Support::quarn_wstring DSIDriverInfo::GetDriverVersion()
    {
        return m_driver->GetProperty(DSI_DRIVER_DRIVER_VER)->GetWStringValue();
    }

    const Support::quarn_wstring& DSIDriverInfo::GetVendorName()
    {
        static const Support::quarn_wstring s_empty(u"");
        return s_empty;
    }

    const Support::quarn_wstring& DSIDriverInfo::GetProductDescription()
    {
        return GetVendorName();
    }

    TypeDescriptor DSIDriverInfo::GetTypeDescriptor(const Support::SqlTypeMetadata* in_metadata)
    {
        return TypeDescriptor::GetDescriptorForStandardType(in_metadata);
    }
}
}
