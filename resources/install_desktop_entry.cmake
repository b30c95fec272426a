# Writes the desktop entry with the installed program's full path in Exec
# and TryExec. Runs at install time: PELMOR_ENTRY, PELMOR_BINDIR and
# PELMOR_DATADIR come from the build, CMAKE_INSTALL_PREFIX from the install.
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
