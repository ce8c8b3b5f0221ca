# Configures and builds the platform-target project, then runs its programs: each must
# print the text the portable side makes with the half it linked. Run with -DPROJECT_DIR,
# -DVEL_CMAKE_DIR, -DWORK_DIR and -DCXX (the compiler).
file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -S "${PROJECT_DIR}" -B "${WORK_DIR}" "-DVEL_CMAKE_DIR=${VEL_CMAKE_DIR}"
    "-DCMAKE_CXX_COMPILER=${CXX}"
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "configuring failed:\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build "${WORK_DIR}"
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "building failed:\n${out}")
endif()
foreach(case "split_program;linux half" "stand_in_program;stand-in half"
    "layered_program;linux half!" "whole_program;linux half")
  list(GET case 0 program)
  list(GET case 1 half)
  execute_process(COMMAND "${WORK_DIR}/${program}" RESULT_VARIABLE result OUTPUT_VARIABLE out)
  if(NOT result EQUAL 0 OR NOT out STREQUAL "portable greeting, ${half}\n")
    message(FATAL_ERROR "${program} exited with ${result} and printed '${out}'")
  endif()
endforeach()
