// AESetClauseList: the assignments of a SET list.
#include "SQLEngine/AETree/Statement/AESetClauseList.h"

#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AESqlTypesLookupTable.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <set>
#include <string>

namespace Quarn
{
namespace SQLEngine
{
    // Keeps the assignments of a SET list in order, copies them deeply and checks them as a group.
    // Validate first looks for a column that is assigned twice and only then validates the clauses
    // one by one, so a duplicate is reported ahead of an error inside a clause.
    AESetClauseList::AESetClauseList(const AESetClauseList& in_other) : AESetClauseListBase(in_other)
    {
        for (const Support::SharedPtr<AESetClause>& clause : in_other.m_nodes)
        {
            // The clause itself is cloned, not just its shared pointer; otherwise a change to a
            // literal or DEFAULT in one list would show in the other.
            AddNode(Support::SharedPtr<AESetClause>(clause->Clone()));
        }
    }

    void AESetClauseList::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitSetClauseList(this); }

    AESetClauseList* AESetClauseList::Clone() const { return new AESetClauseList(*this); }

    quarn_wstring AESetClauseList::GetLogString() const { return quarn_wstring(u"AESetClauseList"); }

    void AESetClauseList::Validate()
    {
        QUARN_ASSERT(0 != GetChildCount());
        // Ordered by code units, case-sensitively: the names are those the
        // columns resolved to, however the statement spelled them.
        std::set<std::u16string> names;
        for (const Support::SharedPtr<AESetClause>& clause : m_nodes)
        {
            quarn_wstring name;
            clause->GetColumn()->GetName(name);
            // The insert fails when the name is already in the set. For SET a = 1, b = 2, a = 3
            // the third insert fails and the error names a; later clauses are not looked at.
            if (!names.insert(name.GetAsPlatformWString()).second)
            {
                QR_THROW(QRSqlErrorException(QR_ERR_DUPLICATED_UPDATE_COL_NAME,
                                             Support::LocalizableStringVecBuilder(1).AddParameter(name).GetParameters()));
            }
        }
        for (const Support::SharedPtr<AESetClause>& clause : m_nodes)
        {
            clause->Validate();
        }
    }
}
}
