# Runs one dfu-util session under q7r3-sim and checks dfu-util's output and the simulator's
# report. Variables (-D): SIM, REPORT, SIM_ARGS, COMMAND (lists), EXPECT_EXIT,
# EXPECT_OUTPUT, REJECT_OUTPUT, EXPECT_REPORT (lists of regular expressions, items separated
# by "^^"), and
# IMAGE_IS_EXPECTED (ON: the received image has the expected image's length and CRC-32).

foreach(var SIM_ARGS COMMAND EXPECT_OUTPUT REJECT_OUTPUT EXPECT_REPORT REJECT_REPORT)
  string(REPLACE "^^" ";" ${var} "${${var}}")
endforeach()

file(REMOVE "${REPORT}")
execute_process(
  COMMAND ${SIM} --report ${REPORT} ${SIM_ARGS} -- ${COMMAND}
  OUTPUT_VARIABLE output ERROR_VARIABLE output
  RESULT_VARIABLE exit_code
  TIMEOUT 60)
message("${output}")
if(NOT EXISTS "${REPORT}")
  message(FATAL_ERROR "q7r3-sim wrote no report")
endif()
file(READ "${REPORT}" report)

set(failures "")
if(DEFINED EXPECT_EXIT AND NOT exit_code STREQUAL "${EXPECT_EXIT}")
  string(APPEND failures "exit status ${exit_code}, expected ${EXPECT_EXIT}\n")
endif()
foreach(re IN LISTS EXPECT_OUTPUT)
  if(NOT output MATCHES "${re}")
    string(APPEND failures "output lacks /${re}/\n")
  endif()
endforeach()
foreach(re IN LISTS REJECT_OUTPUT)
  if(output MATCHES "${re}")
    string(APPEND failures "output has /${re}/\n")
  endif()
endforeach()
foreach(re IN LISTS EXPECT_REPORT)
  if(NOT report MATCHES "${re}")
    string(APPEND failures "report lacks /${re}/\n")
  endif()
endforeach()
foreach(re IN LISTS REJECT_REPORT)
  if(report MATCHES "${re}")
    string(APPEND failures "report has /${re}/\n")
  endif()
endforeach()
if(IMAGE_IS_EXPECTED)
  string(REGEX MATCH "\nimage ([0-9]+ bytes crc32 [0-9a-f]+)" image_line "${report}")
  set(received "${CMAKE_MATCH_1}")
  string(REGEX MATCH "\nexpected ([0-9]+ bytes crc32 [0-9a-f]+)" expected_line "${report}")
  set(expected "${CMAKE_MATCH_1}")
  if(received STREQUAL "" OR NOT received STREQUAL expected)
    string(APPEND failures "received image '${received}' is not the expected '${expected}'\n")
  endif()
endif()

if(failures)
  message(FATAL_ERROR "${failures}--- report ---\n${report}")
endif()
