# The controller firmware image the build carries. PQ7R3_FIRMWARE_IMAGE names the maker's
# image, which must have exactly PQ7R3_FIRMWARE_IMAGE_SIZE bytes; without it the build makes
# a deterministic test image of that size, which no real controller accepts.
# Results for later targets:
#   PQ7R3_FIRMWARE_IMAGE_FILE     absolute path of the image to embed
#   PQ7R3_FIRMWARE_IMAGE_IS_TEST  ON when that is the generated test image
#   vel_firmware_image            target that makes the file (add_dependencies on it)

set(PQ7R3_FIRMWARE_IMAGE "" CACHE FILEPATH
  "The controller maker's firmware image (exactly 223,476 bytes); empty builds a test image")
set(PQ7R3_FIRMWARE_IMAGE_SIZE 223476)

if(PQ7R3_FIRMWARE_IMAGE)
  get_filename_component(image "${PQ7R3_FIRMWARE_IMAGE}" ABSOLUTE)
  if(NOT EXISTS "${image}" OR IS_DIRECTORY "${image}")
    message(FATAL_ERROR "PQ7R3_FIRMWARE_IMAGE: no such file: ${image}")
  endif()
  file(SIZE "${image}" image_size)
  if(NOT image_size EQUAL PQ7R3_FIRMWARE_IMAGE_SIZE)
    message(FATAL_ERROR "PQ7R3_FIRMWARE_IMAGE: ${image} has ${image_size} bytes; "
      "the controller firmware has exactly ${PQ7R3_FIRMWARE_IMAGE_SIZE}")
  endif()
  set(PQ7R3_FIRMWARE_IMAGE_FILE "${image}")
  set(PQ7R3_FIRMWARE_IMAGE_IS_TEST OFF)
  add_custom_target(vel_firmware_image)
else()
  message(WARNING
    "\n  No controller firmware given (-DPQ7R3_FIRMWARE_IMAGE=<file>).\n"
    "  This build carries a GENERATED TEST IMAGE of ${PQ7R3_FIRMWARE_IMAGE_SIZE} bytes.\n"
    "  It is for the simulated controller only; never flash it onto real hardware.\n")
  set(PQ7R3_FIRMWARE_IMAGE_FILE "${CMAKE_BINARY_DIR}/firmware/PelmarSorvelQ7R3-test.bin")
  set(PQ7R3_FIRMWARE_IMAGE_IS_TEST ON)
  add_executable(vel_make_test_image ${CMAKE_SOURCE_DIR}/tools/firmware-image/MakeTestImage.cpp)
  vel_target_defaults(vel_make_test_image)
  set_target_properties(vel_make_test_image PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/firmware)
  add_custom_command(OUTPUT ${PQ7R3_FIRMWARE_IMAGE_FILE}
    COMMAND vel_make_test_image ${PQ7R3_FIRMWARE_IMAGE_FILE} ${PQ7R3_FIRMWARE_IMAGE_SIZE}
    DEPENDS vel_make_test_image
    COMMENT "Generating the test firmware image (${PQ7R3_FIRMWARE_IMAGE_SIZE} bytes)"
    VERBATIM)
  add_custom_target(vel_firmware_image DEPENDS ${PQ7R3_FIRMWARE_IMAGE_FILE})
endif()
