# Writes OUTPUT, a header holding the program version text: `git describe`
# of the source tree when it is a git checkout (the nearest tag, or the
# project version and the abbreviated commit when there is no tag, "-dirty"
# with uncommitted changes), the project version alone otherwise. Run at
# every build; the header is rewritten only when the text changes, so an
# unchanged version recompiles nothing.
#   cmake -DSOURCE_DIR=... -DOUTPUT=... -DPROJECT_VERSION=... -P version_text.cmake
set(text "${PROJECT_VERSION}")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} describe --tags --dirty
                  WORKING_DIRECTORY ${SOURCE_DIR} OUTPUT_VARIABLE described
                  RESULT_VARIABLE tagged OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(tagged EQUAL 0 AND described)
    set(text "${described}")
  else()
    execute_process(COMMAND ${GIT_EXECUTABLE} describe --always --dirty --abbrev=10
                    WORKING_DIRECTORY ${SOURCE_DIR} OUTPUT_VARIABLE commit
                    RESULT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(found EQUAL 0 AND commit)
      set(text "${PROJECT_VERSION}-g${commit}")
    endif()
  endif()
endif()
set(content "// Generated at build time by cmake/version_text.cmake; do not edit.\n#pragma once\n#define QUILLON_VERSION_TEXT \"${text}\"\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL content)
  file(WRITE "${OUTPUT}" "${content}")
endif()
