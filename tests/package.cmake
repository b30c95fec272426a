# The Debian package, end to end: tools/package.sh builds a Release tree of
# its own, so this test gets far longer than the others. As root it installs
# the package on this system for a moment; nothing else may run meanwhile.
add_test(NAME EndToEnd.debian_package
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/package.sh)
set_tests_properties(EndToEnd.debian_package PROPERTIES TIMEOUT 1800
  ENVIRONMENT "ARGRECORDER=$<TARGET_FILE:argrecorder>;PELMOR_BUILD=${PROJECT_BINARY_DIR};PELMOR_VERSION=${PROJECT_VERSION};PELMOR_APPSTREAM_ID=${PELMOR_APPSTREAM_ID}"
  RUN_SERIAL TRUE)
