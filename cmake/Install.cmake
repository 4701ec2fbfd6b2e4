# Installing the game (cmake --install) and packing it (cpack, a Debian package).
#
# The layout is fixed as <prefix>/bin and <prefix>/share, whatever GNUInstallDirs would say:
# the installed program finds its content pack at ../share/tether-race from its own folder.

install(TARGETS tether-race RUNTIME DESTINATION bin)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION share/tether-race)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/tether-race.desktop DESTINATION share/applications)
foreach(size IN ITEMS 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/tether-race-${size}.png
            DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME tether-race.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tether-race)
set(CPACK_PACKAGE_VENDOR "Tether Race developers")
set(CPACK_PACKAGE_CONTACT "Tether Race developers <tether-race@example.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "casual 3D cable-racing game")
set(CPACK_PACKAGE_DESCRIPTION "Drag your coloured cable from socket to socket, grab pickups to lengthen it, and\nreach the win before three computer racers. Plays with the mouse, a touch screen or a\ngame controller; runs headless for simulation and screenshots.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY tether-race)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
# The libraries the program links (ldd, then dpkg -S on each, on Debian 12), the GL and EGL
# dispatchers that libepoxy opens at run time, and the font every label is drawn with.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6, libgcc-s1, libstdc++6, libsdl2-2.0-0, libopenal1, libbox2d2, librecast1, libspdlog1.10, libfmt9, libstb0, libepoxy0, libegl1, libgl1, fonts-dejavu-core")
# Mesa's drivers: the software one draws the headless screenshots where there is no GPU.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri, libegl-mesa0")
include(CPack)
