# SPDX-License-Identifier: GPL-3.0-or-later
# What `cmake --install` puts where: the programs in bin/, the plot module in
# lib/qtx-tool/, the files they read in share/qtx-tool/, the manual pages,
# the copyright file and changelog, and the desktop entry, icon, MIME type
# and AppStream data where desktops look for them. cmake/make-deb makes the
# Debian package of it.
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

# The package's control data; cmake/make-deb adds what it learns from the
# files: the libraries the programs link (dpkg-shlibdeps), the architecture
# and the installed size. What Qt loads at run time (the SVG icon plugin)
# and the designed fonts are named in it; the quick-start guides and the
# log's folder open through xdg-open.
set(QTX_PACKAGE_SUMMARY "Configure and watch the Q-TX fuel pump controller")
set(QTX_PACKAGE_DESCRIPTION [=[
 A desktop tool for the technician who sets up the Q-TX fuel pump
 controller through its USB CAN dongle: live values, settings upload
 and download, map files, CAN presets and pump tests. qtx-cli does the
 same from scripts, and qtx-sim serves a simulated controller on a
 pseudo-terminal. Without a dongle the tools run against a built-in
 simulated controller.]=])
configure_file(${CMAKE_CURRENT_LIST_DIR}/deb-control.in ${CMAKE_BINARY_DIR}/deb-control @ONLY)
