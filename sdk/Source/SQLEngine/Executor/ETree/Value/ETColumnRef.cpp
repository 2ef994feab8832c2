// ETColumnRef: a value read from a column of a relational operand.
#include "SQLEngine/ETree/Value/ETColumnRef.h"

#include "DSI/Core/IColumn.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    ETColumnRef::ETColumnRef(ETRelationalExpr* in_relationalExpr, quarn_uint16 in_column, bool in_isReference) :
        m_relationalExpr(in_relationalExpr), m_column(in_column), m_isReference(in_isReference)
    {
        // GetLogString dereferences the pointer untested, so null is refused here.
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

    // A column reference is a leaf: any index throws, and the relational operand it reads from is
    // not offered as a child.
    ETNode* ETColumnRef::GetChild(quarn_size_t) const { QR_THROW_INVALID_OPERATION("GetChild"); }

    // An unnamed column is shown by its operand's log text and its number, ending in " - column
    // #3" for m_column 3. A named one is shown by its qualified name, where an empty part is left
    // out together with its dot: no catalog, schema s, table t and column c give "ETColumnRef:
    // s.t.c".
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
            // One string serves all four names in turn, so each getter has to overwrite it; a part
            // left untouched would repeat the one before.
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
}
}
