# The cass_* client interface: a Rust crate in cass/ built by cargo into one
# static library (libcass.a), declared by cass/include/cass.h.
# The target is "cass"; with no crate yet it only carries the header folder.

find_program(CARGO cargo HINTS $ENV{HOME}/.cargo/bin)
# Cargo's target folder: the build folder's own, or one that every build
# folder and checkout of the machine shares (QUARN_CARGO_TARGET_DIR, which
# scripts/lib.sh sets), a cache as ccache is for the C++ sources, so that a
# fresh clone compiles the crate itself but not the crates it depends on.
# Cargo locks the folder for each of its commands; the library the link
# takes is copied out of it into the build folder under a lock of ours
# (cmake/cargo_build.sh), so that the build of another checkout cannot
# change it under the link.
set(QUARN_CARGO_TARGET_DIR "$ENV{QUARN_CARGO_TARGET_DIR}" CACHE PATH
    "Cargo's target folder, shared by build folders (empty: <build>/cargo)")
if(QUARN_CARGO_TARGET_DIR)
  set(QUARN_CARGO_DIR ${QUARN_CARGO_TARGET_DIR})
else()
  set(QUARN_CARGO_DIR ${CMAKE_BINARY_DIR}/cargo)
endif()

if(EXISTS ${QUARN_ROOT}/cass/Cargo.toml)
  if(NOT CARGO)
    message(FATAL_ERROR "cargo is required to build cass/")
  endif()
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    set(cargo_profile dev)
    set(cargo_out debug)
  else()
    set(cargo_profile release)
    set(cargo_out release)
  endif()
  set(QUARN_CASS_LIB ${CMAKE_BINARY_DIR}/cass/libcass.a)
  file(GLOB_RECURSE cass_rs CONFIGURE_DEPENDS ${QUARN_ROOT}/cass/src/*.rs ${QUARN_ROOT}/cass/vendor/*.rs
       ${QUARN_ROOT}/cass/vendor/*/Cargo.toml)
  add_custom_command(
    OUTPUT ${QUARN_CASS_LIB}
    COMMAND sh ${QUARN_ROOT}/cmake/cargo_build.sh ${CARGO} ${QUARN_CARGO_DIR} ${cargo_profile} ${cargo_out}
            ${QUARN_CASS_LIB}
    WORKING_DIRECTORY ${QUARN_ROOT}/cass
    DEPENDS ${cass_rs} ${QUARN_ROOT}/cass/Cargo.toml ${QUARN_ROOT}/cass/Cargo.lock
    USES_TERMINAL
    COMMENT "Building the cass_* interface (cargo)")
  add_custom_target(cass_crate DEPENDS ${QUARN_CASS_LIB})
  add_library(cass STATIC IMPORTED GLOBAL)
  set_target_properties(cass PROPERTIES IMPORTED_LOCATION ${QUARN_CASS_LIB})
  add_dependencies(cass cass_crate)
  target_include_directories(cass INTERFACE ${QUARN_ROOT}/cass/include)
  # What the Rust standard library and the crate need from the system
  # (cargo rustc -- --print native-static-libs), and minizip for the cloud
  # bundles.
  target_link_libraries(cass INTERFACE OpenSSL::SSL OpenSSL::Crypto PkgConfig::MINIZIP
                        Threads::Threads ${CMAKE_DL_LIBS} m rt util gcc_s)
else()
  add_library(cass INTERFACE)
  target_include_directories(cass INTERFACE ${QUARN_ROOT}/cass/include)
endif()
