include(CMakePackageConfigHelpers)

install(TARGETS ztlib EXPORT ZTLibTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The resource tool and its CMake function, for modules built against the package.
install(TARGETS ztres EXPORT ZTLibTargets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES cmake/ZTResources.cmake DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/ZTLib)
install(DIRECTORY include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/ztlib FILES_MATCHING PATTERN "*.h")
install(DIRECTORY Locale DESTINATION ${CMAKE_INSTALL_DATADIR}/ztlib OPTIONAL)
install(DIRECTORY Images DESTINATION ${CMAKE_INSTALL_DATADIR}/ztlib OPTIONAL)

install(EXPORT ZTLibTargets NAMESPACE ZTLib:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/ZTLib)
configure_package_config_file(cmake/ZTLibConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/ZTLibConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/ZTLib)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/ZTLibConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/ZTLibConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/ZTLibConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/ZTLib)

# The prefix is found from where the .pc file lies, so a moved installation still works.
file(RELATIVE_PATH ZT_PC_PREFIX_FROM_PCDIR ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" ZT_PC_PREFIX_FROM_PCDIR "${ZT_PC_PREFIX_FROM_PCDIR}")
configure_file(cmake/ztlib.pc.in ${CMAKE_CURRENT_BINARY_DIR}/ztlib.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/ztlib.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
