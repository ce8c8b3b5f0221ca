# Renders every SVG source of the skin twice, into two fresh folders, with the command line
# the build uses, and fails unless both generations, and the build's own pictures, are the
# same bytes.
#
#   cmake -DRSVG_CONVERT=<rsvg-convert> -DSOURCE_DIR=<svg folder> -DBUILT_DIR=<built pictures>
#         -DWORK_DIR=<scratch folder> -P CheckSkinPicturesReproducible.cmake
foreach(variable RSVG_CONVERT SOURCE_DIR BUILT_DIR WORK_DIR)
  if(NOT ${variable})
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()

file(GLOB sources ${SOURCE_DIR}/*.svg)
if(NOT sources)
  message(FATAL_ERROR "no SVG source in ${SOURCE_DIR}")
endif()

file(REMOVE_RECURSE ${WORK_DIR})
foreach(generation first second)
  file(MAKE_DIRECTORY ${WORK_DIR}/${generation})
  foreach(source IN LISTS sources)
    get_filename_component(name "${source}" NAME_WE)
    execute_process(
      COMMAND ${RSVG_CONVERT} --format png --output ${WORK_DIR}/${generation}/${name}.png
        ${source}
      RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "rendering ${source} failed: ${result}")
    endif()
  endforeach()
endforeach()

set(differing)
foreach(source IN LISTS sources)
  get_filename_component(name "${source}" NAME_WE)
  foreach(other ${WORK_DIR}/second/${name}.png ${BUILT_DIR}/${name}.png)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/first/${name}.png ${other}
      RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      list(APPEND differing ${other})
    endif()
  endforeach()
endforeach()
if(differing)
  message(FATAL_ERROR "pictures that differ from the first generation: ${differing}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
list(LENGTH sources count)
message(STATUS "${count} pictures, identical in both generations and in the build")
