# System libraries from Debian's packages, each behind a quarn:: target.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(EXPAT REQUIRED)
find_package(ICU 72 REQUIRED COMPONENTS uc i18n data)
pkg_check_modules(UV REQUIRED IMPORTED_TARGET libuv)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(UUID REQUIRED IMPORTED_TARGET uuid)
pkg_check_modules(GSSAPI REQUIRED IMPORTED_TARGET krb5-gssapi)
pkg_check_modules(ODBC REQUIRED IMPORTED_TARGET odbc)
find_library(ODBCINST_LIB odbcinst REQUIRED)
find_package(ZLIB REQUIRED)
find_path(FAST_FLOAT_INCLUDE fast_float/fast_float.h REQUIRED)

add_library(sys::icu INTERFACE IMPORTED)
target_link_libraries(sys::icu INTERFACE ICU::uc ICU::i18n ICU::data)

add_library(sys::system INTERFACE IMPORTED)
target_link_libraries(sys::system INTERFACE Threads::Threads PkgConfig::UUID
                      OpenSSL::Crypto ${CMAKE_DL_LIBS})
target_include_directories(sys::system INTERFACE ${FAST_FLOAT_INCLUDE})

add_library(sys::expat INTERFACE IMPORTED)
target_link_libraries(sys::expat INTERFACE EXPAT::EXPAT)

# The driver implements the ODBC interface itself: it needs unixODBC's headers,
# never its driver manager library.
add_library(sys::odbc INTERFACE IMPORTED)
target_include_directories(sys::odbc INTERFACE ${ODBC_INCLUDE_DIRS})
target_compile_definitions(sys::odbc INTERFACE SIZEOF_LONG_INT=8)

add_library(sys::odbcinst INTERFACE IMPORTED)
target_link_libraries(sys::odbcinst INTERFACE ${ODBCINST_LIB})

add_library(sys::openssl INTERFACE IMPORTED)
target_link_libraries(sys::openssl INTERFACE OpenSSL::SSL OpenSSL::Crypto)

add_library(sys::uv INTERFACE IMPORTED)
target_link_libraries(sys::uv INTERFACE PkgConfig::UV)

add_library(sys::minizip INTERFACE IMPORTED)
target_link_libraries(sys::minizip INTERFACE PkgConfig::MINIZIP ZLIB::ZLIB)

add_library(sys::gssapi INTERFACE IMPORTED)
target_link_libraries(sys::gssapi INTERFACE PkgConfig::GSSAPI)

if(QUARN_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(QUARN_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
