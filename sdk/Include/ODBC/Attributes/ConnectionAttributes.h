// ConnectionAttributes: SQLGetConnectAttr and SQLSetConnectAttr of one
// connection.  A few attributes the ODBC layer keeps itself; the others live
// in data store connection properties or custom properties; statement
// attributes set on the connection are kept here for its statements.
#pragma once

#include <memory>

#include "ODBC/Attributes/Attributes.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace ODBC
{
    class Connection;

    class ConnectionAttributes : public Attributes
    {
    public:
        explicit ConnectionAttributes(Connection& in_connection);

        /// The kind of a connection attribute; false when the id is none.
        static bool GetConnectionAttributeType(SQLINTEGER in_attribute, Support::AttributeType& out_type);
        /// The name of an attribute in log lines ("Unknown Attribute" when it has none).
        static const char* GetAttributeLogName(SQLINTEGER in_attribute);

        /// The value answering the id (a copy or the shared property value).
        std::shared_ptr<const Support::AttributeData> GetAttribute(SQLINTEGER in_attribute);
        void GetAttribute(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                          SQLINTEGER* out_stringLength);
        void SetAttribute(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength);

        /// A value the ODBC layer keeps (connection or statement attribute), or none.
        std::shared_ptr<const Support::AttributeData> GetODBCAttribute(SQLINTEGER in_attribute);

        bool HasAttribute(SQLINTEGER in_attribute);

    private:
        std::shared_ptr<const Support::AttributeData> GetAttributeData(SQLINTEGER in_attribute);
        void StoreValue(SQLINTEGER in_attribute, Support::AutoPtr<Support::AttributeData> in_value);
        void PutBackDefaults();

        Connection& m_connection;
    };
}
}
