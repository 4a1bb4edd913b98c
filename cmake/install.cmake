# What installs with the game, by the freedesktop and Debian conventions for games: the binary in
# games/ under the prefix, the menu entry, icons drawn by the game itself, the manual page, the
# AppStream metainfo and the documents; and the Debian package made from the same rules
# (scripts/package runs cpack). Included by the top-level CMakeLists.txt once the programs exist.
set(KORVANEL_GAMES_DIR games CACHE STRING "Where the binary installs, relative to the prefix")
# The project has no public home yet: these two name a placeholder until it has one.
set(KORVANEL_HOMEPAGE "https://korvanel.example.org" CACHE STRING "The project's web page")
set(KORVANEL_APPSTREAM_ID "org.example.korvanel" CACHE STRING "The AppStream component id (reverse DNS of the home)")

set(KORVANEL_DESKTOP_OUT ${CMAKE_BINARY_DIR}/desktop)
set(KORVANEL_ICON_SIZES 16 32 48 64 128 256)

# The icons are a corner of the game's own board: the headless runner plays desktop/screenshot.keys
# and shoots the screen (also the AppStream screenshot); iconcrop cuts out the closed box at the
# top left of the 5 x 5 board, spots (120, 160) to (160, 200), with 12 pixels of board around it.
add_executable(iconcrop tools/iconcrop.cpp)
target_link_libraries(iconcrop PRIVATE PNG::PNG)
target_compile_options(iconcrop PRIVATE ${KORVANEL_WARNINGS})
set(icon_files "")
foreach(size ${KORVANEL_ICON_SIZES})
  list(APPEND icon_files ${KORVANEL_DESKTOP_OUT}/korvanel-${size}.png)
endforeach()
add_custom_command(
  OUTPUT ${KORVANEL_DESKTOP_OUT}/screenshot.png ${icon_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KORVANEL_DESKTOP_OUT}
  COMMAND korvanel-headless ${CMAKE_SOURCE_DIR}/desktop/screenshot.keys --shots ${KORVANEL_DESKTOP_OUT}
  COMMAND iconcrop ${KORVANEL_DESKTOP_OUT}/screenshot.png 108 148 64 ${KORVANEL_DESKTOP_OUT} ${KORVANEL_ICON_SIZES}
  DEPENDS korvanel-headless iconcrop ${CMAKE_SOURCE_DIR}/desktop/screenshot.keys
  COMMENT "Drawing the icons and the screenshot with the headless runner"
  VERBATIM)

configure_file(desktop/korvanel.6.in ${KORVANEL_DESKTOP_OUT}/korvanel.6 @ONLY)
configure_file(desktop/korvanel.metainfo.xml.in ${KORVANEL_DESKTOP_OUT}/${KORVANEL_APPSTREAM_ID}.metainfo.xml @ONLY)
# Debian compresses manual pages and changelogs, without a time stamp (-n) so builds repeat.
add_custom_command(
  OUTPUT ${KORVANEL_DESKTOP_OUT}/korvanel.6.gz ${KORVANEL_DESKTOP_OUT}/changelog.gz
  COMMAND gzip -9nkf ${KORVANEL_DESKTOP_OUT}/korvanel.6
  COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/desktop/changelog > ${KORVANEL_DESKTOP_OUT}/changelog.gz
  DEPENDS ${KORVANEL_DESKTOP_OUT}/korvanel.6 ${CMAKE_SOURCE_DIR}/desktop/changelog)
add_custom_command(
  OUTPUT ${KORVANEL_DESKTOP_OUT}/copyright
  COMMAND ${CMAKE_COMMAND} -DHEAD=${CMAKE_SOURCE_DIR}/desktop/copyright.in -DLICENSE=${CMAKE_SOURCE_DIR}/LICENSE
    -DHOMEPAGE=${KORVANEL_HOMEPAGE} -DOUT=${KORVANEL_DESKTOP_OUT}/copyright -P ${CMAKE_SOURCE_DIR}/desktop/copyright.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/desktop/copyright.in ${CMAKE_SOURCE_DIR}/desktop/copyright.cmake ${CMAKE_SOURCE_DIR}/LICENSE
  VERBATIM)
add_custom_target(korvanel-desktop-files ALL DEPENDS ${icon_files} ${KORVANEL_DESKTOP_OUT}/korvanel.6.gz
  ${KORVANEL_DESKTOP_OUT}/changelog.gz ${KORVANEL_DESKTOP_OUT}/copyright)

install(TARGETS korvanel RUNTIME DESTINATION ${KORVANEL_GAMES_DIR})
# The menu entry names the binary by its full path, which is known only once the prefix is: it is
# written when installing (a games/ folder is not on every PATH, root's for one).
install(CODE "
  set(KORVANEL_EXEC \"\${CMAKE_INSTALL_PREFIX}/${KORVANEL_GAMES_DIR}/korvanel\")
  configure_file(\"${CMAKE_SOURCE_DIR}/desktop/korvanel.desktop.in\" \"${KORVANEL_DESKTOP_OUT}/korvanel.desktop\" @ONLY)
")
install(FILES ${KORVANEL_DESKTOP_OUT}/korvanel.desktop DESTINATION share/applications)
foreach(size ${KORVANEL_ICON_SIZES})
  install(FILES ${KORVANEL_DESKTOP_OUT}/korvanel-${size}.png
    DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME korvanel.png)
endforeach()
install(FILES ${KORVANEL_DESKTOP_OUT}/korvanel.6.gz DESTINATION share/man/man6)
install(FILES ${KORVANEL_DESKTOP_OUT}/${KORVANEL_APPSTREAM_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES README.md LICENSE NOTICE ${KORVANEL_DESKTOP_OUT}/copyright ${KORVANEL_DESKTOP_OUT}/changelog.gz
  DESTINATION share/doc/korvanel)

# The Debian package: the same install rules, run by cpack into /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvanel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "KORVANEL developers <korvanel@example.org>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KORVANEL_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # run-time dependencies from dpkg-shlibdeps
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "spots and boxes for two players, or one against the computer")
# cpack puts the summary above this as the first line of the package's description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A full-screen game of spots and boxes on a 640 x 480 screen of 16 colours.
On a square grid of 5 x 5, 7 x 7 or 9 x 9 spots the players take turns
joining two neighbouring spots, typing each end as a letter and a digit;
whoever closes a box writes his initial in it, scores a point and moves
again. Play against a friend at the same keyboard, or against the
computer.")
include(CPack)
