# The Debian package, built by "cpack -G DEB" (tools/package.sh). Configure
# with CMAKE_INSTALL_PREFIX=/usr: the help viewer finds its help file by the
# path the build gives it, and the desktop entry names the program by the
# install prefix.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelmor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Pelmor developers <pelmor@example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL ${PELMOR_HOMEPAGE})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "open a document with a program chosen from a remembered list")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Pelmor keeps, for every document extension, an ordered list of programs.
Hand it a document, pick one of the programs remembered for the document's
extension, and press Enter: the program starts with the document, in the
document's folder. Moving a program to the top of its list makes the next
document of that kind one key away.

An empty list offers the desktop's own programs for the document's type, and
console programs start in a terminal.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends names the libraries the binaries link, found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
# The install rules run with DESTDIR pointing into the package and the prefix
# as the system will see it, so the desktop entry names /usr/bin/pelmor.
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})

find_program(PELMOR_DPKG dpkg)
if(PELMOR_DPKG)
  execute_process(COMMAND ${PELMOR_DPKG} --print-architecture
                  OUTPUT_VARIABLE PELMOR_DEB_ARCH
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${PELMOR_DEB_ARCH})
  set(CPACK_DEBIAN_FILE_NAME
      "pelmor_${PROJECT_VERSION}_${PELMOR_DEB_ARCH}.deb")
endif()
include(CPack)
