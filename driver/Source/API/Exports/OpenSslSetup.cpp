// OpenSSL set up when the loader maps the library, before any of its calls.
//
// The client's I/O threads live as long as the process (cass/), and one may
// still be closing a TLS connection while the application exits.  OpenSSL's
// own clean-up at exit frees its locks and leaves them null under that
// thread, which then ends the process with SIGSEGV in pthread_rwlock_unlock
// (seen once at isql's exit after a TLS connection, on a loaded machine;
// it did not come again in a thousand runs).  Initialised here first,
// OpenSSL registers no clean-up: the process is ending, and nothing of it
// needs freeing.  A host that set OpenSSL up itself before loading the
// driver keeps its own choice.
#include <openssl/crypto.h>

namespace
{
    __attribute__((constructor(101))) void InitializeOpenSslWithoutExitCleanup()
    {
        // The TLS part (the client's own set-up) then finds the choice made.
        OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CRYPTO_STRINGS | OPENSSL_INIT_NO_ATEXIT, nullptr);
    }
}
