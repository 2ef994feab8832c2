// DSIDriverInfo: what the layers above ask the driver about itself and its
// types, with the answers of a driver that adds nothing: no identifier of
// its own, its version from the driver properties, no vendor texts, and
// the type descriptors of the standard SQL types.  Made by
// IDriver::CreateDriverInfo; it keeps a pointer to the driver.
#pragma once

#include "DSI/Core/TypeDescriptor.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace Support
{
    class SqlTypeMetadata;
    struct TDWGuid;
}

namespace DSI
{
    class IDriver;

    /// A type of the data source as the layers above name it: a family and
    /// a code within it.
    struct DSITypeIdentifier
    {
        quarn_uint32 m_family;
        quarn_uint32 m_code;
    };

    class DSIDriverInfo
    {
    public:
        explicit DSIDriverInfo(IDriver* in_driver);
        virtual ~DSIDriverInfo() = default;

        /// The driver's identifier: all zero and not valid.
        virtual const Support::TDWGuid& GetDriverId();

        /// The driver version, driver property 5 (a property of another type
        /// fails in the attribute layer).
        virtual Support::quarn_wstring GetDriverVersion();

        /// Texts the driver does not name: empty.
        virtual const Support::quarn_wstring& GetVendorName();
        virtual const Support::quarn_wstring& GetProductDescription();

        /// The code of a type within its family.
        virtual quarn_uint32 GetTypeCode(const DSITypeIdentifier& in_type) { return in_type.m_code; }

        /// The layout of a standard SQL type (TypeDescriptor::GetDescriptorForStandardType).
        virtual TypeDescriptor GetTypeDescriptor(const Support::SqlTypeMetadata* in_metadata);

        /// Whether the standard SQL types are supported: always.
        virtual bool SupportsStandardTypes() { return true; }

        /// A change of the driver's state; nothing to refresh by default.
        virtual void Refresh() {}

        /// An extension of a derived driver; none by default.
        virtual void* GetExtension() { return nullptr; }

    protected:
        IDriver* m_driver;
    };
}
}
