# quillon_package_graph(<folder>...)
#
# The package graph of docs/architecture.md, enforced: every library and
# program whose CMakeLists.txt lives below one of the folders (relative to
# the project) includes only its own headers and the public headers of the
# targets it links directly (cmake/check_package_graph.cmake says how a
# header's owner is found and which headers are private). Called at the end
# of the top-level configure, it walks the targets every directory made,
# writes their description to <build>/package_graph/description.cmake and
# checks it: a stray include fails the configure. The check runs again in
# the build (target package_graph) whenever one of the files changed, so an
# include added without a new configure fails the build.
#
# A header-only (INTERFACE) library owns the folder of the CMakeLists.txt
# that made it, or the folder its property QUILLON_HEADER_FOLDER names (a
# function that makes libraries for sub-folders sets it).
function(quillon_package_graph)
  set(roots "")
  foreach(root ${ARGN})
    list(APPEND roots ${PROJECT_SOURCE_DIR}/${root})
  endforeach()
  quillon_graph_collect(${PROJECT_SOURCE_DIR} targets)

  set(description ${PROJECT_BINARY_DIR}/package_graph/description.cmake)
  set(text "# The project's targets for cmake/check_package_graph.cmake (written by cmake/PackageGraph.cmake).\n")
  string(APPEND text "set(QUILLON_GRAPH_ROOT [==[${PROJECT_SOURCE_DIR}]==])\n")
  set(scanned "")
  foreach(target ${targets})
    get_target_property(dir ${target} SOURCE_DIR)
    set(inside FALSE)
    foreach(root ${roots})
      cmake_path(IS_PREFIX root ${dir} NORMALIZE inside)
      if(inside)
        break()
      endif()
    endforeach()
    get_target_property(type ${target} TYPE)
    if(NOT inside OR type MATCHES "UTILITY|GLOBAL_TARGET|UNKNOWN")
      continue()
    endif()
    quillon_graph_describe(${target} entry files)
    string(APPEND text "${entry}")
    list(APPEND scanned ${files})
  endforeach()
  # Rewritten only when it changed, so that the build step does not run after every configure.
  file(WRITE ${description}.new "${text}")
  file(COPY_FILE ${description}.new ${description} ONLY_IF_DIFFERENT)
  file(REMOVE ${description}.new)

  set(script ${PROJECT_SOURCE_DIR}/cmake/check_package_graph.cmake)
  execute_process(COMMAND ${CMAKE_COMMAND} -DDESCRIPTION=${description} -P ${script}
                  RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(NOTICE "${errors}")
    message(FATAL_ERROR "The package graph is broken (above; cmake/check_package_graph.cmake)")
  endif()

  # Again at build time, when a file changed since the configure.
  set(stamp ${PROJECT_BINARY_DIR}/package_graph/checked)
  list(REMOVE_DUPLICATES scanned)
  add_custom_command(OUTPUT ${stamp}
                     COMMAND ${CMAKE_COMMAND} -DDESCRIPTION=${description} -P ${script}
                     COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
                     DEPENDS ${script} ${description} ${scanned}
                     COMMENT "Checking the package graph (every include a declared dependency)"
                     VERBATIM)
  add_custom_target(package_graph ALL DEPENDS ${stamp})
endfunction()

# Every buildsystem target of dir and the directories below it.
function(quillon_graph_collect dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    quillon_graph_collect(${subdir} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The targets an item list of LINK_LIBRARIES names: the markers that
# target_link_libraries from another directory adds and $<LINK_ONLY:...>
# removed, other generator expressions and plain library names left out,
# aliases resolved.
function(quillon_graph_link_targets items out)
  set(names "")
  foreach(item ${items})
    if(item MATCHES "^\\$<LINK_ONLY:([^$<>]+)>$")
      set(item ${CMAKE_MATCH_1})
    endif()
    if(item MATCHES "^::@" OR item MATCHES "\\$<" OR NOT TARGET ${item})
      continue()
    endif()
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      set(item ${aliased})
    endif()
    list(APPEND names ${item})
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# The include directories the targets deps bring, each its own and those its
# public links bring, depth first in link order; a target already in the
# list named by seen_var (which grows) is passed over, and so are imported
# targets (their headers are system headers, included with <>).
function(quillon_graph_dependency_includes deps seen_var out)
  set(seen ${${seen_var}})
  set(dirs "")
  foreach(dep ${deps})
    get_target_property(imported ${dep} IMPORTED)
    if(imported OR dep IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${dep})
    get_target_property(own ${dep} INTERFACE_INCLUDE_DIRECTORIES)
    if(own)
      list(APPEND dirs ${own})
    endif()
    quillon_graph_usage_includes(${dep} seen below)
    list(APPEND dirs ${below})
  endforeach()
  set(${seen_var} ${seen} PARENT_SCOPE)
  set(${out} ${dirs} PARENT_SCOPE)
endfunction()

# The include directories a target's public links bring.
function(quillon_graph_usage_includes target seen_var out)
  set(seen ${${seen_var}})
  get_target_property(items ${target} INTERFACE_LINK_LIBRARIES)
  set(public "")
  foreach(item ${items})
    if(NOT item MATCHES "^\\$<LINK_ONLY:")
      list(APPEND public ${item})
    endif()
  endforeach()
  quillon_graph_link_targets("${public}" deps)
  quillon_graph_dependency_includes("${deps}" seen dirs)
  set(${seen_var} ${seen} PARENT_SCOPE)
  set(${out} ${dirs} PARENT_SCOPE)
endfunction()

# One quillon_graph_target(...) call for target, and the files it is made of.
function(quillon_graph_describe target entry_var files_var)
  get_target_property(type ${target} TYPE)
  get_target_property(dir ${target} SOURCE_DIR)
  set(folder "")
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(prefix INTERFACE_)
    set(sources "")
    get_target_property(folder ${target} QUILLON_HEADER_FOLDER)
    if(NOT folder)
      set(folder ${dir})
    endif()
  else()
    set(prefix "")
    get_target_property(sources ${target} SOURCES)
  endif()
  set(files "")
  foreach(source ${sources})
    if(source MATCHES "\\$<" OR NOT source MATCHES "\\.(c|cc|cpp|cxx|h|hh|hpp)$")
      continue()
    endif()
    if(NOT IS_ABSOLUTE ${source})
      set(source ${dir}/${source})
    endif()
    list(APPEND files ${source})
  endforeach()

  get_target_property(own ${target} ${prefix}INCLUDE_DIRECTORIES)
  get_target_property(links ${target} ${prefix}LINK_LIBRARIES)
  set(seen ${target})
  set(usage "")
  if(links)
    quillon_graph_link_targets("${links}" deps)
    # What the target links itself brings its include directories, PUBLIC or not.
    quillon_graph_dependency_includes("${deps}" seen usage)
  else()
    set(deps "")
  endif()
  set(includes "")
  foreach(include_dir ${own} ${usage})
    if(include_dir MATCHES "^\\$<BUILD_INTERFACE:([^$<>]+)>$")
      set(include_dir ${CMAKE_MATCH_1})
    endif()
    if(include_dir AND NOT include_dir MATCHES "\\$<")
      list(APPEND includes ${include_dir})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES includes)

  if(type STREQUAL "EXECUTABLE")
    set(kind EXECUTABLE)
  else()
    set(kind LIBRARY)
  endif()
  set(entry "quillon_graph_target(${target} ${kind}")
  if(folder)
    string(APPEND entry "\n  FOLDER [==[${folder}]==]")
  endif()
  foreach(part "SOURCES;files" "INCLUDES;includes" "DEPS;deps")
    list(GET part 0 keyword)
    list(GET part 1 var)
    if(${var})
      string(APPEND entry "\n  ${keyword}")
      foreach(item ${${var}})
        string(APPEND entry " [==[${item}]==]")
      endforeach()
    endif()
  endforeach()
  string(APPEND entry ")\n")

  # The headers beside the sources, for the build step's dependencies.
  set(scanned ${files})
  foreach(source ${files} ${folder})
    if(IS_DIRECTORY ${source})
      set(source_dir ${source})
    else()
      get_filename_component(source_dir ${source} DIRECTORY)
    endif()
    file(GLOB headers ${source_dir}/*.h ${source_dir}/*.hpp)
    list(APPEND scanned ${headers})
  endforeach()
  set(${entry_var} "${entry}" PARENT_SCOPE)
  set(${files_var} ${scanned} PARENT_SCOPE)
endfunction()
