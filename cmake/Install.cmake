# What `cmake --install` (and so `make install` and the package) puts where.
#
#   PREFIX/lib/zavi/zavi          the generator itself
#   PREFIX/lib/zavi/ZAVI.CFG      link to SYSCONFDIR/zavi/ZAVI.CFG
#   PREFIX/lib/zavi/ZAVI.ERR      link to LOCALSTATEDIR/log/zavi/ZAVI.ERR
#   PREFIX/lib/zavi/zavi-dosemu   wrapper for a host in dosemu2
#   PREFIX/bin/zavi               link to ../lib/zavi/zavi
#   PREFIX/bin/zavicfg, PREFIX/bin/zavi-view, PREFIX/bin/zavi-web
#   PREFIX/share/man/man1, man5   the manual pages, compressed
#   PREFIX/share/doc/zavi         guides, host interface, licence, changes,
#                                 the zavi-web systemd unit (examples/)
#   SYSCONFDIR/zavi/, LOCALSTATEDIR/log/zavi/   empty directories
#
# The generator looks for its configuration beside its own file, after links,
# so through PREFIX/bin/zavi it reads PREFIX/lib/zavi/ZAVI.CFG, which leads to
# the configuration directory. Its log beside the program (used only when the
# configuration cannot be opened) leads to the log directory the same way, so
# that a run never writes below PREFIX. SYSCONFDIR and LOCALSTATEDIR follow
# the GNU rule at install time, for the prefix then in force: /etc and /var
# for /usr, /etc/opt/P and /var/opt/P for /opt/P, PREFIX/etc and PREFIX/var
# otherwise; an absolute CMAKE_INSTALL_SYSCONFDIR or CMAKE_INSTALL_LOCALSTATEDIR
# given to CMake wins.

include(GNUInstallDirs)

set(ZAVI_INSTALL_PROGRAM_DIR "lib/zavi" CACHE STRING
  "Directory, below the prefix, of the generator and the links beside it")

install(TARGETS zavi RUNTIME DESTINATION ${ZAVI_INSTALL_PROGRAM_DIR})
install(PROGRAMS scripts/zavi-dosemu DESTINATION ${ZAVI_INSTALL_PROGRAM_DIR})
install(TARGETS zavicfg zavi-view zavi-web RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages, compressed as Debian installs them; man reads them either way.
set(zavi_manual_pages docs/man/zavi.1 docs/man/zavicfg.1 docs/man/zavi-view.1 docs/man/zavi-web.1
  docs/man/zavi.cfg.5)
set(zavi_compressed_pages "")
foreach(page ${zavi_manual_pages})
  get_filename_component(page_name ${page} NAME)
  string(REGEX REPLACE ".*\\." "" section ${page_name})
  set(compressed ${CMAKE_BINARY_DIR}/man/${page_name}.gz)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/${page} > ${compressed}
    DEPENDS ${CMAKE_SOURCE_DIR}/${page}
    VERBATIM)
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  list(APPEND zavi_compressed_pages ${compressed})
endforeach()

set(zavi_changelog ${CMAKE_BINARY_DIR}/doc/changelog.gz)
add_custom_command(
  OUTPUT ${zavi_changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
  COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/CHANGELOG > ${zavi_changelog}
  DEPENDS ${CMAKE_SOURCE_DIR}/CHANGELOG
  VERBATIM)
add_custom_target(zavi_installed_documents ALL DEPENDS ${zavi_compressed_pages} ${zavi_changelog})

set(zavi_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/zavi)
install(FILES README.md docs/linux.md docs/web.md docs/host-interface.md docs/setup-files.md
  docs/bad-input.md ${zavi_changelog} DESTINATION ${zavi_doc_dir})
install(FILES docs/examples/zavi-web.service DESTINATION ${zavi_doc_dir}/examples)
# The machine-readable copyright of the Debian package serves every install.
install(FILES debian/copyright DESTINATION ${zavi_doc_dir})

# The links and directories depend on the prefix of the install itself
# (cmake --install --prefix, or the package's /usr), so they are made then.
install(CODE "
  set(zavi_program_dir \"${ZAVI_INSTALL_PROGRAM_DIR}\")
  set(zavi_bin_dir \"${CMAKE_INSTALL_BINDIR}\")
  set(zavi_sysconf_setting \"${CMAKE_INSTALL_SYSCONFDIR}\")
  set(zavi_localstate_setting \"${CMAKE_INSTALL_LOCALSTATEDIR}\")
  include(\"${CMAKE_SOURCE_DIR}/cmake/InstallLinks.cmake\")
")
