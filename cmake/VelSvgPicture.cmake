# Pictures made at build time from SVG sources kept in the tree (no picture is committed).
#
# vel_svg_picture(<output.png> SOURCE <file.svg> [WIDTH <px>] [HEIGHT <px>])
#
# Adds the command that renders the source with rsvg-convert (Debian librsvg2-bin) into the
# output; list the outputs in a custom target's DEPENDS to have them built. Without a size
# the picture gets the source's own. The output is a plain function of the source and the
# size: rsvg-convert writes no time stamp, so two builds give identical bytes.
find_program(VEL_RSVG_CONVERT rsvg-convert)

function(vel_svg_picture output)
  cmake_parse_arguments(ARG "" "SOURCE;WIDTH;HEIGHT" "" ${ARGN})
  if(NOT ARG_SOURCE)
    message(FATAL_ERROR "vel_svg_picture: ${output} needs a SOURCE")
  endif()
  if(NOT VEL_RSVG_CONVERT)
    message(FATAL_ERROR "rsvg-convert not found: install the Debian package librsvg2-bin "
      "(scripts/setup-debian)")
  endif()
  get_filename_component(source "${ARG_SOURCE}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(folder "${output}" DIRECTORY)
  set(size)
  if(ARG_WIDTH)
    list(APPEND size --width ${ARG_WIDTH})
  endif()
  if(ARG_HEIGHT)
    list(APPEND size --height ${ARG_HEIGHT})
  endif()
  add_custom_command(OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}"
    COMMAND ${VEL_RSVG_CONVERT} --format png ${size} --output "${output}" "${source}"
    DEPENDS "${source}"
    COMMENT "Rendering ${output}"
    VERBATIM)
endfunction()
