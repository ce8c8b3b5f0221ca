# Compiler settings shared by every target of our own. Third-party headers come in as
# SYSTEM includes, so the warnings below apply to our code only.

if(VEL_SANITIZE)
  set(VEL_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${VEL_SANITIZER_FLAGS})
  add_link_options(${VEL_SANITIZER_FLAGS})
endif()

# The fuzz build: libFuzzer's coverage on every target, the sanitizers as in VEL_SANITIZE.
if(VEL_FUZZ)
  set(VEL_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(-fsanitize=fuzzer-no-link ${VEL_SANITIZER_FLAGS})
  add_link_options(${VEL_SANITIZER_FLAGS})
endif()

# vel_target_defaults(<target>): warnings as errors, shadowed names among them.
function(vel_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Werror)
endfunction()

# vel_add_library(<name> DIR <folder> [PLATFORM_TARGET <platform-name>])
#   <name>            the static library of the portable sources, <folder>/*.cpp.
#   DIR <folder>      the library's folder; its platform half is <folder>/linux/*.cpp.
#                     Headers sit beside their sources; the include root is VEL_INCLUDE_ROOT.
#   PLATFORM_TARGET   makes the platform half a target of its own, <platform-name>, an object
#                     library that links <name> publicly. <name> does not name its half, so a
#                     test can run the portable code on a stand-in half instead. A program
#                     (or test executable) links <platform-name> directly: its objects then
#                     sit on the link line ahead of the <name> archive, which resolves their
#                     calls into the portable code, while the portable code's calls into the
#                     half find them already there. Libraries link <name>, never the half,
#                     whose objects reach only the targets that link it directly.
#                     Without PLATFORM_TARGET both halves form <name>.
# Link each target's third-party libraries with target_link_libraries afterwards.
function(vel_add_library name)
  cmake_parse_arguments(ARG "" "DIR;PLATFORM_TARGET" "" ${ARGN})
  file(GLOB portable_sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  file(GLOB platform_sources CONFIGURE_DEPENDS ${ARG_DIR}/linux/*.cpp)
  if(ARG_PLATFORM_TARGET)
    add_library(${name} STATIC ${portable_sources})
    add_library(${ARG_PLATFORM_TARGET} OBJECT ${platform_sources})
    target_include_directories(${ARG_PLATFORM_TARGET} PUBLIC ${VEL_INCLUDE_ROOT})
    target_link_libraries(${ARG_PLATFORM_TARGET} PUBLIC ${name})
    vel_target_defaults(${ARG_PLATFORM_TARGET})
  else()
    add_library(${name} STATIC ${portable_sources} ${platform_sources})
  endif()
  target_include_directories(${name} PUBLIC ${VEL_INCLUDE_ROOT})
  vel_target_defaults(${name})
endfunction()

# vel_add_test_suite(<name> DIR <folder> LIBS <libs...> [ENVIRONMENT <k=v>...]
#                    [TIMEOUT <s>] [WHOLE_TIMEOUT <s>]):
# one GoogleTest executable made of every .cpp in <folder>, registered with CTest case by
# case (each bounded by TIMEOUT when given) and once more whole (<name>.whole_shuffled,
# bounded by WHOLE_TIMEOUT, 600 s unless given).
function(vel_add_test_suite name)
  cmake_parse_arguments(ARG "" "DIR;TIMEOUT;WHOLE_TIMEOUT" "LIBS;ENVIRONMENT" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  vel_target_defaults(${name})
  set(env ${ARG_ENVIRONMENT})
  if(VEL_SANITIZE)
    list(APPEND env "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  endif()
  # Test names without the parameter's bytes: a struct parameter prints as a memory dump
  # (addresses, padding), which would give a test another name in every build.
  set(case_properties LABELS ${name})
  if(ARG_TIMEOUT)
    list(APPEND case_properties TIMEOUT ${ARG_TIMEOUT})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES
    PROPERTIES ${case_properties})
  # gtest_discover_tests would split a list-valued ENVIRONMENT into separate properties, so
  # the environment is set by a CTest script that runs after the discovered tests are known.
  if(env)
    set(env_script ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
    file(WRITE ${env_script}
      "if(${name}_TESTS)\n"
      "  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT \"${env}\")\n"
      "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_script})
  endif()
  # The whole executable as one process, in an order of its own each run (the seed is in the
  # output): each discovered case runs alone, which hides a test that depends on what another
  # left behind.
  add_test(NAME ${name}.whole_shuffled COMMAND ${name} --gtest_shuffle)
  if(NOT ARG_WHOLE_TIMEOUT)
    set(ARG_WHOLE_TIMEOUT 600)
  endif()
  set_tests_properties(${name}.whole_shuffled PROPERTIES LABELS ${name} TIMEOUT ${ARG_WHOLE_TIMEOUT})
  if(env)
    set_tests_properties(${name}.whole_shuffled PROPERTIES ENVIRONMENT "${env}")
  endif()
endfunction()

# Environment of test executables that use the simulated USB controller: every process that
# touches the umockdev testbed runs under its preload, which a sanitizer runtime must accept.
set(VEL_UMOCKDEV_TEST_ENVIRONMENT "LD_PRELOAD=libumockdev-preload.so.0")
if(VEL_SANITIZE)
  list(APPEND VEL_UMOCKDEV_TEST_ENVIRONMENT "ASAN_OPTIONS=verify_asan_link_order=0")
endif()
