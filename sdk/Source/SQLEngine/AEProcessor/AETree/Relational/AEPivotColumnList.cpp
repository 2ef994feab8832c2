// The PIVOT entry list and the UNPIVOT group list.
#include "SQLEngine/AETree/Relational/AEPivotColumnList.h"

#include "SQLEngine/AETree/AENodeVisitor.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// Appends a clone of every element of in_source to io_target, in order.
    template <typename List, typename Element>
    void CloneElements(const List& in_source, List& io_target)
    {
        for (quarn_uint32 i = 0; i < in_source.GetChildCount(); ++i)
        {
            // The cast is unchecked: Element must be the actual type of the list's nodes, which
            // each caller below fixes through its template arguments.
            const Element* element = static_cast<const Element*>(in_source.GetChild(i));
            // Order matters to the users of the list, as AEPivot derives the position of a measure
            // from the index of its entry.
            io_target.AddNode(Support::SharedPtr<Element>(element->Clone()));
        }
    }
}

    AEPivotColumnList::~AEPivotColumnList() = default;

    void AEPivotColumnList::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitPivotColumnList(this); }

    AEPivotColumnList* AEPivotColumnList::Clone() const
    {
        // The AutoPtr frees a partly filled list if cloning an element throws. Detach then passes
        // ownership to the caller, who also sets the parent, as AEPivot's copy constructor does.
        Support::AutoPtr<AEPivotColumnList> copy(new AEPivotColumnList());
        CloneElements<AEPivotColumnList, AEPivotColumn>(*this, *copy);
        return copy.Detach();
    }

    quarn_wstring AEPivotColumnList::GetLogString() const { return quarn_wstring(u"AEPivotColumnList"); }

    AEUnpivotGroupDefinitionList::~AEUnpivotGroupDefinitionList() = default;

    void AEUnpivotGroupDefinitionList::AcceptVisitor(AENodeVisitor& in_visitor)
    {
        in_visitor.VisitUnpivotGroupDefinitionList(this);
    }

    AEUnpivotGroupDefinitionList* AEUnpivotGroupDefinitionList::Clone() const
    {
        // Held in an AutoPtr until the groups are all cloned, so an exception midway does not leak
        // the new list.
        Support::AutoPtr<AEUnpivotGroupDefinitionList> copy(new AEUnpivotGroupDefinitionList());
        CloneElements<AEUnpivotGroupDefinitionList, AEUnpivotGroupDefinition>(*this, *copy);
        return copy.Detach();
    }

    quarn_wstring AEUnpivotGroupDefinitionList::GetLogString() const
    {
        return quarn_wstring(u"AEUnpivotGroupDefinitionList");
    }
}
}
