# vel_udev_rules_dir for the prefixes an installation is made with, and the override.
# Run with -DVEL_CMAKE_DIR=<the project's cmake folder> -P.
cmake_minimum_required(VERSION 3.25)
include(${VEL_CMAKE_DIR}/VelUdevRulesDir.cmake)

# prefix | override | expected folder
set(cases
  "/usr||/usr/lib/udev/rules.d"
  "/usr/||/usr/lib/udev/rules.d"
  "/usr/local||/etc/udev/rules.d"
  "/opt/pq7r3||/etc/udev/rules.d"
  "/usr/lib||/etc/udev/rules.d"
  "/||/etc/udev/rules.d"
  "/usr/local|/usr/lib/udev/rules.d|/usr/lib/udev/rules.d"
  "/usr|/etc/udev/rules.d|/etc/udev/rules.d"
  "/opt/pq7r3|lib/udev/rules.d|/opt/pq7r3/lib/udev/rules.d")

set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 prefix)
  list(GET fields 1 override)
  list(GET fields 2 expected)
  vel_udev_rules_dir("${prefix}" "${override}" dir)
  if(NOT dir STREQUAL expected)
    string(APPEND failures "prefix '${prefix}', override '${override}': ${dir}, expected ${expected}\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
