// The engine's statements on tables with counter columns, looked over when
// they are prepared.  Cassandra changes a counter only by adding to it, in
// an UPDATE of its own kind, and takes no INSERT of a counter table: an
// UPDATE whose SET adds to or takes from counters (c = c + n, c = n + c,
// c = c - n) becomes one counter update per matched row, of n; any other
// write of a counter is refused with the column named, before anything is
// read or sent.
#pragma once

namespace Quarn
{
namespace SQLEngine
{
    class AEStatement;
}

namespace ZizedovirIROZ
{
    // Rewrites a counter UPDATE so that its SET values are the amounts added
    // or taken, and tells the target table; refuses the other writes of
    // counter tables (42000).  With in_updateByKey an UPDATE whose condition
    // names every key column by an equality and nothing else writes the
    // counters of that key without reading it first, as Cassandra's own
    // counter update does: a key without counters gets them.  Other
    // statements pass unchanged.
    void PrepareCounterWrites(SQLEngine::AEStatement* io_statement, bool in_updateByKey);
}
}
