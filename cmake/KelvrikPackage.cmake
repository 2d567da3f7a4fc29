# The Debian package, from a release build: cpack -G DEB (README, "Install").
set(CPACK_PACKAGE_NAME kelvrik)
set(CPACK_PACKAGE_VENDOR Halvane)
set(CPACK_PACKAGE_CONTACT "Halvane <${KELVRIK_SUPPORT_EMAIL}>")
set(CPACK_PACKAGE_HOMEPAGE_URL ${KELVRIK_PRODUCT_PAGE})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "convert bank statements into IIF files for QuickBooks Desktop")
# Debian wants the lines of the long description shorter than 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
    "Kelvrik reads the files banks hand out - PDF statements, OFX, QFX and QBO
downloads and QIF files - and writes their transactions into an IIF file that
QuickBooks Desktop imports.

Between reading and writing the user reviews the transactions, names the
output accounts and rewrites payees and categories with remembered rules.
Every PDF statement is checked against the balances and totals it prints.
A command line converts files without a window.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps reads the program and its modules in lib/kelvrik alike. Qt loads its plugins at
# run time, out of its sight. The history needs the SQLite driver; the X11 platform plugin and the
# TLS backends come with libqt6gui6 and libqt6network6, which the window module links. Wayland
# desktops need the Wayland platform plugin.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")

include(CPack)
