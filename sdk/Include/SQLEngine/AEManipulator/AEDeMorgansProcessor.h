// AEDeMorgansProcessor: the first optimizer pass. It removes the NOTs of a
// statement's conditions that it can: double negations cancel, a negated AND
// or OR becomes the OR or AND of the negated operands, and a negated
// comparison takes the opposite operator. A NOT stays only directly above the
// other predicates and above comparisons of approximate numeric values, whose
// opposite operator would not give the negation.
#pragma once

namespace Quarn
{
namespace SQLEngine
{
    class AENode;
    class DSIExtDataEngineContext;

    class AEDeMorgansProcessor
    {
    public:
        /// Rewrites the conditions below io_node (a statement) in place.
        AEDeMorgansProcessor(DSIExtDataEngineContext* in_context, AENode* io_node);
    };
}
}
