# Installing Lorvik on a Linux desktop and building its Debian package.
#
#   cmake --install build --prefix /usr/local     # straight from the build
#   cd build && cpack -G DEB                      # lorvik_<version>_<arch>.deb
#
# The program, the icon and the menu entry are installed by ui/; here the
# manual page, the README and the package description.

# Manual pages and the changelog are installed compressed, as Debian's
# policy wants them (gzip -9n: no name or time stamp, so the same bytes
# each time).
set(LORVIK_COMPRESSED ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${LORVIK_COMPRESSED})
foreach(source man/lorvik.1 man/lorvik-check.1 packaging/changelog)
  get_filename_component(name ${source} NAME)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${source})
  execute_process(COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/${source}
                  OUTPUT_FILE ${LORVIK_COMPRESSED}/${name}.gz
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
install(FILES ${LORVIK_COMPRESSED}/lorvik.1.gz ${LORVIK_COMPRESSED}/lorvik-check.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${LORVIK_COMPRESSED}/changelog.gz ${CMAKE_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
foreach(doc README.md docs/installation.md)
  install(FILES ${CMAKE_SOURCE_DIR}/${doc} DESTINATION ${CMAKE_INSTALL_DOCDIR})
endforeach()

# No comma in the name: a comma separates several contacts.
set(LORVIK_PACKAGE_MAINTAINER "Zquarna a.s. <lorvik@zquarna.invalid>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lorvik)
set(CPACK_PACKAGE_VENDOR "Zquarna, a.s.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Checks the payment data file for the bank before it is handed over")
# The long description, in lines of at most 80 characters (CPack puts the
# summary above it).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Lorvik checks the data file of payments and collections that a company
prepares for its bank: it joins the volumes, applies every rule of the
format and shows the protocol, the first errors with a marked excerpt of
the data or a recapitulation of counts and sums, which it can print.
Started with an input and an output file, it checks without a window for
batch jobs.")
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
