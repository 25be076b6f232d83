# cmake -DDESCRIPTION=<file> [-DTARGETS=<names>] -P check_package_graph.cmake
#
# The package graph, enforced: fails when a file of a target includes a
# project header ("...") of a target it does not link directly, or a private
# header of another target.
#
# DESCRIPTION is a CMake file that may set QUILLON_GRAPH_ROOT (the errors
# name files relative to it) and calls, once per target:
#
#   quillon_graph_target(<name> LIBRARY|EXECUTABLE [FOLDER <dir>]
#                        [SOURCES <files>...] [INCLUDES <dirs>...] [DEPS <targets>...])
#
# SOURCES are absolute paths, INCLUDES the target's include directories in
# the compiler's order (its own, then those its links bring), DEPS the
# targets it links directly. cmake/PackageGraph.cmake writes it for the
# build; tests/package_graph/ holds small hand-written ones. TARGETS limits
# the check to the files of the named targets.
#
# Which target owns a header: every folder that holds sources of a library
# (or FOLDER, for a library without sources) belongs to that library; a
# folder with sources of executables only, to the executable. A file belongs
# to the owner of the nearest folder above it that has one; a file no target
# owns (a system or generated header) is not the graph's business.
#
# What a target's files are: its SOURCES and every header below the folders
# it owns that belongs to it (headers need not be listed as sources).
#
# An include is resolved as the compiler does: beside the including file
# first, then in INCLUDES in order. It is allowed when the owner of the
# header found is the target itself or one of its DEPS; a header whose name
# ends in _internal.h is private: only its own target includes it.
cmake_minimum_required(VERSION 3.25)

function(quillon_graph_target name type)
  cmake_parse_arguments(ARG "" "FOLDER" "SOURCES;INCLUDES;DEPS" ${ARGN})
  if(NOT type MATCHES "^(LIBRARY|EXECUTABLE)$")
    message(FATAL_ERROR "${DESCRIPTION}: target ${name}: LIBRARY or EXECUTABLE, not ${type}")
  endif()
  set_property(GLOBAL APPEND PROPERTY quillon_graph_targets ${name})
  set_property(GLOBAL PROPERTY quillon_graph_${name}_type ${type})
  set_property(GLOBAL PROPERTY quillon_graph_${name}_folder "${ARG_FOLDER}")
  set_property(GLOBAL PROPERTY quillon_graph_${name}_sources "${ARG_SOURCES}")
  set_property(GLOBAL PROPERTY quillon_graph_${name}_includes "${ARG_INCLUDES}")
  set_property(GLOBAL PROPERTY quillon_graph_${name}_deps "${ARG_DEPS}")
endfunction()

# The folders of a target's sources (and its FOLDER).
function(quillon_graph_folders name out)
  get_property(folders GLOBAL PROPERTY quillon_graph_${name}_folder)
  get_property(sources GLOBAL PROPERTY quillon_graph_${name}_sources)
  foreach(source ${sources})
    get_filename_component(folder ${source} DIRECTORY)
    list(APPEND folders ${folder})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

# A path as the errors show it: relative to QUILLON_GRAPH_ROOT.
function(quillon_graph_shown path out)
  if(QUILLON_GRAPH_ROOT)
    file(RELATIVE_PATH path ${QUILLON_GRAPH_ROOT} ${path})
  endif()
  set(${out} ${path} PARENT_SCOPE)
endfunction()

# Every folder gets one owner: libraries first, then executables for the
# folders no library holds. Two of a kind in one folder is an error (one
# folder, one library).
function(quillon_graph_assign_owners out)
  set(errors "")
  get_property(targets GLOBAL PROPERTY quillon_graph_targets)
  foreach(kind LIBRARY EXECUTABLE)
    set(claimed "")
    foreach(name ${targets})
      get_property(type GLOBAL PROPERTY quillon_graph_${name}_type)
      if(NOT type STREQUAL kind)
        continue()
      endif()
      quillon_graph_folders(${name} folders)
      foreach(folder ${folders})
        get_property(owner GLOBAL PROPERTY "quillon_graph_owner:${folder}")
        if(owner AND folder IN_LIST claimed AND NOT owner STREQUAL name)
          quillon_graph_shown(${folder} shown)
          list(APPEND errors "${shown} holds sources of both ${owner} and ${name}: a folder belongs to one \
target (give one of them a folder of its own)")
        elseif(NOT owner)
          set_property(GLOBAL PROPERTY "quillon_graph_owner:${folder}" ${name})
          list(APPEND claimed ${folder})
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(${out} "${errors}" PARENT_SCOPE)
endfunction()

# The target that owns a file: the owner of the nearest folder above it.
function(quillon_graph_owner file out)
  get_filename_component(folder ${file} DIRECTORY)
  while(TRUE)
    get_property(owner GLOBAL PROPERTY "quillon_graph_owner:${folder}")
    get_filename_component(parent ${folder} DIRECTORY)
    if(owner OR parent STREQUAL folder)
      break()
    endif()
    set(folder ${parent})
  endwhile()
  set(${out} "${owner}" PARENT_SCOPE)
endfunction()

# The file an include names, as the compiler finds it; empty if none.
function(quillon_graph_resolve including include dirs out)
  get_filename_component(here ${including} DIRECTORY)
  foreach(dir ${here} ${dirs})
    if(EXISTS ${dir}/${include} AND NOT IS_DIRECTORY ${dir}/${include})
      cmake_path(SET found NORMALIZE ${dir}/${include})
      set(${out} ${found} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

# "file:line: " for the first line of file that includes include.
function(quillon_graph_where file include out)
  file(READ ${file} content)
  string(FIND "${content}" "\"${include}\"" position)
  string(SUBSTRING "${content}" 0 ${position} head)
  string(REGEX REPLACE "[^\n]" "" newlines "${head}")
  string(LENGTH "${newlines}" line)
  math(EXPR line "${line} + 1")
  quillon_graph_shown(${file} shown)
  set(${out} "${shown}:${line}: " PARENT_SCOPE)
endfunction()

# The target's files: its sources and the headers it owns.
function(quillon_graph_files name out)
  get_property(files GLOBAL PROPERTY quillon_graph_${name}_sources)
  quillon_graph_folders(${name} folders)
  foreach(folder ${folders})
    get_property(owner GLOBAL PROPERTY "quillon_graph_owner:${folder}")
    if(NOT owner STREQUAL name)
      continue()
    endif()
    file(GLOB_RECURSE headers ${folder}/*.h ${folder}/*.hpp)
    foreach(header ${headers})
      quillon_graph_owner(${header} owner)
      if(owner STREQUAL name)
        list(APPEND files ${header})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES files)
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# The includes of target name that cross the graph, one error line each.
function(quillon_graph_check_target name out)
  get_property(includes GLOBAL PROPERTY quillon_graph_${name}_includes)
  get_property(deps GLOBAL PROPERTY quillon_graph_${name}_deps)
  quillon_graph_files(${name} files)
  set(errors "")
  foreach(file ${files})
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    foreach(line ${lines})
      if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
        continue()  # the rest of a line cut at a semicolon
      endif()
      set(include ${CMAKE_MATCH_1})
      quillon_graph_resolve(${file} ${include} "${includes}" header)
      if(NOT header)
        continue()
      endif()
      quillon_graph_owner(${header} owner)
      if(NOT owner OR owner STREQUAL name)
        continue()
      endif()
      if(header MATCHES "_internal\\.h$")
        set(error "a private header of ${owner} (named *_internal.h), included from ${name}")
      elseif(NOT owner IN_LIST deps)
        set(error "a header of ${owner}, which ${name} does not link: add ${owner} to what ${name} links \
(DEPS of quillon_package, or target_link_libraries), or remove the include")
      else()
        continue()
      endif()
      quillon_graph_where(${file} ${include} where)
      list(APPEND errors "${where}#include \"${include}\": ${error}")
    endforeach()
  endforeach()
  set(${out} "${errors}" PARENT_SCOPE)
endfunction()

if(NOT DESCRIPTION)
  message(FATAL_ERROR "usage: cmake -DDESCRIPTION=<file> [-DTARGETS=<names>] -P check_package_graph.cmake")
endif()
include(${DESCRIPTION})
get_property(all_targets GLOBAL PROPERTY quillon_graph_targets)
if(NOT TARGETS)
  set(TARGETS ${all_targets})
endif()
quillon_graph_assign_owners(all_errors)
foreach(name ${TARGETS})
  if(NOT name IN_LIST all_targets)
    message(FATAL_ERROR "${DESCRIPTION} describes no target ${name}")
  endif()
  quillon_graph_check_target(${name} errors)
  list(APPEND all_errors ${errors})
endforeach()
if(all_errors)
  list(LENGTH all_errors count)
  string(REPLACE ";" "\n" text "${all_errors}")
  message(NOTICE "${text}")
  message(FATAL_ERROR "${count} error(s) in the package graph: a target includes only its own headers and the "
                      "public headers of the targets it links directly")
endif()
