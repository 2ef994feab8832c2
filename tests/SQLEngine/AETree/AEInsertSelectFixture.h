// INSERT INTO a SELECT CASE WHEN b.ci LIKE 'x%' THEN b.ci END, ... FROM b:
// an INSERT whose source is a projection of searched CASE expressions over a
// table, each reading one column twice. Used by the statement tests and the
// statement benchmark.
#pragma once

#include "AETreeTestSupport.h"

#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Statement/AEInsert.h"
#include "SQLEngine/AETree/Boolean/AELikePredicate.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AENull.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Value/AESearchedCase.h"
#include "SQLEngine/AETree/Value/AESearchedWhenClause.h"

namespace QuarnAETreeTest
{
    inline std::vector<std::u16string> InsertSelectColumnNames(quarn_uint16 in_count)
    {
        std::vector<std::u16string> names;
        for (quarn_uint16 i = 0; i < in_count; ++i)
        {
            std::string name = "c" + std::to_string(i);
            names.emplace_back(name.begin(), name.end());
        }
        return names;
    }

    /// Eight nodes per column beside the statement, the tables, the projection and its list.
    inline Support::AutoPtr<AEInsert> MakeInsertSelect(DSIExtDataEngineContext* in_context, quarn_uint16 in_columns)
    {
        const std::vector<std::u16string> names = InsertSelectColumnNames(in_columns);
        Support::AutoPtr<AETable> target(new AETable(MakeTable(names, u"c", u"s", u"a")));
        Support::AutoPtr<AETable> source(new AETable(MakeTable(names, u"c", u"s", u"b")));
        Support::AutoPtr<AEValueList> projection(new AEValueList());
        ICoercionHandler* handler = in_context->GetCustomBehaviorProvider()->GetCoercionHandler();
        for (quarn_uint16 i = 0; i < in_columns; ++i)
        {
            SharedPtr<AEValueExpr> pattern(new AELiteral(PS_LITERAL_CHAR_STR, quarn_wstring(u"x%"), false, false));
            Support::AutoPtr<AEBooleanExpr> like(new AELikePredicate(
                in_context, SharedPtr<AEValueExpr>(new AEColumn(source.Get(), i)), pattern, SharedPtr<AEValueExpr>()));
            Support::AutoPtr<AEValueList> whens(new AEValueList());
            whens->AddNode(SharedPtr<AEValueExpr>(
                new AESearchedWhenClause(std::move(like), SharedPtr<AEValueExpr>(new AEColumn(source.Get(), i)))));
            projection->AddNode(
                SharedPtr<AEValueExpr>(new AESearchedCase(std::move(whens), SharedPtr<AEValueExpr>(new AENull()), handler)));
        }
        Support::AutoPtr<AERelationalExpr> select(
            new AEProject(std::move(source), std::move(projection)));
        return Support::AutoPtr<AEInsert>(new AEInsert(std::move(target), Support::AutoPtr<AEValueList>(new AEValueList()),
                                                       std::move(select), in_context));
    }
}
