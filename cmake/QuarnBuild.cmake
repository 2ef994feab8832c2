# Helpers shared by every layer: warnings, sanitizers, unity builds, and the
# folder-globbing layer and test-binary functions.

set(QUARN_ROOT ${CMAKE_SOURCE_DIR})

set(QUARN_WARNINGS -Wall -Wextra -Wno-unused-parameter)
if(QUARN_WERROR)
  list(APPEND QUARN_WARNINGS -Werror)
endif()

# Fuzzing (clang only): every library is instrumented for coverage and built
# with the address and undefined-behaviour sanitizers; tests/fuzz then makes
# the libFuzzer binaries beside the corpus replays.
option(QUARN_FUZZ "Build the libFuzzer targets of tests/fuzz (clang)" OFF)
if(QUARN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QUARN_FUZZ needs clang (CC=clang-14 CXX=clang++-14)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(SANITIZE)
  add_compile_options(-fsanitize=${SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${SANITIZE})
  # The run-time a program that is not built with the sanitizer (python3,
  # bash and isql, unixODBC's own) needs first when it loads the driver.
  if(SANITIZE MATCHES "address")
    set(quarn_sanitizer_runtime libasan.so)
  elseif(SANITIZE MATCHES "thread")
    set(quarn_sanitizer_runtime libtsan.so)
  endif()
  if(quarn_sanitizer_runtime)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${quarn_sanitizer_runtime}
                    OUTPUT_VARIABLE QUARN_SANITIZER_PRELOAD OUTPUT_STRIP_TRAILING_WHITESPACE)
    # ASan finds the C++ run-time's throw when it starts; in a C program
    # (python3, isql) that library only arrives with the driver, and the
    # driver's first exception then ends the process. Preloading it second
    # puts it there in time.
    if(SANITIZE MATCHES "address")
      execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++.so.6
                      OUTPUT_VARIABLE quarn_cxx_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
      string(APPEND QUARN_SANITIZER_PRELOAD ":${quarn_cxx_runtime}")
    endif()
  endif()
  # Under ASan and UBSan every test binary and fuzz replay carries the
  # libraries whole, and each of them is most of a gigabyte: the sanitizers'
  # data and its pointers, one relocation each, and the line tables.  Packed
  # relative relocations (glibc 2.36) and compressed debug sections, which
  # the sanitizers' symbolizer reads, take a build folder from 13 GB to about
  # half; only the sanitizer builds, as the shipped driver keeps to older
  # C libraries.  Both are link steps, so the compiler cache is untouched.
  include(CheckLinkerFlag)
  foreach(flag -Wl,-z,pack-relative-relocs -Wl,--compress-debug-sections=zlib)
    string(MAKE_C_IDENTIFIER "QUARN_LINKER${flag}" var)
    check_linker_flag(CXX "${flag}" ${var})
    if(${var})
      add_link_options(${flag})
    endif()
  endforeach()
  # GCC's flow analysis under the sanitizers' instrumentation reports
  # uninitialised reads that cannot happen (std::variant moves, among others),
  # and overlapping copies of impossible sizes inside std::string's own
  # members once they are inlined into instrumented code.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized -Wno-restrict)
  endif()
endif()

# Functions start on a cache line in the shipped build.  A value read runs
# through some fifty small functions of every layer, and where their starts
# fall decides much of its cost: measured on the per-value read of
# SQLGetData (bench/ODBCGetData), the same code varies by a twentieth between
# builds that only move functions, and 64-byte starts take the slowest of
# those to the fastest for about a twentieth more text.  The sanitizer and
# fuzz builds keep the default, which nothing there measures.
if(NOT SANITIZE AND NOT QUARN_FUZZ AND CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
  include(CheckCXXCompilerFlag)
  check_cxx_compiler_flag(-falign-functions=64 QUARN_HAS_ALIGN_FUNCTIONS)
  if(QUARN_HAS_ALIGN_FUNCTIONS)
    add_compile_options(-falign-functions=64)
  endif()
endif()

# Archives name their members' objects rather than copy them: a copy puts
# every library on the disk twice, most of a gigabyte under the sanitizers.
# Nothing takes an archive out of its build folder.
foreach(lang C CXX)
  set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
endforeach()

# The large-integer tables are computed by the compiler; clang's default
# budget of constant-evaluation steps is too small for them.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fconstexpr-steps=50000000>)
endif()

# Keeps unused-function noise of unity builds down and makes the debug
# information usable in back traces.
add_compile_options(-fno-strict-aliasing)

# __FILE__ in the messages and traces names a source by its path below the
# checkout (or below the build folder, for generated sources), whatever
# folder the checkout sits in.  Beside shorter messages, this lets the
# compiler cache serve a fresh clone elsewhere: the unity batches include
# their sources by absolute path, and the cache key holds every expanded
# __FILE__ (it maps the include paths of the command line itself, through
# CCACHE_BASEDIR in scripts/lib.sh).
add_compile_options(-fmacro-prefix-map=${QUARN_ROOT}/= -fmacro-prefix-map=${CMAKE_BINARY_DIR}/=)

# quarn_unity_batches(<target> <root> <sources>...)
# Unity batches never cross a folder: the sources of one folder, in name
# order, are cut into batches of QUARN_UNITY_BATCH_SIZE (16), so that adding
# a file moves files only between the batches of its own folder.  Every file
# compiles on its own too (-DQUARN_UNITY=OFF); the batches are only a
# speed-up.  The sanitizer builds take smaller batches (scripts/sanitize):
# under ASan a batch of sixteen conversion sources needs several gigabytes.
set(QUARN_UNITY_BATCH_SIZE 16 CACHE STRING "Sources of one folder per unity batch")
function(quarn_unity_batches target root)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  set(sorted ${ARGN})
  list(SORT sorted)
  foreach(src ${sorted})
    get_source_file_property(skip ${src} SKIP_UNITY_BUILD_INCLUSION)
    if(skip)
      continue()
    endif()
    get_filename_component(dir ${src} DIRECTORY)
    file(RELATIVE_PATH rel ${root} ${dir})
    string(MAKE_C_IDENTIFIER "d_${rel}" key)
    if(NOT DEFINED count_${key})
      set(count_${key} 0)
    endif()
    math(EXPR batch "${count_${key}} / ${QUARN_UNITY_BATCH_SIZE}")
    math(EXPR count_${key} "${count_${key}} + 1")
    set_source_files_properties(${src} PROPERTIES UNITY_GROUP "${key}_${batch}")
  endforeach()
endfunction()

# quarn_add_layer(<name> DIR <folder> [PUBLIC_INCLUDE <dir>...] [DEPS <targets>...]
#                 [EXCLUDE <folder>...])
# Builds every .c/.cpp below <folder> into the static library quarn_<name>,
# with an alias quarn::<name>.  The public headers live in sdk/Include; the
# layer's own folder is a private include root.  A folder with no sources yet
# gives an interface library, so the layers above link the same way later.
function(quarn_add_layer name)
  cmake_parse_arguments(L "" "DIR" "PUBLIC_INCLUDE;DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${QUARN_ROOT}/${L_DIR}/*.cpp ${QUARN_ROOT}/${L_DIR}/*.c)
  foreach(ex ${L_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "^${QUARN_ROOT}/${ex}/")
  endforeach()
  set(deps)
  foreach(d ${L_DEPS})
    if(TARGET quarn_${d})
      list(APPEND deps quarn_${d})
    else()
      list(APPEND deps ${d})
    endif()
  endforeach()
  set(pub ${QUARN_ROOT}/sdk/Include)
  foreach(i ${L_PUBLIC_INCLUDE})
    list(APPEND pub ${QUARN_ROOT}/${i})
  endforeach()
  if(srcs)
    add_library(quarn_${name} STATIC ${srcs})
    target_include_directories(quarn_${name} PUBLIC ${pub} PRIVATE ${QUARN_ROOT}/${L_DIR})
    target_link_libraries(quarn_${name} PUBLIC ${deps})
    target_compile_options(quarn_${name} PRIVATE ${QUARN_WARNINGS})
    if(QUARN_UNITY)
      quarn_unity_batches(quarn_${name} ${QUARN_ROOT}/${L_DIR} ${srcs})
    endif()
  else()
    add_library(quarn_${name} INTERFACE)
    target_include_directories(quarn_${name} INTERFACE ${pub} ${QUARN_ROOT}/${L_DIR})
    target_link_libraries(quarn_${name} INTERFACE ${deps})
  endif()
  add_library(quarn::${name} ALIAS quarn_${name})
endfunction()

# quarn_add_tests(<binary> LABEL unit|integration DIR <folder> LIBS <targets>...
#                 [EXCLUDE <folder>...] [PROPERTIES ...])
# One GoogleTest binary from every .cpp below <folder>; each test is
# registered in CTest with the label.
function(quarn_add_tests bin)
  cmake_parse_arguments(T "" "LABEL;DIR" "LIBS;EXCLUDE;PROPERTIES" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${T_DIR}/*.cpp)
  foreach(ex ${T_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "^${T_DIR}/${ex}/")
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_executable(${bin} ${srcs})
  if(SANITIZE)
    # The sanitizers' run-time defaults of the test binaries.
    target_sources(${bin} PRIVATE ${QUARN_ROOT}/tests/common/SanitizerOptions.cpp)
  endif()
  target_link_libraries(${bin} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest GTest::gtest_main)
  target_include_directories(${bin} PRIVATE ${T_DIR} ${QUARN_ROOT}/tests/common)
  target_compile_options(${bin} PRIVATE ${QUARN_WARNINGS})
  if(QUARN_UNITY)
    quarn_unity_batches(${bin} ${T_DIR} ${srcs})
  endif()
  gtest_discover_tests(${bin}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${T_LABEL} ${T_PROPERTIES})
endfunction()

# quarn_preload_sanitizer_runtime(): in a sanitizer build, every test added so
# far in the calling folder runs with the sanitizer's run-time preloaded, for
# the programs of other makers that load the driver.  The test nodes' JVM is
# kept outside it by scripts/cassandra.
#
# Under ASan those tests also keep only the innermost frames of each
# allocation's stack (QUARN_LEAK_STACK_FRAMES).  A leak suppression matches
# any frame of a stack, and a driver allocation made under pyodbc's call
# reaches python3's frames once the unwinder gets through libodbc and pyodbc
# (a slow unwind does, or libraries built with frame pointers): its report
# would then fall under the interpreter's own entry in lsan.supp.  Within the
# innermost frames a python3 frame is the interpreter's allocation, and a
# driver allocation shows only the driver.
set(QUARN_LEAK_STACK_FRAMES 8 CACHE STRING
    "Frames kept of each allocation's stack in the sanitizer tests that run other makers' programs")
function(quarn_preload_sanitizer_runtime)
  if(NOT QUARN_SANITIZER_PRELOAD)
    return()
  endif()
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION "LD_PRELOAD=set:${QUARN_SANITIZER_PRELOAD}")
    if(SANITIZE MATCHES "address")
      set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION
                   "LSAN_OPTIONS=string_append::malloc_context_size=${QUARN_LEAK_STACK_FRAMES}")
    endif()
  endforeach()
endfunction()

# quarn_test_folder_environment(): every test added so far in the calling
# folder gets the tests' request time-out (QUARN_TEST_REQUEST_TIMEOUT, set
# in tests/CMakeLists.txt) in its environment, and in a sanitizer build the
# sanitizer's run-time (quarn_preload_sanitizer_runtime).  The last line of
# each folder of script tests.
function(quarn_test_folder_environment)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION
                 "QUARN_TEST_REQUEST_TIMEOUT=set:${QUARN_TEST_REQUEST_TIMEOUT}")
  endforeach()
  quarn_preload_sanitizer_runtime()
endfunction()

# quarn_test_costs(<test>:<seconds>...): each test's COST, ctest's first guess
# of its time (the longest start first when ctest runs tests side by side),
# until ctest has times of its own from a run of the build folder.
function(quarn_test_costs)
  foreach(test_cost IN LISTS ARGN)
    string(REPLACE ":" ";" pair ${test_cost})
    list(GET pair 0 test)
    list(GET pair 1 cost)
    set_tests_properties(${test} PROPERTIES COST ${cost})
  endforeach()
endfunction()
