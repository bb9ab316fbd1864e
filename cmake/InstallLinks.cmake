# Run by `cmake --install` (see Install.cmake) after the files are in place:
# makes the links beside the generator and the directories they lead to, for
# the prefix of this install. Expects zavi_program_dir, zavi_bin_dir,
# zavi_sysconf_setting and zavi_localstate_setting; honours DESTDIR.

string(REGEX REPLACE "(.)/+$" "\\1" zavi_prefix "${CMAKE_INSTALL_PREFIX}")

# The configuration and log directories for the prefix: the GNU rule for
# the system's configuration and state directories (SYSCONFDIR and
# LOCALSTATEDIR), with a directory of the programs' own in each. Below /opt/P
# the FHS already gives P its own /etc/opt/P and /var/opt/P.
function(zavi_system_dir setting system_dir subdir opt_subdir out_var)
  if(IS_ABSOLUTE "${setting}")
    set(dir "${setting}/${subdir}")
  elseif(zavi_prefix STREQUAL "/usr")
    set(dir "/${system_dir}/${subdir}")
  elseif(zavi_prefix MATCHES "^/opt/")
    set(dir "/${system_dir}${zavi_prefix}/${opt_subdir}")
  else()
    set(dir "${zavi_prefix}/${setting}/${subdir}")
  endif()
  string(REGEX REPLACE "/+$" "" dir "${dir}")
  set(${out_var} "${dir}" PARENT_SCOPE)
endfunction()

zavi_system_dir("${zavi_sysconf_setting}" etc zavi "" zavi_config_dir)
zavi_system_dir("${zavi_localstate_setting}" var log/zavi log zavi_log_dir)

# A symbolic link `link` (a path without DESTDIR) holding `target`. With
# KEEP_FILE, a file that is not a link already there is kept: it may be a
# configuration or a log made by hand, which an install must not destroy.
function(zavi_install_link link target)
  set(path "$ENV{DESTDIR}${link}")
  if(ARGN STREQUAL "KEEP_FILE" AND EXISTS "${path}" AND NOT IS_SYMLINK "${path}")
    message(WARNING "Kept ${path}: it is not a link; the installed generator uses it "
      "instead of ${target}.")
    return()
  endif()
  get_filename_component(parent "${path}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  file(REMOVE "${path}")
  file(CREATE_LINK "${target}" "${path}" SYMBOLIC)
  message(STATUS "Installing: ${path} -> ${target}")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${path}")
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()

set(zavi_full_program_dir "${zavi_prefix}/${zavi_program_dir}")
set(zavi_full_bin_dir "${zavi_prefix}/${zavi_bin_dir}")
file(RELATIVE_PATH zavi_program_from_bin "${zavi_full_bin_dir}" "${zavi_full_program_dir}/zavi")

zavi_install_link("${zavi_full_bin_dir}/zavi" "${zavi_program_from_bin}")
zavi_install_link("${zavi_full_program_dir}/ZAVI.CFG" "${zavi_config_dir}/ZAVI.CFG" KEEP_FILE)
zavi_install_link("${zavi_full_program_dir}/ZAVI.ERR" "${zavi_log_dir}/ZAVI.ERR" KEEP_FILE)

foreach(dir "${zavi_config_dir}" "${zavi_log_dir}")
  message(STATUS "Installing: $ENV{DESTDIR}${dir}/")
  file(MAKE_DIRECTORY "$ENV{DESTDIR}${dir}")
endforeach()
