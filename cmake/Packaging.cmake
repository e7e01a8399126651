# Install layout of a Debian games package and the DEB generator:
#   cmake --build --preset release --target package  ->  delvora_<version>_<arch>.deb
# The binary finds its resources at ../share/games/delvora (see engine/AssetRoots).
set(app_id com.pebblekit.Delvora)
set(pkg_dir ${CMAKE_SOURCE_DIR}/packaging)
set(pkg_out ${CMAKE_BINARY_DIR}/packaging)

configure_file(${pkg_dir}/${app_id}.metainfo.xml ${pkg_out}/${app_id}.metainfo.xml @ONLY)
configure_file(${pkg_dir}/delvora.6 ${pkg_out}/delvora.6 @ONLY)
add_custom_command(
  OUTPUT ${pkg_out}/delvora.6.gz
  COMMAND gzip -9nkf ${pkg_out}/delvora.6
  DEPENDS ${pkg_out}/delvora.6
  VERBATIM)
add_custom_target(man_page ALL DEPENDS ${pkg_out}/delvora.6.gz)

install(TARGETS delvora RUNTIME DESTINATION games)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION share/games/delvora
  PATTERN "*.py" EXCLUDE PATTERN "__pycache__" EXCLUDE PATTERN "*.md" EXCLUDE)
install(DIRECTORY ${CMAKE_BINARY_DIR}/generated/ DESTINATION share/games/delvora)
install(FILES ${pkg_dir}/${app_id}.desktop DESTINATION share/applications)
install(FILES ${pkg_out}/${app_id}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${pkg_dir}/delvora.svg DESTINATION share/icons/hicolor/scalable/apps)
foreach(n ${DELVORA_ICON_SIZES})
  install(FILES ${CMAKE_BINARY_DIR}/icons/${n}x${n}/apps/delvora.png DESTINATION share/icons/hicolor/${n}x${n}/apps)
endforeach()
install(FILES ${pkg_out}/delvora.6.gz DESTINATION share/man/man6)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME delvora)
set(CPACK_PACKAGE_VENDOR Pebblekit)
set(CPACK_PACKAGE_CONTACT "Pebblekit <games@pebblekit.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "casual digging game with a drill robot")
set(CPACK_PACKAGE_DESCRIPTION "Steer a drill robot down a grid of ground tiles, collect buried treasure
against oil and cargo limits, then upgrade, fill the album, unlock robots and dig again.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Text is drawn with these fonts, found through fontconfig at run time; no library links them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-comfortaa, fonts-dejavu-core")
# Chinese text needs a CJK font; apt installs recommended packages by default.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
