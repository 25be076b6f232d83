# Writes OUTPUT, the version text alone, from HEADER (the generated
# version_text.h), when it changed.
#   cmake -DHEADER=... -DOUTPUT=... -P version_file.cmake
file(STRINGS "${HEADER}" line REGEX "#define QUILLON_VERSION_TEXT ")
string(REGEX REPLACE ".*QUILLON_VERSION_TEXT \"([^\"]*)\".*" "\\1" text "${line}")
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL "${text}\n")
  file(WRITE "${OUTPUT}" "${text}\n")
endif()
