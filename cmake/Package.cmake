# The Debian package (`make package`, or cpack -G DEB in a build directory):
# what `cmake --install` installs (Install.cmake) under the prefix /usr, so
# that the configuration lives in /etc/zavi/ and the log beside the program
# in /var/log/zavi/. /etc/zavi/ZAVI.CFG is not shipped: zavicfg makes it,
# so no dpkg conffile ever competes with the setup program, and the postrm
# script removes what zavicfg and the generator made there on purge.

set(ZAVI_PACKAGE_MAINTAINER "The zavi developers <zavi@example.org>" CACHE STRING
  "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zavi)
set(CPACK_PACKAGE_VENDOR "The zavi developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ZAVI_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "who-is-on-line bulletin door for multi-node BBS hosts")
set(CPACK_PACKAGE_DESCRIPTION
  "zavi is a door for a multi-node bulletin-board host of the SPITFIRE kind:
started by the host on a node, it reads the host's drop file, node status file
and user file and writes a bulletin of who is on line, one row per node, as
plain text and as ANSI colour text in code page 437. zavicfg sets up its
configuration interactively, with a colour preview; zavi-view shows a bulletin
in a terminal as a caller sees it; zavi-web writes the same rows as a web page
and a JSON document, once or whenever the host's files change.")
set(CPACK_PACKAGE_HOMEPAGE_URL "")

# Install with DESTDIR under the package's own prefix, so that the links made
# at install time point where the files will be on the target system.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZAVI_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)

set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The Debian changelog and the lintian overrides belong to the package only,
# so they are added to the package's staging tree rather than installed by
# `make install`.
configure_file(packaging/changelog.Debian.in ${CMAKE_BINARY_DIR}/packaging/changelog.Debian @ONLY)
configure_file(packaging/package-only-files.cmake.in
  ${CMAKE_BINARY_DIR}/packaging/package-only-files.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_BINARY_DIR}/packaging/package-only-files.cmake)

include(CPack)
