# vel_udev_rules_dir(<prefix> <override> <out_var>): the folder an installation with this
# prefix puts its udev rules in. udev reads its rules from lib/udev/rules.d under /usr (the
# distribution's) and from /etc/udev/rules.d (the administrator's), not from an arbitrary
# prefix: a /usr prefix gets /usr/lib/udev/rules.d, every other prefix /etc/udev/rules.d. A
# non-empty override wins, taken under the prefix when it is relative.
# Included by the install script too, where the prefix is the one of `cmake --install`.
function(vel_udev_rules_dir prefix override out_var)
  if(NOT "${override}" STREQUAL "")
    if(IS_ABSOLUTE "${override}")
      set(dir "${override}")
    else()
      set(dir "${prefix}/${override}")
    endif()
  else()
    string(REGEX REPLACE "(.)/+$" "\\1" trimmed "${prefix}")
    if(trimmed STREQUAL "/usr")
      set(dir "/usr/lib/udev/rules.d")
    else()
      set(dir "/etc/udev/rules.d")
    endif()
  endif()
  set(${out_var} "${dir}" PARENT_SCOPE)
endfunction()
