# What `cmake --install` puts where, and the Debian package made from it:
# the programs in bin/, the plot module in lib/qtx-tool/, the files they
# read in share/qtx-tool/, the manual pages, the copyright file and
# changelog, and the desktop entry, icon, MIME type and AppStream data
# where desktops look for them.
include(GNUInstallDirs)
set(QTX_DESKTOP_ID com.quorvel.qtxtool)
set(QTX_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/qtx-tool)

# The icon is the window icon too; the desktop id names it in the program.
qt_add_resources(qtxcore program_icon PREFIX / BASE ${CMAKE_SOURCE_DIR}/data/desktop
                 FILES ${CMAKE_SOURCE_DIR}/data/desktop/${QTX_DESKTOP_ID}.svg)
target_compile_definitions(qtxcore PUBLIC QTX_DESKTOP_ID="${QTX_DESKTOP_ID}")

# The program looks for its files beside itself first, then here; relative to
# the executable, so that a moved prefix still works.
file(RELATIVE_PATH QTX_SHARE_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/qtx-tool)
target_compile_definitions(qtx-tool PRIVATE QTX_SHARE_FROM_BIN="${QTX_SHARE_FROM_BIN}")
target_compile_definitions(qtx-cli PRIVATE QTX_SHARE_FROM_BIN="${QTX_SHARE_FROM_BIN}")

# The plot module in a folder of the program's own, found relative to it too.
set(QTX_PLOT_DIR lib/qtx-tool)
file(RELATIVE_PATH QTX_PLOT_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${QTX_PLOT_DIR})
target_compile_definitions(qtxcore PRIVATE QTX_PLOT_LIBRARY_FROM_BIN="${QTX_PLOT_FROM_BIN}")

install(TARGETS qtx-tool qtx-cli qtx-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Loaded, never run: not executable.
install(TARGETS qtx-plot LIBRARY DESTINATION ${QTX_PLOT_DIR}
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES ${QTX_DATA_FILES} ${QTX_HELP_DOCUMENTS} DESTINATION ${QTX_SHARE_DIR})
install(FILES ${QTX_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${QTX_DOCUMENTS} DESTINATION ${CMAKE_INSTALL_DOCDIR})
set(desktop ${CMAKE_SOURCE_DIR}/data/desktop/${QTX_DESKTOP_ID})
install(FILES ${desktop}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${desktop}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${desktop}.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME ${QTX_DESKTOP_ID}.xml)

set(QTX_PACKAGE_MAINTAINER "qtx-tool developers <qtx-tool@example.org>"
    CACHE STRING "Maintainer named in the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qtx-tool)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Configure and watch the Q-TX fuel pump controller")
set(CPACK_PACKAGE_DESCRIPTION [=[
A desktop tool for the technician who sets up the Q-TX fuel pump
controller through its USB CAN dongle: live values, settings upload
and download, map files, CAN presets and pump tests. Without a dongle
it runs against a built-in simulated controller.]=])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QTX_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_STRIP_FILES ON)
# The libraries the programs link come from dpkg-shlibdeps; what Qt loads at
# run time (the SVG icon plugin) and the designed fonts are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, fonts-liberation2")
# The quick-start guides open in the desktop's PDF viewer through xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
