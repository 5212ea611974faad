# The Debian package (cpack, or the "package" target): everything "cmake --install" puts
# under /usr. Library dependencies are computed with dpkg-shlibdeps (package dpkg-dev);
# the Qt plugins the programs load at run time are named here, since no tool can see them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME scaledesk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ScaleDesk developers")
set(CPACK_PACKAGE_CONTACT "ScaleDesk developers <dev@scaledesk.invalid>")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# libqt6sql6-sqlite: the default main database and the language database.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite")
# libqt6sql6-psql: a shared PostgreSQL database; qt6-wayland: native Wayland windows;
# xdg-utils: Help opens the user guide in the browser; a CJK font for the Chinese interface.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6sql6-psql, qt6-wayland, xdg-utils, fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop manager for cash-register scales")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "ScaleDesk keeps what a cash-register scale needs on a PC: its PLU (article)
catalogue, clerks, departments, machine and printer settings. It stores them
in a database (SQLite, or a shared PostgreSQL server) for one scale or many,
encodes them into the table images the scale understands and exchanges them
with the scale over a serial line or UDP.

The package holds the windowed program scaledesk, the command-line program
scaledesk-cli for scripts, and scaledesk-sim, a simulated scale for work
without hardware.")

include(CPack)
