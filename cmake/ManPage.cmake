# Writes a program's manual page, gzip-compressed as Debian keeps them, from the program's own help
# texts, so that the page says what --help says. Run with cmake -P and:
#   PROGRAM  the built program
#   NAME     its name, also the page's name
#   SUMMARY  the one line of the page's NAME section
#   VERSION  the project's version
#   OUTPUT   the .1.gz file to write
# A program whose help lists "Commands:" gets a section with each command's own --help.

function(run_help out)
  # A sanitizer build's leak report at the end would end a help run with a failure.
  set(ENV{ASAN_OPTIONS} "detect_leaks=0")
  execute_process(COMMAND ${PROGRAM} ${ARGN} --help OUTPUT_VARIABLE text RESULT_VARIABLE rc
                  COMMAND_ERROR_IS_FATAL ANY)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Text shown as it is: backslashes and hyphens escaped, a leading dot or quote kept from troff.
function(roff_literal out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  string(REGEX REPLACE "\n+$" "" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

run_help(help)
string(REGEX MATCH "^Usage: ([^\n]*)" usage "${help}")
set(usage "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^Usage: [^\n]*\n\n?" "" body "${help}")
string(TOUPPER "${NAME}" title)
roff_literal(usage_roff "${usage}")
roff_literal(body_roff "${body}")

set(page ".TH ${title} 1 \"\" \"LintoraDesk ${VERSION}\" \"User Commands\"\n")
string(APPEND page ".SH NAME\n${NAME} \\- ${SUMMARY}\n")
string(APPEND page ".SH SYNOPSIS\n.nf\n${usage_roff}\n.fi\n")
string(APPEND page ".SH DESCRIPTION\n.nf\n${body_roff}\n.fi\n")

# Each command listed under "Commands:", two spaces in.
string(REGEX MATCH "Commands:\n(  [^\n]+\n)+" commands "${help}")
string(REGEX MATCHALL "\n  [a-z]+ " names "${commands}")
if(names)
  string(APPEND page ".SH COMMANDS\n")
  foreach(name IN LISTS names)
    string(STRIP "${name}" name)
    run_help(command_help ${name})
    roff_literal(command_roff "${command_help}")
    string(APPEND page ".SS ${name}\n.nf\n${command_roff}\n.fi\n")
  endforeach()
endif()
string(APPEND page ".SH FILES\n.TP\n.I Lintora.ini\n"
       "The settings: beside the program when one is there (a portable copy), otherwise\n"
       ".IR ~/.config/LintoraDesk/Lintora.ini .\n"
       "It names the favorites folder, the proxy for link checks and the window's layout.\n")
string(APPEND page ".SH SEE ALSO\n")
if(NAME STREQUAL "lintoradesk")
  string(APPEND page ".BR lintoradesk\\-cli (1)\n")
else()
  string(APPEND page ".BR lintoradesk (1)\n")
endif()

get_filename_component(dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
string(REGEX REPLACE "\\.gz$" "" plain "${OUTPUT}")
file(WRITE "${plain}" "${page}")
# -n keeps the file's name and time out of the archive, so the same page makes the same bytes.
execute_process(COMMAND gzip -9nf "${plain}" COMMAND_ERROR_IS_FATAL ANY)
