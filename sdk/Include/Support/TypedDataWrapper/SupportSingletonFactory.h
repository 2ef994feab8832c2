// SupportSingletonFactory: the object through which the start-up of the
// shared singletons and each connection obtain the factories and utilities
// of the typed-value layer.  A driver may hand out a derived factory that
// makes derived objects.
#pragma once

#include "Support/PlatformAbstraction/ICU/EncodingType.h"

namespace Quarn
{
namespace Support
{
    class IConversionSettings;
    class SqlCDataTypeUtilities;
    class SqlCTypeMetadataFactory;
    class SqlConverterFactory;
    class SqlDataFactory;
    class SqlDataTypeUtilities;
    class SqlTypeMetadataFactory;

    class SupportSingletonFactory
    {
    public:
        SupportSingletonFactory() = default;
        virtual ~SupportSingletonFactory();

        SupportSingletonFactory(const SupportSingletonFactory&) = delete;
        SupportSingletonFactory& operator=(const SupportSingletonFactory&) = delete;

        // Each returns a new object owned by the caller.
        virtual SqlConverterFactory* CreateSqlConverterFactory();
        virtual SqlDataFactory* CreateSqlDataFactory();
        virtual SqlDataTypeUtilities* CreateSqlDataTypeUtilities();
        virtual SqlTypeMetadataFactory* CreateSqlTypeMetadataFactory(EncodingType in_charEncoding,
                                                                     EncodingType in_wcharEncoding);
        /// With the process's narrow SQL character and database WCHAR encodings.
        virtual SqlTypeMetadataFactory* CreateSqlTypeMetadataFactory();
        virtual SqlCDataTypeUtilities* CreateSqlCDataTypeUtilities();
        virtual SqlCTypeMetadataFactory* CreateSqlCTypeMetadataFactory();

        /// The connection asking for its objects, set before it asks (the
        /// standard creators do not read it).
        void SetConnection(IConversionSettings* in_connection) { m_connection = in_connection; }
        IConversionSettings* GetConnection() const { return m_connection; }

    private:
        IConversionSettings* m_connection = nullptr;
    };
}
}
