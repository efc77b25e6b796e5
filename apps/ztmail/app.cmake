# ztmail talks SMTP through libcurl.
pkg_check_modules(ZT_CURL REQUIRED IMPORTED_TARGET libcurl)
target_link_libraries(ztmail PRIVATE PkgConfig::ZT_CURL)
