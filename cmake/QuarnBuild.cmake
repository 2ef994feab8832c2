# Helpers shared by every layer: warnings, sanitizers, unity builds, and the
# folder-globbing layer and test-binary functions.

set(QUARN_ROOT ${CMAKE_SOURCE_DIR})

set(QUARN_WARNINGS -Wall -Wextra -Wno-unused-parameter)
if(QUARN_WERROR)
  list(APPEND QUARN_WARNINGS -Werror)
endif()

if(SANITIZE)
  add_compile_options(-fsanitize=${SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${SANITIZE})
endif()

# Keeps unused-function noise of unity builds down and makes the debug
# information usable in back traces.
add_compile_options(-fno-strict-aliasing)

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
      set_target_properties(quarn_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                            UNITY_BUILD_BATCH_SIZE 16)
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
  target_link_libraries(${bin} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest GTest::gtest_main)
  target_include_directories(${bin} PRIVATE ${T_DIR} ${QUARN_ROOT}/tests/common)
  target_compile_options(${bin} PRIVATE ${QUARN_WARNINGS})
  if(QUARN_UNITY)
    set_target_properties(${bin} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                          UNITY_BUILD_BATCH_SIZE 16)
  endif()
  gtest_discover_tests(${bin}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${T_LABEL} ${T_PROPERTIES})
endfunction()
