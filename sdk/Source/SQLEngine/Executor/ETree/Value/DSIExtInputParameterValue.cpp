// DSIExtInputParameterValue: the value record of one input handed to the data engine.
#include "SQLEngine/ETree/Value/DSIExtInputParameterValue.h"

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/ETNode.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    // The owning request makes its own copy of the type and only reads the
    // one it is given; a copy made here as well would never be freed.
    Support::SqlTypeMetadata* TypeToCopy(const Support::SqlTypeMetadata* in_metadata)
    {
        QUARN_ASSERT(in_metadata && "in_metadata");
        return const_cast<Support::SqlTypeMetadata*>(in_metadata);
    }
}

    // A null in_valueExpr is accepted here and refused only when RetrieveValue is called.
    // in_metadata has to be non-null, because its type is read directly for m_sqlType. The request
    // is built from the type as given, while m_sqlType holds the normalized one, so for a VARCHAR
    // input the two differ.
    DSIExtInputParameterValue::DSIExtInputParameterValue(const Support::SqlTypeMetadata* in_metadata,
                                                         ETValueExpr* in_valueExpr, bool in_isDefault,
                                                         quarn_uint32 in_position) :
        m_request(TypeToCopy(in_metadata), true),
        m_valueExpr(in_valueExpr),
        m_sqlType(NormalizeType(in_metadata->GetTDWType())),
        m_position(in_position),
        m_isDefault(in_isDefault)
    {
        m_request.SetMaxSize(-1);
    }

    DSIExtInputParameterValue::~DSIExtInputParameterValue() = default;

    bool DSIExtInputParameterValue::RetrieveValue()
    {
        // A default parameter, or one without an expression, has no value to compute, so asking
        // for it is an invalid operation and m_request is left untouched.
        if ((nullptr == m_valueExpr) || m_isDefault)
        {
            QR_THROW_INVALID_OPERATION("RetrieveValue");
        }
        return m_valueExpr->RetrieveData(m_request);
    }

    Support::TDWType DSIExtInputParameterValue::NormalizeType(Support::TDWType in_type)
    {
        // Types that differ only in length or naming collapse to one per family: VARCHAR and
        // LONGVARCHAR become CHAR, DECIMAL becomes NUMERIC. Any other type comes back unchanged.
        // Only the argument is read, so the constructor can call this while members are still
        // being initialized.
        switch (in_type)
        {
            case Support::TDW_SQL_VARCHAR:
            case Support::TDW_SQL_LONGVARCHAR: return Support::TDW_SQL_CHAR;
            case Support::TDW_SQL_WVARCHAR:
            case Support::TDW_SQL_WLONGVARCHAR: return Support::TDW_SQL_WCHAR;
            case Support::TDW_SQL_VARBINARY:
            case Support::TDW_SQL_LONGVARBINARY: return Support::TDW_SQL_BINARY;
            case Support::TDW_SQL_DECIMAL: return Support::TDW_SQL_NUMERIC;
            case Support::TDW_SQL_FLOAT: return Support::TDW_SQL_DOUBLE;
            default: return in_type;
        }
    }

    // Named parameters are built as non-default, so RetrieveValue refuses one only when its
    // expression is null. No position is passed, which leaves the base class's default argument in
    // force.
    DSIExtNamedInputParameterValue::DSIExtNamedInputParameterValue(const quarn_wstring& in_name,
                                                                   const Support::SqlTypeMetadata* in_metadata,
                                                                   ETValueExpr* in_valueExpr) :
        DSIExtInputParameterValue(in_metadata, in_valueExpr, false), m_name(in_name)
    {
    }
}
}
