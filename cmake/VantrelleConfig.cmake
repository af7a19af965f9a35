# One interface target carries the language level, warnings and sanitizer
# flags; every target of the project links it.
add_library(vantrelle_config INTERFACE)
target_compile_features(vantrelle_config INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
target_compile_options(vantrelle_config INTERFACE
  -Wall -Wextra
  # Error codes are four-character constants ('IO00') on purpose.
  -Wno-multichar)

if(VANTRELLE_SANITIZE)
  target_compile_options(vantrelle_config INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(vantrelle_config INTERFACE -fsanitize=address,undefined)
endif()

# Read-only content (generated movies, sounds, pictures) is found relative to
# the executables: <build>/share/vantrelle in a build tree.
set(VANTRELLE_SHARE_DIR ${CMAKE_BINARY_DIR}/share/vantrelle)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# Headers most sources of a target include (the standard library, Qt,
# GoogleTest) take seconds to parse in every source: each target parses
# them once into a precompiled header instead.
option(VANTRELLE_PCH "Precompile the common heavy headers of each target" ON)
set(VANTRELLE_STD_HEADERS <algorithm> <cstdint> <functional> <map> <memory> <optional> <set> <span>
    <string> <unordered_map> <vector>)
function(vantrelle_precompile target)
  if(VANTRELLE_PCH)
    target_precompile_headers(${target} PRIVATE ${VANTRELLE_STD_HEADERS} ${ARGN})
  endif()
endfunction()

# Adds a static library from every .cpp in the calling folder. A folder
# with no sources yet becomes an interface library with the same links, so
# the targets that depend on it build from the first commit.
function(vantrelle_add_library name)
  cmake_parse_arguments(ARG "" "" "PUBLIC_LINKS;PRIVATE_LINKS;EXCLUDE;PRECOMPILE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/${ex}$")
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC vantrelle_config ${ARG_PUBLIC_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
    vantrelle_precompile(${name} ${ARG_PRECOMPILE})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE vantrelle_config ${ARG_PUBLIC_LINKS} ${ARG_PRIVATE_LINKS})
  endif()
endfunction()

if(VANTRELLE_FUZZ)
  # Coverage instrumentation for the libraries the fuzz targets drive.
  target_compile_options(vantrelle_config INTERFACE -fsanitize=fuzzer-no-link)
endif()
