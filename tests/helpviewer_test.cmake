# The help viewer, run in its --check mode: it shows its window, prints one
# line naming what the window shows, and exits.
function(pelmor_add_help_viewer_tests)
  if(NOT TARGET pelmor-help)
    return()
  endif()
  set(help_file ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../resources/help/pelmor.html)

  # The help file opens at its index anchor, under the viewer's title.
  add_test(NAME HelpViewer.OpensAtIndex
           COMMAND $<TARGET_FILE:pelmor-help> --check ${help_file} index)
  set_tests_properties(HelpViewer.OpensAtIndex PROPERTIES
    ENVIRONMENT QT_QPA_PLATFORM=offscreen
    PASS_REGULAR_EXPRESSION "shown: Pelmor Help #index\n"
    TIMEOUT 60)

  # The text follows the palette: the help file's own colours for headings,
  # notes and table heads are dropped, so that it reads on a dark theme.
  add_test(NAME HelpViewer.TextFollowsThePalette
           COMMAND $<TARGET_FILE:pelmor-help> --check ${help_file})
  set_tests_properties(HelpViewer.TextFollowsThePalette PROPERTIES
    ENVIRONMENT QT_QPA_PLATFORM=offscreen
    PASS_REGULAR_EXPRESSION "\ncolours: the palette's\n"
    TIMEOUT 60)

  # A missing help file is reported by the viewer: its window says which
  # file is missing, and standard error says so in one line.
  set(missing ${CMAKE_BINARY_DIR}/no-such-folder/pelmor.html)
  add_test(NAME HelpViewer.MissingFileReported
           COMMAND $<TARGET_FILE:pelmor-help> --check ${missing})
  set_tests_properties(HelpViewer.MissingFileReported PROPERTIES
    ENVIRONMENT QT_QPA_PLATFORM=offscreen
    PASS_REGULAR_EXPRESSION
      "cannot open help file [^\n]*no-such-folder/pelmor.html: No such file.*shown: Help file not found: [^\n]*no-such-folder/pelmor.html\n"
    TIMEOUT 60)
endfunction()

# The viewer's directory may be added after this one; the tests then wait
# for the end of the top-level directory, where every target exists.
if(TARGET pelmor-help)
  pelmor_add_help_viewer_tests()
else()
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR}
                 CALL pelmor_add_help_viewer_tests)
endif()
