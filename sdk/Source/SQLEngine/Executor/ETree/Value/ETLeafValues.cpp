// The leaf values of the execution tree: column references, parameters,
// DEFAULT, NULL and a condition read as a BIT value.
#include "SQLEngine/ETree/ETBooleanValueExpr.h"
#include "SQLEngine/ETree/ETColumnRef.h"
#include "SQLEngine/ETree/ETDefault.h"
#include "SQLEngine/ETree/ETNull.h"
#include "SQLEngine/ETree/ETParameter.h"

#include <sql.h>
#include <sqlext.h>

#include "DSI/IColumn.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/ETDataRequest.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
    ETColumnRef::ETColumnRef(ETRelationalExpr* in_relationalExpr, quarn_uint16 in_column, bool in_isReference) :
        m_relationalExpr(in_relationalExpr), m_column(in_column), m_isReference(in_isReference)
    {
        if (nullptr == m_relationalExpr)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    void ETColumnRef::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitColumnRef(this);
    }

    ETNode* ETColumnRef::GetChild(quarn_size_t) const { QR_THROW_INVALID_OPERATION("GetChild"); }

    quarn_wstring ETColumnRef::GetLogString() const
    {
        DSI::IColumn* column = m_relationalExpr->GetColumn(m_column);
        QUARN_ASSERT(column);
        quarn_wstring text;
        if (column->IsUnnamed())
        {
            text = m_relationalExpr->GetLogString();
            text += quarn_wstring(u" - column #");
            text += Support::NumberConverter::ConvertUInt16ToWString(m_column);
        }
        else
        {
            quarn_wstring part;
            column->GetCatalogName(part);
            if (part.GetLength() > 0)
            {
                text += part;
                text += quarn_wstring(u".");
            }
            column->GetSchemaName(part);
            if (part.GetLength() > 0)
            {
                text += part;
                text += quarn_wstring(u".");
            }
            column->GetTableName(part);
            if (part.GetLength() > 0)
            {
                text += part;
                text += quarn_wstring(u".");
            }
            column->GetName(part);
            text += part;
        }
        quarn_wstring result(u"ETColumnRef: ");
        result += text;
        return result;
    }

    ETParameter::ETParameter(Support::SharedPtr<ETParameterData> in_data) : m_data(std::move(in_data))
    {
        QUARN_ASSERT(!m_data.IsNull());
    }

    void ETParameter::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitParameter(this);
    }

    ETNode* ETParameter::GetChild(quarn_size_t) const { QR_THROW_INVALID_ARGUMENT(); }

    void ETDefault::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitDefault(this);
    }

    ETNode* ETDefault::GetChild(quarn_size_t) const { QR_THROW_INVALID_OPERATION("GetChild"); }

    bool ETDefault::RetrieveData(ETDataRequest& io_request)
    {
        io_request.SetIsDefault(true);
        return false;
    }

    void ETNull::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitNull(this);
    }

    ETNode* ETNull::GetChild(quarn_size_t) const { QR_THROW_INVALID_OPERATION("GetChild"); }

    bool ETNull::RetrieveData(ETDataRequest& io_request)
    {
        io_request.GetSqlData()->SetNull(true);
        return false;
    }

    ETBooleanValueExpr::ETBooleanValueExpr(Support::AutoPtr<ETBooleanExpr> in_predicate) :
        m_predicate(std::move(in_predicate))
    {
        if (m_predicate.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    void ETBooleanValueExpr::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitBooleanValueExpr(this);
    }

    ETNode* ETBooleanValueExpr::GetChild(quarn_size_t in_index) const
    {
        if (0 != in_index)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return m_predicate.Get();
    }

    bool ETBooleanValueExpr::RetrieveData(ETDataRequest& io_request)
    {
        const ETBoolean result = m_predicate->Evaluate();
        Support::SqlData* data = io_request.GetSqlData();
        QUARN_ASSERT(io_request.GetSqlData()->GetMetadata()->GetSqlType() == SQL_BIT);
        if (ET_UNKNOWN == result)
        {
            data->SetNull(true);
            return false;
        }
        *static_cast<quarn_uint8*>(data->GetBuffer()) = (ET_TRUE == result) ? 1 : 0;
        data->SetNull(false);
        return false;
    }
}
}
