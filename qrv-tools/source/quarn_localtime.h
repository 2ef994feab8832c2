// Broken-down times without the C library's time-zone lock on the common
// path.  glibc takes one lock for every localtime_r, gmtime_r and mktime
// and frees it in no child: a child forked while a thread of the parent was
// inside one waits for ever at its first.  So the process's zone offset is
// kept for the quarter hour it holds in, and a time of that quarter hour is
// worked out by arithmetic; the C library is asked once a quarter hour,
// under quarn_localtime_lock(), which the driver's fork handler holds
// through a fork (no thread of the driver is inside the C library's lock
// then).  Every zone's changes of offset fall on a quarter hour of UTC (the
// offsets and the local times of change are whole quarter hours), and a
// quarter hour whose two ends differ is never kept, so the answer is
// localtime_r's.  The offset is kept with the zone it was read under (the
// value of TZ and the identity of the zone file, read without a lock each
// call): a process that changes TZ, or a zone file replaced, is answered in
// the new zone at the next call, with a tzset of its own where the process
// made none.
#pragma once

#include <ctime>
#include <mutex>

/// The local time of in_seconds, as localtime_r gives it (the zone's name
/// aside: tm_zone is null).
void quarn_localtime(std::time_t in_seconds, struct tm* out_local);

/// The UTC time of in_seconds, as gmtime_r gives it, by arithmetic alone.
void quarn_gmtime(std::time_t in_seconds, struct tm* out_utc);

/// Forgets the kept offset, so that the next call asks the C library.
void quarn_localtime_forget();

/// The lock every ask of the C library's zone is made under.
std::mutex& quarn_localtime_lock();
