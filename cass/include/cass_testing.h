/*
 * cass_testing.h: what the library offers tests beyond cass.h.  The driver
 * does not include it.
 */
#ifndef QUARN_CASS_TESTING_H
#define QUARN_CASS_TESTING_H

#include "cass.h"

#ifdef __cplusplus
extern "C" {
#endif

/*
 * A result made from the body of a RESULT response of kind Rows, in the
 * native protocol's encoding (result kind 2, flags, column count, paging
 * state when flagged, column specs, row count, rows), read as the pages a
 * node sends are.  Released with cass_result_free; null when the bytes are
 * not such a body (the reason goes to the log).
 */
const CassResult* cass_result_from_rows_body(const cass_byte_t* body, size_t size);

#ifdef __cplusplus
}
#endif

#endif
