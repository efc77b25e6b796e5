# ztview writes its screenshots with libpng and ships its keyboard shortcut file.
target_link_libraries(ztview PRIVATE PkgConfig::ZT_PNG)
configure_file(${CMAKE_CURRENT_LIST_DIR}/ztview.keys ${CMAKE_BINARY_DIR}/ztview.keys COPYONLY)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/ztview.keys DESTINATION ${CMAKE_INSTALL_DATADIR}/ztview)
