# The Debian package: `cpack -G DEB` in the build folder makes
# ravo_<version>_<arch>.deb of everything `cmake --install` puts in place,
# under /usr, with the libraries it needs computed by dpkg-shlibdeps.
set(RAVO_PACKAGE_MAINTAINER "ravo developers <ravo@example.org>"
  CACHE STRING "The maintainer named in the Debian package")

# Debian wants the manual page and the change log compressed, and both with
# the copyright file in the package's documentation folder.
set(RAVO_MANUAL_GZ ${CMAKE_BINARY_DIR}/ravo.1.gz)
set(RAVO_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${RAVO_MANUAL_GZ} ${RAVO_CHANGELOG_GZ}
  COMMAND sh -c "gzip -9n -c \"$0\" > \"$1\"" ${CMAKE_SOURCE_DIR}/docs/ravo.1 ${RAVO_MANUAL_GZ}
  COMMAND sh -c "gzip -9n -c \"$0\" > \"$1\"" ${CMAKE_SOURCE_DIR}/packaging/changelog ${RAVO_CHANGELOG_GZ}
  DEPENDS docs/ravo.1 packaging/changelog VERBATIM)
add_custom_target(ravo_compressed_docs ALL DEPENDS ${RAVO_MANUAL_GZ} ${RAVO_CHANGELOG_GZ})
install(FILES ${RAVO_MANUAL_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${RAVO_CHANGELOG_GZ} packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ravo)
set(CPACK_PACKAGE_VERSION ${RAVO_VERSION})
set(CPACK_PACKAGE_CONTACT ${RAVO_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libravo.so in a library folder: a shlibs file for the packages built on
# it, and ldconfig run by trigger once dpkg is done.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/triggers)
if(RAVO_PYTHON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "python3 (>= ${Python_VERSION_MAJOR}.${Python_VERSION_MINOR}), python3 (<< ${Python_VERSION_MAJOR}.${Python_VERSION_MINOR}.99)")
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "graphics and model interchange of piping stress models")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "ravo lists and draws piping models on a text screen, plots them as HP-GL,
and converts them between model databases, neutral files, Sketchmod and
AutoCAD script files, pictures, SVG, JSON, 3D DXF and glTF, with a screen
or without (ravo --convert). The package also holds the C++ library
libravo.so with its header and CMake package, and the Python module ravo.")
include(CPack)
