# The manual page pelmor(1): the build puts the version in and compresses it
# as Debian keeps manual pages (gzip -n: no name or time, so the same source
# gives the same bytes).
set(PELMOR_MANUAL ${PROJECT_BINARY_DIR}/docs/pelmor.1)
configure_file(${PROJECT_SOURCE_DIR}/docs/pelmor.1.in ${PELMOR_MANUAL} @ONLY)
add_custom_command(OUTPUT ${PELMOR_MANUAL}.gz
  COMMAND gzip -9nkf ${PELMOR_MANUAL}
  DEPENDS ${PELMOR_MANUAL}
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_target(pelmor_manual ALL DEPENDS ${PELMOR_MANUAL}.gz)
install(FILES ${PELMOR_MANUAL}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
