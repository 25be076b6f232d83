# stationconv converts a station's export into raw data files and shares no
# code with quillon: it links only its own library. (With the package graph's
# check, cmake/PackageGraph.cmake, its sources then include only their own
# headers: the test Stationconv.IncludesOnlyItsOwnHeaders.)
foreach(target stationconv stationconv_lib)
  get_target_property(links ${target} LINK_LIBRARIES)
  if(links)
    list(REMOVE_ITEM links stationconv_lib)
    if(links)
      message(FATAL_ERROR "${target} links ${links}: stationconv must not use quillon's packages")
    endif()
  endif()
endforeach()
