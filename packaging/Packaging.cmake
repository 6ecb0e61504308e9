# Installing Lorvik on a Linux desktop and building its Debian package.
#
#   cmake --install build --prefix /usr/local     # straight from the build
#   cd build && cpack -G DEB                      # lorvik_<version>_<arch>.deb
#
# The program, the icon and the menu entry are installed by ui/; here the
# manual page, the README and the package description.

if(EXISTS ${CMAKE_SOURCE_DIR}/man/lorvik.1)
  install(FILES ${CMAKE_SOURCE_DIR}/man/lorvik.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
foreach(doc README.md docs/installation.md)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${doc})
    install(FILES ${CMAKE_SOURCE_DIR}/${doc} DESTINATION ${CMAKE_INSTALL_DOCDIR})
  endif()
endforeach()

set(LORVIK_PACKAGE_MAINTAINER "Zquarna, a.s. <lorvik@zquarna.invalid>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lorvik)
set(CPACK_PACKAGE_VENDOR "Zquarna, a.s.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Checks the payment data file for the bank before it is handed over")
set(CPACK_PACKAGE_DESCRIPTION
    "Lorvik checks the data file of payments and collections that a company prepares for its bank: \
it joins the volumes, applies every rule of the format and shows the protocol, the first errors \
with a marked excerpt of the data or a recapitulation of counts and sums, which it can print. \
Started with an input and an output file, it checks without a window for batch jobs.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LORVIK_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The shared libraries (Qt 6, the C++ runtime) are found by dpkg-shlibdeps;
# declared by hand: the X11/Wayland platform plugins of Qt, which the program
# loads at run time, and the fonts that stand in for "Courier New".
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(LORVIK_BUILD_UI)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation")
  # Czech texts of Qt's own file, print and message dialogs.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
endif()

include(CPack)
