# Fails when a C++ file of the tree differs from what clang-format makes of it with the
# tree's .clang-format. Run with -DSOURCE_DIR, -DCLANG_FORMAT and -DGIT (may be empty).
# A git checkout checks its tracked files, so build folders and stray files never count;
# without git, the .cpp and .h files of the source folders.
set(files "")
if(GIT)
  execute_process(COMMAND ${GIT} -C "${SOURCE_DIR}" ls-files -- "*.cpp" "*.h"
    RESULT_VARIABLE result OUTPUT_VARIABLE listed ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(result EQUAL 0)
    string(REPLACE "\n" ";" files "${listed}")
  endif()
endif()
if(NOT files)
  file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}"
    "${SOURCE_DIR}/sources/*.cpp" "${SOURCE_DIR}/sources/*.h"
    "${SOURCE_DIR}/tools/*.cpp" "${SOURCE_DIR}/tools/*.h"
    "${SOURCE_DIR}/tests/*.cpp" "${SOURCE_DIR}/tests/*.h"
    "${SOURCE_DIR}/bench/*.cpp" "${SOURCE_DIR}/bench/*.h")
endif()
list(LENGTH files count)
if(count EQUAL 0)
  message(FATAL_ERROR "no C++ files found under ${SOURCE_DIR}")
endif()

execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${files}
  WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "not clang-formatted (run clang-format -i on these files):\n${out}")
endif()
message(STATUS "${count} files clang-formatted")
