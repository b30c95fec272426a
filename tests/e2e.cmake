# End-to-end tests: the real pelmor under its own Xvfb, driven by xdotool.
file(GLOB e2e_scripts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/e2e/*.sh)
list(REMOVE_ITEM e2e_scripts ${CMAKE_CURRENT_SOURCE_DIR}/e2e/common.sh)
foreach(script ${e2e_scripts})
  get_filename_component(name ${script} NAME_WE)
  add_test(NAME EndToEnd.${name} COMMAND sh ${script})
  set_tests_properties(EndToEnd.${name} PROPERTIES TIMEOUT 120
    ENVIRONMENT "PELMOR=$<TARGET_FILE:pelmor>;ARGRECORDER=$<TARGET_FILE:argrecorder>;PELMOR_BUILD=${PROJECT_BINARY_DIR}"
    RUN_SERIAL TRUE)
endforeach()
