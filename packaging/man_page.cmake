# cmake -DHELP2MAN=EXE -DGZIP=EXE -DPROGRAM=EXE -DCOMMON_INCLUDE=FILE -DPROGRAM_INCLUDE=FILE
#       -DCLOSING_INCLUDE=FILE.in -DPROGRAMS=a,b,c -DDATE_EPOCH=SECONDS -DOUTPUT=FILE.1.gz
#       -P man_page.cmake
# Writes a program's manual page from its own --help and --version, plus the include files for
# what --help does not say: the common one, the program's own, then the closing one, whose SEE
# ALSO names the other PROGRAMS. The summary is the first paragraph of --help, whole, so the
# page's NAME line cannot drift from the program either.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND "${PROGRAM}" --help RESULT_VARIABLE status OUTPUT_VARIABLE help)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed with ${status}")
endif()
# --help wraps the summary at 80 columns: its lines up to the usage line, joined again.
string(REGEX MATCH "^[^\n]+(\n[^\n]+)*" summary "${help}")
string(REGEX REPLACE "\n[ ]*" " " summary "${summary}")
string(REGEX REPLACE " ?Usage: .*" "" summary "${summary}")

get_filename_component(name "${PROGRAM}" NAME)
string(REPLACE "," ";" programs "${PROGRAMS}")
list(REMOVE_ITEM programs "${name}")
set(SEE_ALSO "")
foreach(other IN LISTS programs)
  string(APPEND SEE_ALSO ".BR ${other} (1),\n")
endforeach()
string(STRIP "${SEE_ALSO}" SEE_ALSO)
string(REGEX REPLACE "\\.gz$" "" page "${OUTPUT}")
set(closing "${page}.closing.h2m")
configure_file("${CLOSING_INCLUDE}" "${closing}" @ONLY)

# help2man takes the page's date from SOURCE_DATE_EPOCH: the release's, not the build's.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${DATE_EPOCH} LC_ALL=C.UTF-8
          "${HELP2MAN}" --no-info --section=1 "--name=${summary}"
          "--include=${COMMON_INCLUDE}" "--include=${PROGRAM_INCLUDE}" "--include=${closing}"
          "--output=${page}" "${PROGRAM}"
  RESULT_VARIABLE status
  ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
  message(FATAL_ERROR "help2man for ${PROGRAM} failed (${status}):\n${errors}")
endif()
# -n leaves the name and time out of the gzip header, so the same page gives the same bytes.
execute_process(COMMAND "${GZIP}" -9nf "${page}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip ${page} failed with ${status}")
endif()
