# Configures the image-only project with images of several sizes: only an image of exactly
# the firmware's size may be taken. Run with -DPROJECT_DIR, -DVEL_CMAKE_DIR and -DWORK_DIR.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

# name: the case, image: the path given, expect_ok: whether it is taken, pattern: what the
# output must say.
function(check_image name image expect_ok pattern)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S "${PROJECT_DIR}" -B "${WORK_DIR}/${name}"
      "-DVEL_CMAKE_DIR=${VEL_CMAKE_DIR}" "-DPQ7R3_FIRMWARE_IMAGE=${image}"
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expect_ok AND NOT result EQUAL 0)
    message(SEND_ERROR "${name}: configuring failed:\n${out}")
  elseif(NOT expect_ok AND result EQUAL 0)
    message(SEND_ERROR "${name}: configuring took the image:\n${out}")
  elseif(NOT out MATCHES "${pattern}")
    message(SEND_ERROR "${name}: output lacks '${pattern}':\n${out}")
  endif()
endfunction()

# Files of 223,475, 223,476 and 223,477 bytes (the content does not matter to the check).
string(REPEAT "0123456789abcdef" 13967 block) # 223,472 bytes
foreach(size 223475 223476 223477)
  math(EXPR extra "${size} - 223472")
  string(SUBSTRING "vwxyz" 0 ${extra} tail)
  file(WRITE "${WORK_DIR}/image-${size}.bin" "${block}${tail}")
endforeach()

# CMake wraps its messages, so words may stand on two lines.
set(gap "[ \t\n]+")
check_image(short "${WORK_DIR}/image-223475.bin" FALSE "has${gap}223475${gap}bytes")
check_image(long "${WORK_DIR}/image-223477.bin" FALSE "has${gap}223477${gap}bytes")
check_image(missing "${WORK_DIR}/no-such-image.bin" FALSE "no${gap}such${gap}file")
check_image(directory "${WORK_DIR}" FALSE "no${gap}such${gap}file")
check_image(exact "${WORK_DIR}/image-223476.bin" TRUE "Configuring done")
