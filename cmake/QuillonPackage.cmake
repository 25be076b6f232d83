# quillon_package(<name> [DEPS <targets>...])
# One library per package directory: every .cpp file of the directory belongs
# to it, so adding a file needs no edit here. A package without sources is a
# header-only INTERFACE library. Headers are included as "<package>/<file>.h"
# from the src/ root. DEPS names every package whose headers the package
# includes, not only those it reaches through another (cmake/PackageGraph.cmake
# checks it); a header named *_internal.h is the package's own.
function(quillon_package name)
  cmake_parse_arguments(PKG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${PKG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${PKG_DEPS})
  endif()
endfunction()
