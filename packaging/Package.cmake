# The Debian package, built by CPack from the install rules: scripts/package runs it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME trivanel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Trivanel developers <developers@trivanel.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "door game with a car behind one of N doors (Monty Hall)")
set(CPACK_PACKAGE_DESCRIPTION "A car hides behind one of 2 to 999 doors. The player names a door, the
host discards every other door but one, and the player keeps the first
door or takes the host's. The window keeps the score: games played, games
won and the success rate. All texts are in Spanish.

The package also holds trivanel-sim, which plays many games on the same
rules and prints keeping and switching side by side, with a chart.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The game draws in Wine's fonts; the simulator's chart in DejaVu Sans.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wine, fonts-dejavu-core")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

include(CPack)
