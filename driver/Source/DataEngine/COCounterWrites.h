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
    class ICoercionHandler;
}

namespace ZizedovirIROZ
{
    // Rewrites a counter UPDATE so that its SET values are the amounts added
    // or taken, and tells the target table; refuses the other writes of
    // counter tables (42000).  An UPDATE whose condition names every key
    // column by an equality (one of them may be an IN list of values), and
    // nothing else,
    // writes the counters of each key named without reading them first, as
    // Cassandra's own counter update does: a key without counters gets them
    // (Cassandra counts a counter never written as 0).  Other statements
    // pass unchanged.
    void PrepareCounterWrites(SQLEngine::AEStatement* io_statement, SQLEngine::ICoercionHandler* in_coercion);
}
}
