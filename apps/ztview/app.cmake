# ztview writes its screenshots with libpng and ships its keyboard shortcut file.
target_link_libraries(ztview PRIVATE PkgConfig::ZT_PNG)
configure_file(${CMAKE_CURRENT_LIST_DIR}/ztview.keys ${CMAKE_BINARY_DIR}/ztview.keys COPYONLY)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/ztview.keys DESTINATION ${CMAKE_INSTALL_DATADIR}/ztview)
# The desktop entry and its icon: the SVG, and PNG sizes rendered from it by
# scripts/render-icons.sh.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/share/ztview.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/share/ztview.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 48 256)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/share/ztview-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ztview.png)
endforeach()
