// EnvironmentAttributes: the attributes of one environment.  The ODBC
// version, output-NTS, application key and private driver location live in
// the data store environment's properties; pooling, pool matching and the
// read-only driver-manager encoding live in the value map.  Nothing but the
// ODBC version may be read or set before a version has been accepted.
#pragma once

#include <map>

#include "ODBC/Attributes/Attributes.h"

namespace Quarn
{
namespace ODBC
{
    class Environment;

    /// The read-only attribute that tells the driver manager's wide encoding.
    constexpr SQLINTEGER ENV_ATTR_DRIVER_MANAGER_ENCODING = 1065;

    // Attributes of newer driver managers that unixODBC's headers lack.
    constexpr SQLINTEGER ENV_ATTR_APPLICATION_KEY = 203;
    constexpr SQLINTEGER ENV_ATTR_PRIVATE_DRIVER_LOCATION = 204;

    class EnvironmentAttributes : public Attributes
    {
    public:
        explicit EnvironmentAttributes(Environment& in_environment);

        /// The value of an attribute, still owned by its store; HY010 before
        /// the version is set, the no-data condition for an unknown id.
        const Support::AttributeData* GetAttributeData(SQLINTEGER in_attribute);

        /// SQLGetEnvAttr's work under the attributes lock.
        void GetAttribute(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                          SQLINTEGER* out_stringLength);

        /// SQLSetEnvAttr's work under the attributes lock.
        void SetAttribute(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength);

        /// The name of an attribute in log lines.
        static const char* GetAttributeName(SQLINTEGER in_attribute);

    private:
        void CheckFunctionSequenceError();

        Environment& m_environment;
        std::map<SQLINTEGER, Support::AttributeType> m_types;
        bool m_versionSet = false;
    };
}
}
