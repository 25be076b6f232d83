# cmake -DFOLDER=<src/package> -DPACKAGE=<package> -P check_own_headers.cmake
#
# Fails when a source or header of FOLDER includes a project header ("...")
# other than PACKAGE's own ("<PACKAGE>/..."): a program that must stand alone
# stays alone.
file(GLOB sources ${FOLDER}/*.cpp ${FOLDER}/*.h)
if(NOT sources)
  message(FATAL_ERROR "no sources under ${FOLDER}")
endif()
foreach(source ${sources})
  file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${includes})
    if(NOT line MATCHES "\"${PACKAGE}/")
      message(FATAL_ERROR "${source}: ${line}: ${PACKAGE} includes only its own headers")
    endif()
  endforeach()
endforeach()
