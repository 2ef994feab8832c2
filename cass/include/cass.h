/*
 * cass.h: the C client interface to Cassandra that the driver is written
 * against.  The library behind it is the Rust crate in this folder (libcass.a).
 *
 * Ownership: every object returned by a *_new, *_bind, *_connect, *_execute,
 * *_prepare, cass_future_get_result, cass_future_get_prepared or
 * cass_iterator_* function is released by the caller with its *_free
 * function.  Rows, values, data types and texts that a result, iterator or
 * prepared statement hands out stay owned by it: a row, a value and its bytes
 * live as long as their result; the current item of an iterator until the
 * next step.  Values are copied when they are bound, appended or set.
 *
 * Threads: cass_future_wait, cass_future_error_code and the other readers of
 * a future block until it is done.  A callback runs on the library's threads
 * (at once, on the caller's thread, when the future is already done) and may
 * free its future; there, reading a future that is not done yet gives
 * CASS_ERROR_LIB_INVALID_STATE instead of blocking the library's thread.
 */
#ifndef QUARN_CASS_H
#define QUARN_CASS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum { cass_false = 0, cass_true = 1 } cass_bool_t;

typedef float cass_float_t;
typedef double cass_double_t;
typedef int8_t cass_int8_t;
typedef uint8_t cass_uint8_t;
typedef int16_t cass_int16_t;
typedef uint16_t cass_uint16_t;
typedef int32_t cass_int32_t;
typedef uint32_t cass_uint32_t;
typedef int64_t cass_int64_t;
typedef uint64_t cass_uint64_t;
typedef cass_uint8_t cass_byte_t;
typedef cass_uint64_t cass_duration_t;

#define CASS_UUID_STRING_LENGTH 37
#define CASS_INET_V4_LENGTH 4
#define CASS_INET_V6_LENGTH 16
#define CASS_INET_STRING_LENGTH 46
#define CASS_LOG_MAX_MESSAGE_SIZE 1024

/* A uuid: bits 0-31 of time_and_version are its first four bytes, bits
 * 32-47 the next two, bits 48-63 the next two; clock_seq_and_node its last
 * eight bytes, each read big-endian. */
typedef struct CassUuid_ {
  cass_uint64_t time_and_version;
  cass_uint64_t clock_seq_and_node;
} CassUuid;

typedef struct CassInet_ {
  cass_uint8_t address[CASS_INET_V6_LENGTH];
  cass_uint8_t address_length; /* 4 or 16 */
} CassInet;

typedef struct CassCluster_ CassCluster;
typedef struct CassSession_ CassSession;
typedef struct CassFuture_ CassFuture;
typedef struct CassStatement_ CassStatement;
typedef struct CassPrepared_ CassPrepared;
typedef struct CassBatch_ CassBatch;
typedef struct CassResult_ CassResult;
typedef struct CassRow_ CassRow;
typedef struct CassValue_ CassValue;
typedef struct CassIterator_ CassIterator;
typedef struct CassDataType_ CassDataType;
typedef struct CassCollection_ CassCollection;
typedef struct CassTuple_ CassTuple;
typedef struct CassUserType_ CassUserType;
typedef struct CassSsl_ CassSsl;
typedef struct CassSchemaMeta_ CassSchemaMeta;
typedef struct CassKeyspaceMeta_ CassKeyspaceMeta;
typedef struct CassTableMeta_ CassTableMeta;
typedef struct CassColumnMeta_ CassColumnMeta;
typedef struct CassIndexMeta_ CassIndexMeta;

typedef enum CassConsistency_ {
  CASS_CONSISTENCY_UNKNOWN = 0xFFFF,
  CASS_CONSISTENCY_ANY = 0x0000,
  CASS_CONSISTENCY_ONE = 0x0001,
  CASS_CONSISTENCY_TWO = 0x0002,
  CASS_CONSISTENCY_THREE = 0x0003,
  CASS_CONSISTENCY_QUORUM = 0x0004,
  CASS_CONSISTENCY_ALL = 0x0005,
  CASS_CONSISTENCY_LOCAL_QUORUM = 0x0006,
  CASS_CONSISTENCY_EACH_QUORUM = 0x0007,
  CASS_CONSISTENCY_SERIAL = 0x0008,
  CASS_CONSISTENCY_LOCAL_SERIAL = 0x0009,
  CASS_CONSISTENCY_LOCAL_ONE = 0x000A
} CassConsistency;

typedef enum CassValueType_ {
  CASS_VALUE_TYPE_UNKNOWN = 0xFFFF,
  CASS_VALUE_TYPE_CUSTOM = 0x0000,
  CASS_VALUE_TYPE_ASCII = 0x0001,
  CASS_VALUE_TYPE_BIGINT = 0x0002,
  CASS_VALUE_TYPE_BLOB = 0x0003,
  CASS_VALUE_TYPE_BOOLEAN = 0x0004,
  CASS_VALUE_TYPE_COUNTER = 0x0005,
  CASS_VALUE_TYPE_DECIMAL = 0x0006,
  CASS_VALUE_TYPE_DOUBLE = 0x0007,
  CASS_VALUE_TYPE_FLOAT = 0x0008,
  CASS_VALUE_TYPE_INT = 0x0009,
  CASS_VALUE_TYPE_TEXT = 0x000A,
  CASS_VALUE_TYPE_TIMESTAMP = 0x000B,
  CASS_VALUE_TYPE_UUID = 0x000C,
  CASS_VALUE_TYPE_VARCHAR = 0x000D,
  CASS_VALUE_TYPE_VARINT = 0x000E,
  CASS_VALUE_TYPE_TIMEUUID = 0x000F,
  CASS_VALUE_TYPE_INET = 0x0010,
  CASS_VALUE_TYPE_DATE = 0x0011,
  CASS_VALUE_TYPE_TIME = 0x0012,
  CASS_VALUE_TYPE_SMALL_INT = 0x0013,
  CASS_VALUE_TYPE_TINY_INT = 0x0014,
  CASS_VALUE_TYPE_DURATION = 0x0015,
  CASS_VALUE_TYPE_LIST = 0x0020,
  CASS_VALUE_TYPE_MAP = 0x0021,
  CASS_VALUE_TYPE_SET = 0x0022,
  CASS_VALUE_TYPE_UDT = 0x0030,
  CASS_VALUE_TYPE_TUPLE = 0x0031,
  CASS_VALUE_TYPE_LAST_ENTRY
} CassValueType;

typedef enum CassCollectionType_ {
  CASS_COLLECTION_TYPE_LIST = CASS_VALUE_TYPE_LIST,
  CASS_COLLECTION_TYPE_MAP = CASS_VALUE_TYPE_MAP,
  CASS_COLLECTION_TYPE_SET = CASS_VALUE_TYPE_SET
} CassCollectionType;

typedef enum CassBatchType_ {
  CASS_BATCH_TYPE_LOGGED = 0x00,
  CASS_BATCH_TYPE_UNLOGGED = 0x01,
  CASS_BATCH_TYPE_COUNTER = 0x02
} CassBatchType;

typedef enum CassIteratorType_ {
  CASS_ITERATOR_TYPE_RESULT,
  CASS_ITERATOR_TYPE_ROW,
  CASS_ITERATOR_TYPE_COLLECTION,
  CASS_ITERATOR_TYPE_MAP,
  CASS_ITERATOR_TYPE_TUPLE,
  CASS_ITERATOR_TYPE_USER_TYPE_FIELD,
  CASS_ITERATOR_TYPE_META_FIELD,
  CASS_ITERATOR_TYPE_KEYSPACE_META,
  CASS_ITERATOR_TYPE_TABLE_META,
  CASS_ITERATOR_TYPE_TYPE_META,
  CASS_ITERATOR_TYPE_FUNCTION_META,
  CASS_ITERATOR_TYPE_AGGREGATE_META,
  CASS_ITERATOR_TYPE_COLUMN_META,
  CASS_ITERATOR_TYPE_INDEX_META,
  CASS_ITERATOR_TYPE_MATERIALIZED_VIEW_META
} CassIteratorType;

typedef enum CassColumnType_ {
  CASS_COLUMN_TYPE_REGULAR,
  CASS_COLUMN_TYPE_PARTITION_KEY,
  CASS_COLUMN_TYPE_CLUSTERING_KEY,
  CASS_COLUMN_TYPE_STATIC,
  CASS_COLUMN_TYPE_COMPACT_VALUE
} CassColumnType;

typedef enum CassSslVerifyFlags_ {
  CASS_SSL_VERIFY_NONE = 0x00,
  CASS_SSL_VERIFY_PEER_CERT = 0x01,
  CASS_SSL_VERIFY_PEER_IDENTITY = 0x02
} CassSslVerifyFlags;

typedef enum CassLogLevel_ {
  CASS_LOG_DISABLED,
  CASS_LOG_CRITICAL,
  CASS_LOG_ERROR,
  CASS_LOG_WARN,
  CASS_LOG_INFO,
  CASS_LOG_DEBUG,
  CASS_LOG_TRACE,
  CASS_LOG_LAST_ENTRY
} CassLogLevel;

typedef enum CassErrorSource_ {
  CASS_ERROR_SOURCE_NONE,
  CASS_ERROR_SOURCE_LIB,
  CASS_ERROR_SOURCE_SERVER,
  CASS_ERROR_SOURCE_SSL,
  CASS_ERROR_SOURCE_COMPRESSION
} CassErrorSource;

#define CASS_ERROR(source, code) ((source << 24) | code)

typedef enum CassError_ {
  CASS_OK = 0,
  CASS_ERROR_LIB_BAD_PARAMS = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 1),
  CASS_ERROR_LIB_NO_STREAMS = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 2),
  CASS_ERROR_LIB_UNABLE_TO_INIT = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 3),
  CASS_ERROR_LIB_MESSAGE_ENCODE = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 4),
  CASS_ERROR_LIB_HOST_RESOLUTION = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 5),
  CASS_ERROR_LIB_UNEXPECTED_RESPONSE = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 6),
  CASS_ERROR_LIB_REQUEST_QUEUE_FULL = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 7),
  CASS_ERROR_LIB_NO_AVAILABLE_IO_THREAD = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 8),
  CASS_ERROR_LIB_WRITE_ERROR = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 9),
  CASS_ERROR_LIB_NO_HOSTS_AVAILABLE = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 10),
  CASS_ERROR_LIB_INDEX_OUT_OF_BOUNDS = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 11),
  CASS_ERROR_LIB_INVALID_ITEM_COUNT = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 12),
  CASS_ERROR_LIB_INVALID_VALUE_TYPE = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 13),
  CASS_ERROR_LIB_REQUEST_TIMED_OUT = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 14),
  CASS_ERROR_LIB_UNABLE_TO_SET_KEYSPACE = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 15),
  CASS_ERROR_LIB_CALLBACK_ALREADY_SET = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 16),
  CASS_ERROR_LIB_INVALID_STATEMENT_TYPE = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 17),
  CASS_ERROR_LIB_NAME_DOES_NOT_EXIST = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 18),
  CASS_ERROR_LIB_UNABLE_TO_DETERMINE_PROTOCOL = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 19),
  CASS_ERROR_LIB_NULL_VALUE = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 20),
  CASS_ERROR_LIB_NOT_IMPLEMENTED = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 21),
  CASS_ERROR_LIB_UNABLE_TO_CONNECT = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 22),
  CASS_ERROR_LIB_UNABLE_TO_CLOSE = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 23),
  CASS_ERROR_LIB_NO_PAGING_STATE = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 24),
  CASS_ERROR_LIB_PARAMETER_UNSET = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 25),
  CASS_ERROR_LIB_INVALID_ERROR_RESULT_TYPE = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 26),
  CASS_ERROR_LIB_INVALID_FUTURE_TYPE = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 27),
  CASS_ERROR_LIB_INTERNAL_ERROR = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 28),
  CASS_ERROR_LIB_INVALID_CUSTOM_TYPE = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 29),
  CASS_ERROR_LIB_INVALID_DATA = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 30),
  CASS_ERROR_LIB_NOT_ENOUGH_DATA = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 31),
  CASS_ERROR_LIB_INVALID_STATE = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 32),
  CASS_ERROR_LIB_NO_CUSTOM_PAYLOAD = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 33),
  CASS_ERROR_LIB_EXECUTION_PROFILE_INVALID = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 34),
  CASS_ERROR_LIB_NO_TRACING_ID = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 35),
  /* The table of a prepared statement was changed by another client: the
   * node now gives the statement's markers other types than the values were
   * bound for, and nothing was sent with them.  Prepare the text again. */
  CASS_ERROR_LIB_TABLE_CHANGED = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 36),
  /* A schema change was made (the node answered it), but the nodes were not
   * seen to agree on the schema afterwards: not within the session's wait
   * for agreement (60 s), or the check itself failed.  The change stands. */
  CASS_ERROR_LIB_SCHEMA_NOT_AGREED = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 37),
  /* The session was made in another process, before a fork: it refuses
   * every request in this one.  Make a new session in this process. */
  CASS_ERROR_LIB_OTHER_PROCESS = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 38),
  CASS_ERROR_SERVER_SERVER_ERROR = CASS_ERROR(CASS_ERROR_SOURCE_SERVER, 0x0000),
  CASS_ERROR_SERVER_PROTOCOL_ERROR = CASS_ERROR(CASS_ERROR_SOURCE_SERVER, 0x000A),
  CASS_ERROR_SERVER_BAD_CREDENTIALS = CASS_ERROR(CASS_ERROR_SOURCE_SERVER, 0x0100),
  CASS_ERROR_SERVER_UNAVAILABLE = CASS_ERROR(CASS_ERROR_SOURCE_SERVER, 0x1000),
  CASS_ERROR_SERVER_OVERLOADED = CASS_ERROR(CASS_ERROR_SOURCE_SERVER, 0x1001),
  CASS_ERROR_SERVER_IS_BOOTSTRAPPING = CASS_ERROR(CASS_ERROR_SOURCE_SERVER, 0x1002),
  CASS_ERROR_SERVER_TRUNCATE_ERROR = CASS_ERROR(CASS_ERROR_SOURCE_SERVER, 0x1003),
  CASS_ERROR_SERVER_WRITE_TIMEOUT = CASS_ERROR(CASS_ERROR_SOURCE_SERVER, 0x1100),
  CASS_ERROR_SERVER_READ_TIMEOUT = CASS_ERROR(CASS_ERROR_SOURCE_SERVER, 0x1200),
  CASS_ERROR_SERVER_READ_FAILURE = CASS_ERROR(CASS_ERROR_SOURCE_SERVER, 0x1300),
  CASS_ERROR_SERVER_FUNCTION_FAILURE = CASS_ERROR(CASS_ERROR_SOURCE_SERVER, 0x1400),
  CASS_ERROR_SERVER_WRITE_FAILURE = CASS_ERROR(CASS_ERROR_SOURCE_SERVER, 0x1500),
  CASS_ERROR_SERVER_SYNTAX_ERROR = CASS_ERROR(CASS_ERROR_SOURCE_SERVER, 0x2000),
  CASS_ERROR_SERVER_UNAUTHORIZED = CASS_ERROR(CASS_ERROR_SOURCE_SERVER, 0x2100),
  CASS_ERROR_SERVER_INVALID_QUERY = CASS_ERROR(CASS_ERROR_SOURCE_SERVER, 0x2200),
  CASS_ERROR_SERVER_CONFIG_ERROR = CASS_ERROR(CASS_ERROR_SOURCE_SERVER, 0x2300),
  CASS_ERROR_SERVER_ALREADY_EXISTS = CASS_ERROR(CASS_ERROR_SOURCE_SERVER, 0x2400),
  CASS_ERROR_SERVER_UNPREPARED = CASS_ERROR(CASS_ERROR_SOURCE_SERVER, 0x2500),
  CASS_ERROR_SSL_INVALID_CERT = CASS_ERROR(CASS_ERROR_SOURCE_SSL, 1),
  CASS_ERROR_SSL_INVALID_PRIVATE_KEY = CASS_ERROR(CASS_ERROR_SOURCE_SSL, 2),
  CASS_ERROR_SSL_NO_PEER_CERT = CASS_ERROR(CASS_ERROR_SOURCE_SSL, 3),
  CASS_ERROR_SSL_INVALID_PEER_CERT = CASS_ERROR(CASS_ERROR_SOURCE_SSL, 4),
  CASS_ERROR_SSL_IDENTITY_MISMATCH = CASS_ERROR(CASS_ERROR_SOURCE_SSL, 5),
  CASS_ERROR_SSL_PROTOCOL_ERROR = CASS_ERROR(CASS_ERROR_SOURCE_SSL, 6),
  CASS_ERROR_SSL_CLOSED = CASS_ERROR(CASS_ERROR_SOURCE_SSL, 7),
  CASS_ERROR_LAST_ENTRY
} CassError;

typedef struct CassLogMessage_ {
  cass_uint64_t time_ms;
  CassLogLevel severity;
  const char* file;
  int line;
  const char* function;
  char message[CASS_LOG_MAX_MESSAGE_SIZE];
} CassLogMessage;

typedef void (*CassLogCallback)(const CassLogMessage* message, void* data);
typedef void (*CassFutureCallback)(CassFuture* future, void* data);

/* ---- cluster ---------------------------------------------------------- */

CassCluster* cass_cluster_new(void);
void cass_cluster_free(CassCluster* cluster);
/* Appends a comma-separated list of hosts; an empty text clears the list. */
CassError cass_cluster_set_contact_points(CassCluster* cluster, const char* contact_points);
CassError cass_cluster_set_contact_points_n(CassCluster* cluster, const char* contact_points,
                                            size_t contact_points_length);
CassError cass_cluster_set_port(CassCluster* cluster, int port); /* default 9042 */
void cass_cluster_set_credentials(CassCluster* cluster, const char* username, const char* password);
void cass_cluster_set_credentials_n(CassCluster* cluster, const char* username, size_t username_length,
                                    const char* password, size_t password_length);
CassError cass_cluster_set_consistency(CassCluster* cluster, CassConsistency consistency); /* default LOCAL_ONE */
/* Bounds the whole connect; a node that does not answer holds it a third of that (2 to 10 s). */
void cass_cluster_set_connect_timeout(CassCluster* cluster, unsigned timeout_ms);          /* default 5000 */
void cass_cluster_set_request_timeout(CassCluster* cluster, unsigned timeout_ms); /* default 12000; 0: none */
/* The I/O threads are shared by the process; the first connect sizes them. */
CassError cass_cluster_set_num_threads_io(CassCluster* cluster, unsigned num_threads);
CassError cass_cluster_set_queue_size_io(CassCluster* cluster, unsigned queue_size);
CassError cass_cluster_set_core_connections_per_host(CassCluster* cluster, unsigned num_connections);

/* The cluster keeps its own reference to the context. */
void cass_cluster_set_ssl(CassCluster* cluster, CassSsl* ssl);
/* Load balancing: data-centre-aware by default (the local data centre is
 * the one of the first contact point reached), token-aware on, latency-aware
 * off. */
void cass_cluster_set_load_balance_round_robin(CassCluster* cluster);
void cass_cluster_set_token_aware_routing(CassCluster* cluster, cass_bool_t enabled);
void cass_cluster_set_latency_aware_routing(CassCluster* cluster, cass_bool_t enabled);
/* Host filters: comma-separated lists, appended; an empty text leaves the
 * list empty.  A white list that lets no node through makes the connect fail
 * with CASS_ERROR_LIB_NO_HOSTS_AVAILABLE. */
void cass_cluster_set_whitelist_filtering(CassCluster* cluster, const char* hosts);
void cass_cluster_set_blacklist_filtering(CassCluster* cluster, const char* hosts);
void cass_cluster_set_whitelist_dc_filtering(CassCluster* cluster, const char* dcs);
void cass_cluster_set_blacklist_dc_filtering(CassCluster* cluster, const char* dcs);

/* Reads and checks a cloud secure connection bundle (a zip with config.json,
 * ca.crt, cert and key).  Connecting through the cloud's proxy is not
 * supported: a valid bundle gives CASS_ERROR_LIB_NOT_IMPLEMENTED, an unusable
 * one CASS_ERROR_LIB_BAD_PARAMS; the reason goes to the log. */
CassError cass_cluster_set_cloud_secure_connection_bundle(CassCluster* cluster, const char* path);
CassError cass_cluster_set_cloud_secure_connection_bundle_n(CassCluster* cluster, const char* path,
                                                            size_t path_length);

/* ---- TLS -------------------------------------------------------------- */

CassSsl* cass_ssl_new(void); /* verifies the peer's chain by default */
void cass_ssl_free(CassSsl* ssl);
CassError cass_ssl_add_trusted_cert(CassSsl* ssl, const char* cert);
CassError cass_ssl_add_trusted_cert_n(CassSsl* ssl, const char* cert, size_t cert_length);
CassError cass_ssl_set_cert(CassSsl* ssl, const char* cert);
CassError cass_ssl_set_cert_n(CassSsl* ssl, const char* cert, size_t cert_length);
/* A null password of length 0 means an unencrypted key. */
CassError cass_ssl_set_private_key(CassSsl* ssl, const char* key, const char* password);
CassError cass_ssl_set_private_key_n(CassSsl* ssl, const char* key, size_t key_length, const char* password,
                                     size_t password_length);
/* Why the last certificate or key given was refused, in words ("" after one
   that was taken); valid until the next call on the context. */
void cass_ssl_refusal_message(CassSsl* ssl, const char** message, size_t* message_length);
/* PEER_CERT verifies the chain only; PEER_IDENTITY also the node's address. */
void cass_ssl_set_verify_flags(CassSsl* ssl, int flags);

/* ---- session ---------------------------------------------------------- */

CassSession* cass_session_new(void);
/* Waits for the session's requests in flight whose futures are still held or have a callback, then
   closes it; a request whose future was freed unfinished (without a callback) ended when it was freed. */
void cass_session_free(CassSession* session);
CassFuture* cass_session_connect(CassSession* session, const CassCluster* cluster);
CassFuture* cass_session_close(CassSession* session);
/* The request timeout (the statement's or batch's own, else the session's)
 * bounds the whole request from the moment it is made: its attempts on the
 * nodes of its plan, and a reconnect of a session that had no connection
 * left with the attempt after it; not the wait for the nodes to agree on
 * the schema once a node has applied a schema change. */
CassFuture* cass_session_execute(CassSession* session, const CassStatement* statement);
CassFuture* cass_session_execute_batch(CassSession* session, const CassBatch* batch);
/* A prepare waits for one node, the first of the load-balancing plan that
 * answers (the next is asked too after 250 ms without an answer), within
 * the request timeout as an execution; the other nodes get the statement
 * without being waited for.  The process keeps what its sessions of a
 * cluster prepared, once they are closed too (by keyspace and text: the 512
 * used last of a cluster, about 16 MiB in all), and hands the same prepared
 * statement out again until the schema shows that its table changed. */
CassFuture* cass_session_prepare(CassSession* session, const char* query);
CassFuture* cass_session_prepare_n(CassSession* session, const char* query, size_t query_length);
/* Prepares the text of a plain statement within the statement's request
 * timeout (the session's when it has none). */
CassFuture* cass_session_prepare_from_existing(CassSession* session, CassStatement* statement);
/* How many texts the session keeps prepared, with the process's other
 * sessions of its cluster (they share what they prepared). */
size_t cass_session_prepared_count(const CassSession* session);
/* Whether the session was made in another process (before a fork), where
 * every request of it fails with CASS_ERROR_LIB_OTHER_PROCESS. */
cass_bool_t cass_session_of_other_process(const CassSession* session);
/* How many schema changes the process's sessions, of every cluster it
 * reaches, have been told of so far, counted as the first event of each
 * arrives (one change is told to every session of its cluster), before the
 * schema it calls for is read again. */
cass_uint64_t cass_schema_change_events(void);
/* The number (as cass_schema_change_events counts) of the last change of
 * the session's cluster that named this table or its keyspace as a whole,
 * 0 for none or without a session; names as the schema stores them.  Above
 * a count read before a schema read, the table may have changed since and a
 * snapshot may not show it yet.  A table of the same name in another
 * cluster the process reaches is another table; a change told by one
 * session and told again by another that read the schema in between (its
 * node may have lacked the change then) gets a number of its own, so that
 * the second reads it again. */
cass_uint64_t cass_session_schema_change_of(const CassSession* session, const char* keyspace,
                                            size_t keyspace_length, const char* table, size_t table_length);

/* A snapshot of the schema, freed with cass_schema_meta_free; after a
 * schema-changing statement completes, a new snapshot shows the change (its
 * indexes are those last read by cass_session_refresh_schema_meta).
 * Pointers taken from a snapshot stay valid at least while it lives. */
const CassSchemaMeta* cass_session_get_schema_meta(const CassSession* session);
/* Reads the schema where a snapshot may be out of date: with check_version,
 * asks the nodes for their schema version and reads the schema again when it
 * changed since the last such read; and the indexes, when the schema changed
 * since they were read.  Taking a snapshot never waits for the node: one
 * taken after this future is done shows what it read.  The request timeout
 * bounds it; the future is ready at once when nothing is to be read. */
CassFuture* cass_session_refresh_schema_meta(CassSession* session, cass_bool_t check_version);
/* As cass_session_refresh_schema_meta, bound by timeout_ms instead of the
 * session's request timeout (0: no bound).  A node that does not give its
 * version within half a second, or a quarter of the bound when that is
 * less, is left out; a control node that does not answer within 2 s, or a
 * third of what is left, is left for another node's connection; the
 * indexes are asked of the next node too once one has not answered for a
 * quarter of a second (a quarter of what is left, when less). */
CassFuture* cass_session_refresh_schema_meta_within(CassSession* session, cass_bool_t check_version,
                                                    cass_uint64_t timeout_ms);
/* Reads the whole schema again through the session's control connection
 * (a schema change event said it changed), once the nodes that answer agree
 * on one version or after 2 s without that, and the indexes; a node that
 * does not answer is left out of the agreement after half a second.  Each
 * of those waits, and the control node's, is the lesser of its own and a
 * share of what is left of the bound, as above.  Bound by timeout_ms (0:
 * the session's request timeout). */
CassFuture* cass_session_read_schema_meta_within(CassSession* session, cass_uint64_t timeout_ms);
/* As cass_session_read_schema_meta_within, for a table the snapshot lacks:
 * the schema read is kept whatever the nodes said, but the future fails with
 * CASS_ERROR_LIB_SCHEMA_NOT_AGREED when nodes that answer gave different
 * versions at the end of the wait or just after the read, or when the
 * control node's own version, which it gives on the control connection just
 * before the schema, is not the one they agreed on (the control node may not
 * have applied another client's change yet, and one silent while the
 * versions were asked for still gives the schema); nodes that gave none in
 * time say nothing of it. */
CassFuture* cass_session_read_schema_meta_agreed_within(CassSession* session, cass_uint64_t timeout_ms);

/* ---- futures ---------------------------------------------------------- */

void cass_future_free(CassFuture* future);
CassError cass_future_set_callback(CassFuture* future, CassFutureCallback callback, void* data);
cass_bool_t cass_future_ready(CassFuture* future);
void cass_future_wait(CassFuture* future);
cass_bool_t cass_future_wait_timed(CassFuture* future, cass_duration_t timeout_us);
CassError cass_future_error_code(CassFuture* future);
/* The server's or the library's text; valid until the future is freed. */
void cass_future_error_message(CassFuture* future, const char** message, size_t* message_length);
const CassResult* cass_future_get_result(CassFuture* future);
const CassPrepared* cass_future_get_prepared(CassFuture* future);
/* CASS_ERROR_LIB_NO_TRACING_ID when the request was not traced. */
CassError cass_future_tracing_id(CassFuture* future, CassUuid* tracing_id);

/* ---- statements ------------------------------------------------------- */

CassStatement* cass_statement_new(const char* query, size_t parameter_count);
CassStatement* cass_statement_new_n(const char* query, size_t query_length, size_t parameter_count);
void cass_statement_free(CassStatement* statement);
CassError cass_statement_reset_parameters(CassStatement* statement, size_t count);
CassError cass_statement_set_consistency(CassStatement* statement, CassConsistency consistency);
CassError cass_statement_set_serial_consistency(CassStatement* statement, CassConsistency serial_consistency);
CassError cass_statement_set_timestamp(CassStatement* statement, cass_int64_t timestamp);
CassError cass_statement_set_request_timeout(CassStatement* statement, cass_uint64_t timeout_ms);
/* Whether the request may be sent again once it may have reached a node;
   cass_false (the default) never is. */
CassError cass_statement_set_is_idempotent(CassStatement* statement, cass_bool_t is_idempotent);
/* The server traces the request; its trace id: cass_future_tracing_id. */
CassError cass_statement_set_tracing(CassStatement* statement, cass_bool_t enabled);
/* No page size (or one of 0 or less): unpaged. */
CassError cass_statement_set_paging_size(CassStatement* statement, int page_size);
/* Continues the statement where the result ended, keeping its values. */
CassError cass_statement_set_paging_state(CassStatement* statement, const CassResult* result);
CassError cass_statement_set_paging_state_token(CassStatement* statement, const char* paging_state,
                                                size_t paging_state_size);

/* Binding by index.  On a statement of a prepared statement each value is
 * checked against its marker's type (CASS_ERROR_LIB_INVALID_VALUE_TYPE when
 * it does not fit); an unbound marker is sent as unset. */
CassError cass_statement_bind_null(CassStatement* statement, size_t index);
/* The marker goes as unset again (protocol v4 and later): the node leaves
 * the stored value as it is, where a null would delete it. */
CassError cass_statement_bind_unset(CassStatement* statement, size_t index);
CassError cass_statement_bind_bool(CassStatement* statement, size_t index, cass_bool_t value);
CassError cass_statement_bind_int8(CassStatement* statement, size_t index, cass_int8_t value);
CassError cass_statement_bind_int16(CassStatement* statement, size_t index, cass_int16_t value);
CassError cass_statement_bind_int32(CassStatement* statement, size_t index, cass_int32_t value);
CassError cass_statement_bind_uint32(CassStatement* statement, size_t index, cass_uint32_t value);
CassError cass_statement_bind_int64(CassStatement* statement, size_t index, cass_int64_t value);
CassError cass_statement_bind_float(CassStatement* statement, size_t index, cass_float_t value);
CassError cass_statement_bind_double(CassStatement* statement, size_t index, cass_double_t value);
CassError cass_statement_bind_decimal(CassStatement* statement, size_t index, const cass_byte_t* varint, size_t varint_size, cass_int32_t scale);
CassError cass_statement_bind_uuid(CassStatement* statement, size_t index, CassUuid value);
CassError cass_statement_bind_inet(CassStatement* statement, size_t index, CassInet value);
CassError cass_statement_bind_bytes(CassStatement* statement, size_t index, const cass_byte_t* value, size_t value_size);
CassError cass_statement_bind_string(CassStatement* statement, size_t index, const char* value);
CassError cass_statement_bind_string_n(CassStatement* statement, size_t index, const char* value, size_t value_length);
CassError cass_statement_bind_collection(CassStatement* statement, size_t index, const CassCollection* value);
CassError cass_statement_bind_tuple(CassStatement* statement, size_t index, const CassTuple* value);
CassError cass_statement_bind_user_type(CassStatement* statement, size_t index, const CassUserType* value);

CassError cass_statement_bind_null_by_name(CassStatement* statement, const char* name);
CassError cass_statement_bind_null_by_name_n(CassStatement* statement, const char* name, size_t name_length);
CassError cass_statement_bind_bool_by_name(CassStatement* statement, const char* name, cass_bool_t value);
CassError cass_statement_bind_bool_by_name_n(CassStatement* statement, const char* name, size_t name_length, cass_bool_t value);
CassError cass_statement_bind_int8_by_name(CassStatement* statement, const char* name, cass_int8_t value);
CassError cass_statement_bind_int8_by_name_n(CassStatement* statement, const char* name, size_t name_length, cass_int8_t value);
CassError cass_statement_bind_int16_by_name(CassStatement* statement, const char* name, cass_int16_t value);
CassError cass_statement_bind_int16_by_name_n(CassStatement* statement, const char* name, size_t name_length, cass_int16_t value);
CassError cass_statement_bind_int32_by_name(CassStatement* statement, const char* name, cass_int32_t value);
CassError cass_statement_bind_int32_by_name_n(CassStatement* statement, const char* name, size_t name_length, cass_int32_t value);
CassError cass_statement_bind_uint32_by_name(CassStatement* statement, const char* name, cass_uint32_t value);
CassError cass_statement_bind_uint32_by_name_n(CassStatement* statement, const char* name, size_t name_length, cass_uint32_t value);
CassError cass_statement_bind_int64_by_name(CassStatement* statement, const char* name, cass_int64_t value);
CassError cass_statement_bind_int64_by_name_n(CassStatement* statement, const char* name, size_t name_length, cass_int64_t value);
CassError cass_statement_bind_float_by_name(CassStatement* statement, const char* name, cass_float_t value);
CassError cass_statement_bind_float_by_name_n(CassStatement* statement, const char* name, size_t name_length, cass_float_t value);
CassError cass_statement_bind_double_by_name(CassStatement* statement, const char* name, cass_double_t value);
CassError cass_statement_bind_double_by_name_n(CassStatement* statement, const char* name, size_t name_length, cass_double_t value);
CassError cass_statement_bind_decimal_by_name(CassStatement* statement, const char* name, const cass_byte_t* varint, size_t varint_size, cass_int32_t scale);
CassError cass_statement_bind_decimal_by_name_n(CassStatement* statement, const char* name, size_t name_length, const cass_byte_t* varint, size_t varint_size, cass_int32_t scale);
CassError cass_statement_bind_uuid_by_name(CassStatement* statement, const char* name, CassUuid value);
CassError cass_statement_bind_uuid_by_name_n(CassStatement* statement, const char* name, size_t name_length, CassUuid value);
CassError cass_statement_bind_inet_by_name(CassStatement* statement, const char* name, CassInet value);
CassError cass_statement_bind_inet_by_name_n(CassStatement* statement, const char* name, size_t name_length, CassInet value);
CassError cass_statement_bind_bytes_by_name(CassStatement* statement, const char* name, const cass_byte_t* value, size_t value_size);
CassError cass_statement_bind_bytes_by_name_n(CassStatement* statement, const char* name, size_t name_length, const cass_byte_t* value, size_t value_size);
CassError cass_statement_bind_collection_by_name(CassStatement* statement, const char* name, const CassCollection* value);
CassError cass_statement_bind_collection_by_name_n(CassStatement* statement, const char* name, size_t name_length, const CassCollection* value);
CassError cass_statement_bind_tuple_by_name(CassStatement* statement, const char* name, const CassTuple* value);
CassError cass_statement_bind_tuple_by_name_n(CassStatement* statement, const char* name, size_t name_length, const CassTuple* value);
CassError cass_statement_bind_user_type_by_name(CassStatement* statement, const char* name, const CassUserType* value);
CassError cass_statement_bind_user_type_by_name_n(CassStatement* statement, const char* name, size_t name_length, const CassUserType* value);
CassError cass_statement_bind_string_by_name(CassStatement* statement, const char* name, const char* value);
CassError cass_statement_bind_string_by_name_n(CassStatement* statement, const char* name, size_t name_length, const char* value,
    size_t value_length);

/* ---- prepared statements ---------------------------------------------- */

CassStatement* cass_prepared_bind(const CassPrepared* prepared);
void cass_prepared_free(const CassPrepared* prepared);
CassError cass_prepared_parameter_name(const CassPrepared* prepared, size_t index, const char** name,
                                       size_t* name_length);
/* The statement's markers are at odds with the schema the caller describes
 * it from: the process's sessions no longer hand it out, and the next
 * prepare of its text asks a node again. */
void cass_prepared_mark_outdated(const CassPrepared* prepared);
const CassDataType* cass_prepared_parameter_data_type(const CassPrepared* prepared, size_t index);
const CassDataType* cass_prepared_parameter_data_type_by_name(const CassPrepared* prepared, const char* name);
const CassDataType* cass_prepared_parameter_data_type_by_name_n(const CassPrepared* prepared, const char* name,
                                                                size_t name_length);

/* ---- batches ---------------------------------------------------------- */

CassBatch* cass_batch_new(CassBatchType type);
void cass_batch_free(CassBatch* batch);
CassError cass_batch_set_consistency(CassBatch* batch, CassConsistency consistency);
CassError cass_batch_set_serial_consistency(CassBatch* batch, CassConsistency serial_consistency);
CassError cass_batch_set_timestamp(CassBatch* batch, cass_int64_t timestamp);
CassError cass_batch_set_request_timeout(CassBatch* batch, cass_uint64_t timeout_ms);
CassError cass_batch_set_is_idempotent(CassBatch* batch, cass_bool_t is_idempotent);
/* Adds a copy of the statement with the values bound so far. */
CassError cass_batch_add_statement(CassBatch* batch, CassStatement* statement);

/* ---- results and rows --------------------------------------------------- */

void cass_result_free(const CassResult* result);
size_t cass_result_row_count(const CassResult* result);  /* rows of this page */
size_t cass_result_column_count(const CassResult* result);
CassError cass_result_column_name(const CassResult* result, size_t index, const char** name, size_t* name_length);
CassValueType cass_result_column_type(const CassResult* result, size_t index);
const CassDataType* cass_result_column_data_type(const CassResult* result, size_t index);
const CassRow* cass_result_first_row(const CassResult* result);
cass_bool_t cass_result_has_more_pages(const CassResult* result);
CassError cass_result_paging_state_token(const CassResult* result, const char** paging_state,
                                         size_t* paging_state_size);

const CassValue* cass_row_get_column(const CassRow* row, size_t index);
const CassValue* cass_row_get_column_by_name(const CassRow* row, const char* name);
const CassValue* cass_row_get_column_by_name_n(const CassRow* row, const char* name, size_t name_length);

/* ---- iterators -------------------------------------------------------- */

void cass_iterator_free(CassIterator* iterator);
CassIteratorType cass_iterator_type(CassIterator* iterator);
CassIterator* cass_iterator_from_result(const CassResult* result);
CassIterator* cass_iterator_from_row(const CassRow* row);
/* Lists and sets; a map gives its keys and values alternately.  NULL for a
 * value that is not a collection. */
CassIterator* cass_iterator_from_collection(const CassValue* value);
CassIterator* cass_iterator_from_map(const CassValue* value);
CassIterator* cass_iterator_from_tuple(const CassValue* value);
CassIterator* cass_iterator_fields_from_user_type(const CassValue* value);
/* cass_true while an item is current. */
cass_bool_t cass_iterator_next(CassIterator* iterator);
const CassRow* cass_iterator_get_row(const CassIterator* iterator);
const CassValue* cass_iterator_get_column(const CassIterator* iterator);
const CassValue* cass_iterator_get_value(const CassIterator* iterator);
const CassValue* cass_iterator_get_map_key(const CassIterator* iterator);
const CassValue* cass_iterator_get_map_value(const CassIterator* iterator);
CassError cass_iterator_get_user_type_field_name(const CassIterator* iterator, const char** name,
                                                 size_t* name_length);
const CassValue* cass_iterator_get_user_type_field_value(const CassIterator* iterator);

/* ---- values read -------------------------------------------------------
 * The getters are strict: a value of another type gives
 * CASS_ERROR_LIB_INVALID_VALUE_TYPE, a null one CASS_ERROR_LIB_NULL_VALUE.
 * int64 reads bigint, counter, timestamp (milliseconds since 1970) and time
 * (nanoseconds since midnight); uint32 reads date (days, 1970-01-01 being
 * 2^31); uuid reads uuid and timeuuid; decimal gives the unscaled varint's
 * bytes (big-endian two's complement) and the scale.  cass_value_get_bytes
 * and cass_value_get_string give the bytes of a value of any type (varint,
 * blob, text ...); an empty value is not null. */

cass_bool_t cass_value_is_null(const CassValue* value);
cass_bool_t cass_value_is_collection(const CassValue* value);
CassValueType cass_value_type(const CassValue* value);
const CassDataType* cass_value_data_type(const CassValue* value);
CassValueType cass_value_primary_sub_type(const CassValue* collection);
CassValueType cass_value_secondary_sub_type(const CassValue* collection);
size_t cass_value_item_count(const CassValue* collection);
CassError cass_value_get_bool(const CassValue* value, cass_bool_t* output);
CassError cass_value_get_int8(const CassValue* value, cass_int8_t* output);
CassError cass_value_get_int16(const CassValue* value, cass_int16_t* output);
CassError cass_value_get_int32(const CassValue* value, cass_int32_t* output);
CassError cass_value_get_uint32(const CassValue* value, cass_uint32_t* output);
CassError cass_value_get_int64(const CassValue* value, cass_int64_t* output);
CassError cass_value_get_float(const CassValue* value, cass_float_t* output);
CassError cass_value_get_double(const CassValue* value, cass_double_t* output);
CassError cass_value_get_decimal(const CassValue* value, const cass_byte_t** varint, size_t* varint_size,
                                 cass_int32_t* scale);
CassError cass_value_get_duration(const CassValue* value, cass_int32_t* months, cass_int32_t* days,
                                  cass_int64_t* nanos);
CassError cass_value_get_uuid(const CassValue* value, CassUuid* output);
CassError cass_value_get_inet(const CassValue* value, CassInet* output);
CassError cass_value_get_bytes(const CassValue* value, const cass_byte_t** output, size_t* output_size);
CassError cass_value_get_string(const CassValue* value, const char** output, size_t* output_size);

CassInet cass_inet_init_v4(const cass_uint8_t* address);
CassInet cass_inet_init_v6(const cass_uint8_t* address);

/* ---- data types ------------------------------------------------------- */

void cass_data_type_free(CassDataType* data_type);
CassValueType cass_data_type_type(const CassDataType* data_type);
cass_bool_t cass_data_type_is_frozen(const CassDataType* data_type);
size_t cass_data_type_sub_type_count(const CassDataType* data_type);
size_t cass_data_sub_type_count(const CassDataType* data_type);
const CassDataType* cass_data_type_sub_data_type(const CassDataType* data_type, size_t index);
const CassDataType* cass_data_type_sub_data_type_by_name(const CassDataType* data_type, const char* name);
const CassDataType* cass_data_type_sub_data_type_by_name_n(const CassDataType* data_type, const char* name,
                                                           size_t name_length);
CassError cass_data_type_sub_type_name(const CassDataType* data_type, size_t index, const char** name,
                                       size_t* name_length);
CassError cass_data_type_type_name(const CassDataType* data_type, const char** type_name, size_t* type_name_length);
CassError cass_data_type_keyspace(const CassDataType* data_type, const char** keyspace, size_t* keyspace_length);

/* ---- collections to send ---------------------------------------------- */

CassCollection* cass_collection_new(CassCollectionType type, size_t item_count);
/* A typed collection checks every item against its element types. */
CassCollection* cass_collection_new_from_data_type(const CassDataType* data_type, size_t item_count);
void cass_collection_free(CassCollection* collection);
const CassDataType* cass_collection_data_type(const CassCollection* collection);
CassError cass_collection_append_bool(CassCollection* collection, cass_bool_t value);
CassError cass_collection_append_int8(CassCollection* collection, cass_int8_t value);
CassError cass_collection_append_int16(CassCollection* collection, cass_int16_t value);
CassError cass_collection_append_int32(CassCollection* collection, cass_int32_t value);
CassError cass_collection_append_uint32(CassCollection* collection, cass_uint32_t value);
CassError cass_collection_append_int64(CassCollection* collection, cass_int64_t value);
CassError cass_collection_append_float(CassCollection* collection, cass_float_t value);
CassError cass_collection_append_double(CassCollection* collection, cass_double_t value);
CassError cass_collection_append_decimal(CassCollection* collection, const cass_byte_t* varint, size_t varint_size, cass_int32_t scale);
CassError cass_collection_append_uuid(CassCollection* collection, CassUuid value);
CassError cass_collection_append_inet(CassCollection* collection, CassInet value);
CassError cass_collection_append_bytes(CassCollection* collection, const cass_byte_t* value, size_t value_size);
CassError cass_collection_append_string(CassCollection* collection, const char* value);
CassError cass_collection_append_string_n(CassCollection* collection, const char* value, size_t value_length);
CassError cass_collection_append_collection(CassCollection* collection, const CassCollection* value);
CassError cass_collection_append_tuple(CassCollection* collection, const CassTuple* value);
CassError cass_collection_append_user_type(CassCollection* collection, const CassUserType* value);

/* ---- tuples to send --------------------------------------------------- */

CassTuple* cass_tuple_new(size_t item_count);
CassTuple* cass_tuple_new_from_data_type(const CassDataType* data_type);
void cass_tuple_free(CassTuple* tuple);
const CassDataType* cass_tuple_data_type(const CassTuple* tuple);
CassError cass_tuple_set_null(CassTuple* tuple, size_t index);
CassError cass_tuple_set_bool(CassTuple* tuple, size_t index, cass_bool_t value);
CassError cass_tuple_set_int8(CassTuple* tuple, size_t index, cass_int8_t value);
CassError cass_tuple_set_int16(CassTuple* tuple, size_t index, cass_int16_t value);
CassError cass_tuple_set_int32(CassTuple* tuple, size_t index, cass_int32_t value);
CassError cass_tuple_set_uint32(CassTuple* tuple, size_t index, cass_uint32_t value);
CassError cass_tuple_set_int64(CassTuple* tuple, size_t index, cass_int64_t value);
CassError cass_tuple_set_float(CassTuple* tuple, size_t index, cass_float_t value);
CassError cass_tuple_set_double(CassTuple* tuple, size_t index, cass_double_t value);
CassError cass_tuple_set_decimal(CassTuple* tuple, size_t index, const cass_byte_t* varint, size_t varint_size, cass_int32_t scale);
CassError cass_tuple_set_uuid(CassTuple* tuple, size_t index, CassUuid value);
CassError cass_tuple_set_inet(CassTuple* tuple, size_t index, CassInet value);
CassError cass_tuple_set_bytes(CassTuple* tuple, size_t index, const cass_byte_t* value, size_t value_size);
CassError cass_tuple_set_string(CassTuple* tuple, size_t index, const char* value);
CassError cass_tuple_set_string_n(CassTuple* tuple, size_t index, const char* value, size_t value_length);
CassError cass_tuple_set_collection(CassTuple* tuple, size_t index, const CassCollection* value);
CassError cass_tuple_set_tuple(CassTuple* tuple, size_t index, const CassTuple* value);
CassError cass_tuple_set_user_type(CassTuple* tuple, size_t index, const CassUserType* value);

/* ---- user types to send ----------------------------------------------- */

CassUserType* cass_user_type_new_from_data_type(const CassDataType* data_type);
void cass_user_type_free(CassUserType* user_type);
const CassDataType* cass_user_type_data_type(const CassUserType* user_type);
CassError cass_user_type_set_null(CassUserType* user_type, size_t index);
CassError cass_user_type_set_bool(CassUserType* user_type, size_t index, cass_bool_t value);
CassError cass_user_type_set_int8(CassUserType* user_type, size_t index, cass_int8_t value);
CassError cass_user_type_set_int16(CassUserType* user_type, size_t index, cass_int16_t value);
CassError cass_user_type_set_int32(CassUserType* user_type, size_t index, cass_int32_t value);
CassError cass_user_type_set_uint32(CassUserType* user_type, size_t index, cass_uint32_t value);
CassError cass_user_type_set_int64(CassUserType* user_type, size_t index, cass_int64_t value);
CassError cass_user_type_set_float(CassUserType* user_type, size_t index, cass_float_t value);
CassError cass_user_type_set_double(CassUserType* user_type, size_t index, cass_double_t value);
CassError cass_user_type_set_decimal(CassUserType* user_type, size_t index, const cass_byte_t* varint, size_t varint_size, cass_int32_t scale);
CassError cass_user_type_set_uuid(CassUserType* user_type, size_t index, CassUuid value);
CassError cass_user_type_set_inet(CassUserType* user_type, size_t index, CassInet value);
CassError cass_user_type_set_bytes(CassUserType* user_type, size_t index, const cass_byte_t* value, size_t value_size);
CassError cass_user_type_set_string(CassUserType* user_type, size_t index, const char* value);
CassError cass_user_type_set_string_n(CassUserType* user_type, size_t index, const char* value, size_t value_length);
CassError cass_user_type_set_collection(CassUserType* user_type, size_t index, const CassCollection* value);
CassError cass_user_type_set_tuple(CassUserType* user_type, size_t index, const CassTuple* value);
CassError cass_user_type_set_user_type(CassUserType* user_type, size_t index, const CassUserType* value);

CassError cass_user_type_set_null_by_name(CassUserType* user_type, const char* name);
CassError cass_user_type_set_null_by_name_n(CassUserType* user_type, const char* name, size_t name_length);
CassError cass_user_type_set_bool_by_name(CassUserType* user_type, const char* name, cass_bool_t value);
CassError cass_user_type_set_bool_by_name_n(CassUserType* user_type, const char* name, size_t name_length, cass_bool_t value);
CassError cass_user_type_set_int8_by_name(CassUserType* user_type, const char* name, cass_int8_t value);
CassError cass_user_type_set_int8_by_name_n(CassUserType* user_type, const char* name, size_t name_length, cass_int8_t value);
CassError cass_user_type_set_int16_by_name(CassUserType* user_type, const char* name, cass_int16_t value);
CassError cass_user_type_set_int16_by_name_n(CassUserType* user_type, const char* name, size_t name_length, cass_int16_t value);
CassError cass_user_type_set_int32_by_name(CassUserType* user_type, const char* name, cass_int32_t value);
CassError cass_user_type_set_int32_by_name_n(CassUserType* user_type, const char* name, size_t name_length, cass_int32_t value);
CassError cass_user_type_set_uint32_by_name(CassUserType* user_type, const char* name, cass_uint32_t value);
CassError cass_user_type_set_uint32_by_name_n(CassUserType* user_type, const char* name, size_t name_length, cass_uint32_t value);
CassError cass_user_type_set_int64_by_name(CassUserType* user_type, const char* name, cass_int64_t value);
CassError cass_user_type_set_int64_by_name_n(CassUserType* user_type, const char* name, size_t name_length, cass_int64_t value);
CassError cass_user_type_set_float_by_name(CassUserType* user_type, const char* name, cass_float_t value);
CassError cass_user_type_set_float_by_name_n(CassUserType* user_type, const char* name, size_t name_length, cass_float_t value);
CassError cass_user_type_set_double_by_name(CassUserType* user_type, const char* name, cass_double_t value);
CassError cass_user_type_set_double_by_name_n(CassUserType* user_type, const char* name, size_t name_length, cass_double_t value);
CassError cass_user_type_set_decimal_by_name(CassUserType* user_type, const char* name, const cass_byte_t* varint, size_t varint_size, cass_int32_t scale);
CassError cass_user_type_set_decimal_by_name_n(CassUserType* user_type, const char* name, size_t name_length, const cass_byte_t* varint, size_t varint_size, cass_int32_t scale);
CassError cass_user_type_set_uuid_by_name(CassUserType* user_type, const char* name, CassUuid value);
CassError cass_user_type_set_uuid_by_name_n(CassUserType* user_type, const char* name, size_t name_length, CassUuid value);
CassError cass_user_type_set_inet_by_name(CassUserType* user_type, const char* name, CassInet value);
CassError cass_user_type_set_inet_by_name_n(CassUserType* user_type, const char* name, size_t name_length, CassInet value);
CassError cass_user_type_set_bytes_by_name(CassUserType* user_type, const char* name, const cass_byte_t* value, size_t value_size);
CassError cass_user_type_set_bytes_by_name_n(CassUserType* user_type, const char* name, size_t name_length, const cass_byte_t* value, size_t value_size);
CassError cass_user_type_set_collection_by_name(CassUserType* user_type, const char* name, const CassCollection* value);
CassError cass_user_type_set_collection_by_name_n(CassUserType* user_type, const char* name, size_t name_length, const CassCollection* value);
CassError cass_user_type_set_tuple_by_name(CassUserType* user_type, const char* name, const CassTuple* value);
CassError cass_user_type_set_tuple_by_name_n(CassUserType* user_type, const char* name, size_t name_length, const CassTuple* value);
CassError cass_user_type_set_user_type_by_name(CassUserType* user_type, const char* name, const CassUserType* value);
CassError cass_user_type_set_user_type_by_name_n(CassUserType* user_type, const char* name, size_t name_length, const CassUserType* value);
CassError cass_user_type_set_string_by_name(CassUserType* user_type, const char* name, const char* value);
CassError cass_user_type_set_string_by_name_n(CassUserType* user_type, const char* name, size_t name_length, const char* value,
    size_t value_length);

/* ---- schema metadata -------------------------------------------------- */

void cass_schema_meta_free(const CassSchemaMeta* schema_meta);
const CassKeyspaceMeta* cass_schema_meta_keyspace_by_name(const CassSchemaMeta* schema_meta, const char* keyspace);
const CassKeyspaceMeta* cass_schema_meta_keyspace_by_name_n(const CassSchemaMeta* schema_meta, const char* keyspace,
                                                            size_t keyspace_length);
void cass_keyspace_meta_name(const CassKeyspaceMeta* keyspace_meta, const char** name, size_t* name_length);
const CassTableMeta* cass_keyspace_meta_table_by_name(const CassKeyspaceMeta* keyspace_meta, const char* table);
const CassTableMeta* cass_keyspace_meta_table_by_name_n(const CassKeyspaceMeta* keyspace_meta, const char* table,
                                                        size_t table_length);
const CassDataType* cass_keyspace_meta_user_type_by_name(const CassKeyspaceMeta* keyspace_meta, const char* type);
const CassDataType* cass_keyspace_meta_user_type_by_name_n(const CassKeyspaceMeta* keyspace_meta, const char* type,
                                                           size_t type_length);
void cass_table_meta_name(const CassTableMeta* table_meta, const char** name, size_t* name_length);
/* Columns: partition key, clustering key, then the others by name. */
size_t cass_table_meta_column_count(const CassTableMeta* table_meta);
const CassColumnMeta* cass_table_meta_column(const CassTableMeta* table_meta, size_t index);
const CassColumnMeta* cass_table_meta_column_by_name(const CassTableMeta* table_meta, const char* column);
size_t cass_table_meta_partition_key_count(const CassTableMeta* table_meta);
const CassColumnMeta* cass_table_meta_partition_key(const CassTableMeta* table_meta, size_t index);
size_t cass_table_meta_clustering_key_count(const CassTableMeta* table_meta);
const CassColumnMeta* cass_table_meta_clustering_key(const CassTableMeta* table_meta, size_t index);
/* Regular and static columns whose type cannot be read (a custom type, a
   user type that cannot be built): not among the columns above.  Each gives
   its name, its type as the schema writes it and why it cannot be read. */
size_t cass_table_meta_left_out_count(const CassTableMeta* table_meta);
CassError cass_table_meta_left_out(const CassTableMeta* table_meta, size_t index, const char** name,
                                   size_t* name_length, const char** type_name, size_t* type_name_length,
                                   const char** reason, size_t* reason_length);
size_t cass_table_meta_index_count(const CassTableMeta* table_meta);
const CassIndexMeta* cass_table_meta_index_by_name(const CassTableMeta* table_meta, const char* index);
void cass_column_meta_name(const CassColumnMeta* column_meta, const char** name, size_t* name_length);
const CassDataType* cass_column_meta_data_type(const CassColumnMeta* column_meta);
CassColumnType cass_column_meta_type(const CassColumnMeta* column_meta);
/* "position" (or "component_index"): an int, the place in its key; -1 for
 * regular and static columns. */
const CassValue* cass_column_meta_field_by_name(const CassColumnMeta* column_meta, const char* name);
void cass_index_meta_name(const CassIndexMeta* index_meta, const char** name, size_t* name_length);
void cass_index_meta_target(const CassIndexMeta* index_meta, const char** target, size_t* target_length);

CassIterator* cass_iterator_keyspaces_from_schema_meta(const CassSchemaMeta* schema_meta);
/* Tables only: views are not listed. */
CassIterator* cass_iterator_tables_from_keyspace_meta(const CassKeyspaceMeta* keyspace_meta);
CassIterator* cass_iterator_user_types_from_keyspace_meta(const CassKeyspaceMeta* keyspace_meta);
CassIterator* cass_iterator_columns_from_table_meta(const CassTableMeta* table_meta);
CassIterator* cass_iterator_indexes_from_table_meta(const CassTableMeta* table_meta);
const CassKeyspaceMeta* cass_iterator_get_keyspace_meta(const CassIterator* iterator);
const CassTableMeta* cass_iterator_get_table_meta(const CassIterator* iterator);
const CassDataType* cass_iterator_get_user_type(const CassIterator* iterator);
const CassColumnMeta* cass_iterator_get_column_meta(const CassIterator* iterator);
const CassIndexMeta* cass_iterator_get_index_meta(const CassIterator* iterator);

/* ---- log and errors --------------------------------------------------- */

/* Process-wide; after cass_log_set_callback returns, the previous callback
 * and its data are never used again. */
void cass_log_set_level(CassLogLevel log_level);
void cass_log_set_callback(CassLogCallback callback, void* data);
const char* cass_log_level_string(CassLogLevel log_level);
const char* cass_error_desc(CassError error);

/* ---- threads ----------------------------------------------------------- */

/* Ends the library's I/O threads once every session is freed (they are not
 * waited for; a session still alive keeps them); the next connect starts
 * them again.  Not from one of the library's callbacks. */
void cass_runtime_release(void);

/* ---- fork -------------------------------------------------------------- */

/* The library's process-wide locks held through a fork by the host's fork
 * handler, in the forking thread: prepare before the fork, after every lock
 * of the host under which it calls this library; parent or child after it.
 * In the child, sessions made before the fork stay refused. */
void cass_fork_prepare(void);
void cass_fork_parent(void);
void cass_fork_child(void);

/* The look-ups of host names held through a fork: prepare before any lock
 * of the host's (it waits for the look-ups under way, which may wait on a
 * name server), release in the parent and the child after it. */
void cass_fork_prepare_lookups(void);
void cass_fork_release_lookups(void);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* QUARN_CASS_H */
