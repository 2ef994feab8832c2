// The reentrant scanner of interval literals: its state is one block taken
// from the context's allocator, and it reads an in-place buffer that ends in
// two NUL bytes. The token function itself is declared with the parser.
#pragma once

#include "Support/IntervalParser/IntervalParser.h"

#include <cstddef>

/// A new scanner whose extra data is the context; 0 on success.
int quarn_interval_parser_lex_init_extra(Quarn::Support::IntervalParserContext* in_extra, void** out_scanner);

/// Frees the scanner and any buffer still open; 0 on success.
int quarn_interval_parser_lex_destroy(void* in_scanner);

/// Opens a buffer over in_size bytes whose last two are NUL (the end marks);
/// null when they are not.
void* quarn_interval_parser__scan_buffer(char* in_base, std::size_t in_size, void* in_scanner);

void quarn_interval_parser__delete_buffer(void* in_buffer, void* in_scanner);
