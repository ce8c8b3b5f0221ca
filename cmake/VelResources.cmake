# Embedding files into a program as compiled resources.
#
# vel_embed_resources(<target> NAME <name> [INDEX <n>] FILE <path> [NAME ... FILE ...]...)
#
# Each NAME/FILE group links the file's bytes into <target> and registers them at start-up
# in the compiled-resource table (gp/CompiledResources.h): under the name alone, or under
# the name and the index when INDEX is given; a target embeds each key once. The bytes are
# read by the assembler when the target is built, and a change of the file rebuilds only
# the generated unit. Relative paths are taken from the calling folder. <target> must be an
# executable, a shared library or an object library: a static library would drop the
# unused registration object.

function(vel_embed_resources target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "STATIC_LIBRARY")
    message(FATAL_ERROR "vel_embed_resources: ${target} is a static library; embed into the program")
  endif()

  # Split the arguments into NAME [INDEX] FILE groups.
  set(names)
  set(indices)
  set(files)
  set(expect "NAME")
  set(name "")
  set(index "")
  while(ARGN)
    list(POP_FRONT ARGN keyword)
    if(NOT ARGN)
      message(FATAL_ERROR "vel_embed_resources: ${keyword} without a value")
    endif()
    list(POP_FRONT ARGN value)
    if(keyword STREQUAL "NAME" AND expect STREQUAL "NAME")
      if(value STREQUAL "")
        message(FATAL_ERROR "vel_embed_resources: empty NAME")
      endif()
      set(name "${value}")
      set(index "")
      set(expect "INDEX_OR_FILE")
    elseif(keyword STREQUAL "INDEX" AND expect STREQUAL "INDEX_OR_FILE")
      if(NOT value MATCHES "^[0-9]+$" OR value GREATER 4294967295)
        message(FATAL_ERROR "vel_embed_resources: INDEX ${value} is not an unsigned 32-bit number")
      endif()
      set(index "${value}")
      set(expect "FILE")
    elseif(keyword STREQUAL "FILE" AND expect MATCHES "FILE")
      get_filename_component(path "${value}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
      if(path MATCHES "[\"\\\\\n]")
        message(FATAL_ERROR "vel_embed_resources: unsupported character in path ${path}")
      endif()
      list(APPEND names "${name}")
      if(index STREQUAL "")
        list(APPEND indices "-")
      else()
        list(APPEND indices "${index}")
      endif()
      list(APPEND files "${path}")
      set(expect "NAME")
    else()
      message(FATAL_ERROR "vel_embed_resources: unexpected ${keyword} (expected ${expect})")
    endif()
  endwhile()
  if(NOT expect STREQUAL "NAME" OR NOT files)
    message(FATAL_ERROR "vel_embed_resources: every NAME needs a FILE")
  endif()

  # The first registration of a key wins at start-up, so a second one would be linked in
  # and never found: refuse it here.
  get_target_property(keys ${target} VEL_EMBED_RESOURCES_KEYS)
  if(NOT keys)
    set(keys)
  endif()
  list(LENGTH names count)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    list(GET names ${i} name)
    list(GET indices ${i} index)
    string(SHA1 key "${name}/${index}")
    if(key IN_LIST keys)
      if(index STREQUAL "-")
        message(FATAL_ERROR "vel_embed_resources: ${target} already embeds NAME ${name}")
      endif()
      message(FATAL_ERROR "vel_embed_resources: ${target} already embeds NAME ${name} INDEX ${index}")
    endif()
    list(APPEND keys "${key}")
  endforeach()
  set_property(TARGET ${target} PROPERTY VEL_EMBED_RESOURCES_KEYS "${keys}")

  # One generated unit per call.
  get_target_property(call ${target} VEL_EMBED_RESOURCES_CALLS)
  if(NOT call)
    set(call 0)
  endif()
  math(EXPR next "${call} + 1")
  set_target_properties(${target} PROPERTIES VEL_EMBED_RESOURCES_CALLS ${next})
  string(MAKE_C_IDENTIFIER "vel_res_${target}_${call}" prefix)

  set(blobs "")
  set(registrations "")
  list(LENGTH files count)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    list(GET names ${i} name)
    list(GET indices ${i} index)
    list(GET files ${i} path)
    set(sym "${prefix}_${i}")
    string(APPEND blobs
      "__asm__(\".pushsection .rodata.${sym},\\\"a\\\",@progbits\\n\"\n"
      "        \".globl ${sym}\\n.hidden ${sym}\\n.globl ${sym}_end\\n.hidden ${sym}_end\\n\"\n"
      "        \".balign 16\\n${sym}:\\n.incbin \\\"${path}\\\"\\n${sym}_end:\\n.popsection\\n\");\n"
      "extern \"C\" const std::byte ${sym}[];\n"
      "extern \"C\" const std::byte ${sym}_end[];\n")
    string(REPLACE "\\" "\\\\" literal "${name}")
    string(REPLACE "\"" "\\\"" literal "${literal}")
    set(key "vel::symbol(\"${literal}\", sizeof(\"${literal}\") - 1, vel::symbol::string_in_persistent_memory)")
    if(index STREQUAL "-")
      string(APPEND registrations
        "        vel::compiled_resources::register_resource(\n"
        "            ${key}, {${sym}, ${sym}_end});\n")
    else()
      string(APPEND registrations
        "        vel::compiled_resources::register_resource(\n"
        "            ${key}, ${index}u, {${sym}, ${sym}_end});\n")
    endif()
  endforeach()

  set(source "${CMAKE_CURRENT_BINARY_DIR}/${prefix}.cpp")
  file(CONFIGURE OUTPUT "${source}" @ONLY CONTENT
"// Generated by vel_embed_resources() for @target@; do not edit.
#include \"gp/CompiledResources.h\"

#include <cstddef>

@blobs@
namespace
{
struct Registrar
{
    Registrar()
    {
@registrations@    }
} const s_registrar;
} // namespace
")

  target_sources(${target} PRIVATE "${source}")
  set_source_files_properties("${source}" TARGET_DIRECTORY ${target}
    PROPERTIES OBJECT_DEPENDS "${files}")
  target_link_libraries(${target} PRIVATE vel_gp)
endfunction()

# vel_embed_default_font(<target>): embeds the framework's default font, resource "TTFd" 1
# (DejaVu Sans from fonts-dejavu-core), into a program that links vel_uia.
function(vel_embed_default_font target)
  find_file(VEL_DEFAULT_FONT DejaVuSans.ttf
    PATHS /usr/share/fonts/truetype/dejavu
    NO_DEFAULT_PATH)
  if(NOT VEL_DEFAULT_FONT)
    message(FATAL_ERROR "DejaVuSans.ttf not found in /usr/share/fonts/truetype/dejavu: "
      "install the Debian package fonts-dejavu-core (scripts/setup-debian)")
  endif()
  vel_embed_resources(${target} NAME TTFd INDEX 1 FILE "${VEL_DEFAULT_FONT}")
endfunction()
