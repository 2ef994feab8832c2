// Readable texts for system error numbers, for messages and traces.
//
// The error numbers of this platform are errno values; their text comes from
// the C library in its locale-independent form.  NTSTATUS codes exist only
// where the Windows kernel does: here every status is reported as unknown,
// with its number.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn::Support {

// The text of an error number.
quarn_wstring GetLastErrorText(quarn_uint32 in_errorCode);

// The text of the calling thread's errno, read on entry.
quarn_wstring GetLastErrorText();

// "Unknown NTSTATUS " and the status widened with its sign to 64 bits and
// written unsigned.
quarn_wstring GetNtStatusText(quarn_int32 in_status);

} // namespace Quarn::Support
