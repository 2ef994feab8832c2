// Socket layer of the tools library: a counted start and stop, transfers that
// retry interrupted calls, never raise SIGPIPE, and trace what they move.
#pragma once

#include <cstdint>

namespace Quarn
{
// A socket as the step channel's host record holds it; all bits set is closed.
typedef std::uint32_t quarn_socket;
constexpr quarn_socket QUARN_INVALID_SOCKET = 0xFFFFFFFFu;

// Counted start and stop; a stop without a start, or a count overflow, ends
// the process.
void sock_init();
void sock_exit();
// The start count (for checks of the platform's start and stop).
std::uint32_t sock_init_count();

// Bytes transferred, or the negative result of getSockErr. One send or recv
// call (retried only when interrupted); a partial transfer is returned as is.
int sock_send(quarn_socket in_socket, const void* in_buffer, int in_length);
int sock_recv(quarn_socket in_socket, void* out_buffer, int in_length);
void sock_close(quarn_socket in_socket);

// The last socket error: 0 none, -2 would block, -1 any other. errno is kept.
int getSockErr();
} // namespace Quarn
