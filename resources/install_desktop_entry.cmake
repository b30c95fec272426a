# Writes the desktop entry with the installed program's full path in Exec
# and TryExec, then refreshes the desktop database beside it. Runs at install
# time: PELMOR_ENTRY, PELMOR_BINDIR and PELMOR_DATADIR come from the build,
# CMAKE_INSTALL_PREFIX from the install.
set(program "${CMAKE_INSTALL_PREFIX}/${PELMOR_BINDIR}/pelmor")

# A string value of the entry writes a backslash twice.
string(REPLACE "\\" "\\\\" value "${program}")
# In Exec, a path with reserved characters is quoted, and within the quotes
# '"', '`', '$' and '\' take a backslash (written twice, being a string).
set(exec "${value}")
if(program MATCHES "[^A-Za-z0-9/._+-]")
  string(REPLACE "\\\\" "\\\\\\\\" exec "${exec}")
  foreach(reserved "\"" "`" "$")
    string(REPLACE "${reserved}" "\\\\${reserved}" exec "${exec}")
  endforeach()
  set(exec "\"${exec}\"")
endif()

file(READ "${PELMOR_ENTRY}" entry)
string(REPLACE "Exec=pelmor " "TryExec=${value}\nExec=${exec} " entry "${entry}")
set(folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${PELMOR_DATADIR}/applications")
file(MAKE_DIRECTORY "${folder}")
message(STATUS "Installing: ${folder}/pelmor.desktop")
file(WRITE "${folder}/pelmor.desktop" "${entry}")
# Readable by all, whatever the umask.
file(CHMOD "${folder}/pelmor.desktop"
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# The desktop lists programs for a file type from the folder's
# mimeinfo.cache, which only update-desktop-database writes: without it,
# "Open With" does not offer Pelmor. Staged installs (DESTDIR) leave this to
# the package's installation, where the system runs the tool itself.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  return()
endif()
find_program(PELMOR_UPDATE_DESKTOP_DATABASE update-desktop-database)
if(NOT PELMOR_UPDATE_DESKTOP_DATABASE)
  return()
endif()
message(STATUS "Refreshing the desktop database: ${folder}")
execute_process(COMMAND "${PELMOR_UPDATE_DESKTOP_DATABASE}" "${folder}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(WARNING "update-desktop-database ${folder} failed: ${output}")
endif()
