# make package: the install as a Debian package, by CPack's DEB generator (HACKING.md says why),
# in the build folder of the preset package (build-package/, TRAVEKON_DEBIAN=ON), and the
# browser edition's folder as a tarball (the target web_tarball).
#
# The package is what cmake --install puts under /usr, with Debian's own documents: the copyright
# file and changelog.Debian.gz (TRAVEKON_DEBIAN also leaves out LICENSE, which the copyright file
# stands for). Its dependencies are what dpkg-shlibdeps finds the programs linked to, and SDL2,
# which the game opens itself when its window opens.

option(TRAVEKON_DEBIAN "the install as the Debian package has it (make package)" OFF)
set(TRAVEKON_MAINTAINER "TRAVEKON developers <travekon@travekon.invalid>" CACHE STRING
    "the package's Maintainer, \"Name <address>\"")
set(DEBIAN_VERSION ${PROJECT_VERSION}-1) # the package's first build of this version

if(TRAVEKON_DEBIAN)
  # the browser edition beside the package: make web's folder as one tarball with its checksums
  set(TRAVEKON_WEB_BUILD ${PROJECT_SOURCE_DIR}/build-web CACHE PATH "the browser edition's folder (make web) to pack")
  add_custom_target(web_tarball
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/web_tarball.sh ${TRAVEKON_WEB_BUILD} ${PROJECT_BINARY_DIR}
            travekon-web-${PROJECT_VERSION} ${TRAVEKON_RELEASE_DATE}
    COMMENT "the page's tarball travekon-web-${PROJECT_VERSION}.tar.gz" VERBATIM)
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # the changelog's date is the release's, as NEWS.md gives it
  execute_process(COMMAND date -u -R -d "${TRAVEKON_RELEASE_DATE} 00:00:00" OUTPUT_VARIABLE DEBIAN_DATE
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  configure_file(changelog.Debian.in ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian @ONLY)
  add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz
    COMMAND ${GZIP} -9nkf ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian)
  add_custom_target(debian_changelog ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME travekon)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # travekon_VERSION-1_ARCH.deb
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TRAVEKON_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TRAVEKON_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "stock-trading practice game on a candlestick chart
TRAVEKON shows an unnamed stock's history from a random day, one bar at
a time, on a candlestick chart with volume, moving averages and the RCI.
Buy and sell at the next bar's open or by limit orders, pay real
commission, sell short, and see how you do against simply holding the
stock: every game goes into a trade log and into the history of your
games.

The game comes with sample data and starts from the menu on it; dpac
turns price histories exported as CSV files into data sets of your own.")
# The libraries the programs link, as dpkg-shlibdeps finds them; SDL2 is opened by the game when
# its window opens, which no tool can see, so it is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0 (>= 2.0.12)")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR})
include(CPack)
