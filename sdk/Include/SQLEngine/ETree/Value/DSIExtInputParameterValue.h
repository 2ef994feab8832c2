// DSIExtInputParameterValue: one input value the engine hands to data-engine
// code at execution time (an argument of a stored procedure, a parameter of a
// native query or value). The request carries the value; the expression that
// supplies it is read by the data engine through RetrieveValue.
// DSIExtNamedInputParameterValue adds the parameter's name.
#pragma once

#include "SQLEngine/Core/ETDataRequest.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/TypedDataWrapper/TDWType.h"

namespace Quarn
{
namespace Support
{
    class SqlTypeMetadata;
}

namespace SQLEngine
{
    class ETValueExpr;

    class DSIExtInputParameterValue
    {
    public:
        /// The request gets its own buffer for a copy of the type and asks for
        /// whole values. The expression is borrowed and may be null (an input
        /// without an argument). A null type is an assertion failure.
        /// in_position: the declared parameter position the value is for.
        DSIExtInputParameterValue(const Support::SqlTypeMetadata* in_metadata, ETValueExpr* in_valueExpr,
                                  bool in_isDefault, quarn_uint32 in_position = 0);
        virtual ~DSIExtInputParameterValue();

        DSIExtInputParameterValue(const DSIExtInputParameterValue&) = delete;
        DSIExtInputParameterValue& operator=(const DSIExtInputParameterValue&) = delete;

        ETDataRequest& GetDataRequest() { return m_request; }
        ETValueExpr* GetValueExpr() const { return m_valueExpr; }

        /// The type id, with the variable forms of one family read as its
        /// fixed form (VARCHAR and LONGVARCHAR as CHAR, DECIMAL as NUMERIC,
        /// FLOAT as DOUBLE, ...).
        Support::TDWType GetSqlType() const { return m_sqlType; }
        bool IsDefault() const { return m_isDefault; }
        quarn_uint32 GetPosition() const { return m_position; }

        /// Whether the reader has taken the value; the engine never sets it.
        bool IsRetrieved() const { return m_isRetrieved; }
        void SetRetrieved(bool in_isRetrieved) { m_isRetrieved = in_isRetrieved; }

        /// Fills the request from the expression; true when more of the value
        /// remains. An input without an expression (or a DEFAULT one) refuses
        /// with the invalid-operation error "RetrieveValue".
        bool RetrieveValue();

        /// The engine's normalisation of a type id.
        static Support::TDWType NormalizeType(Support::TDWType in_type);

    private:
        ETDataRequest m_request;
        ETValueExpr* m_valueExpr;
        Support::TDWType m_sqlType;
        quarn_uint32 m_position;
        bool m_isRetrieved = false;
        bool m_isDefault;
    };

    class DSIExtNamedInputParameterValue : public DSIExtInputParameterValue
    {
    public:
        DSIExtNamedInputParameterValue(const Support::quarn_wstring& in_name, const Support::SqlTypeMetadata* in_metadata,
                                       ETValueExpr* in_valueExpr);

        const Support::quarn_wstring& GetName() const { return m_name; }

    private:
        Support::quarn_wstring m_name;
    };
}
}
