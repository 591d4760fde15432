# cmake -DHELP2MAN=EXE -DGZIP=EXE -DPROGRAM=EXE -DCOMMON_INCLUDE=FILE -DPROGRAM_INCLUDE=FILE
#       -DDATE_EPOCH=SECONDS -DOUTPUT=FILE.1.gz -P man_page.cmake
# Writes a program's manual page from its own --help and --version, plus the include files for
# what --help does not say. The one-line summary is the first line of --help, so the page's
# NAME line cannot drift from the program either.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND "${PROGRAM}" --help RESULT_VARIABLE status OUTPUT_VARIABLE help)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed with ${status}")
endif()
string(REGEX MATCH "^[^\n]*" summary "${help}")

string(REGEX REPLACE "\\.gz$" "" page "${OUTPUT}")
# help2man takes the page's date from SOURCE_DATE_EPOCH: the release's, not the build's.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${DATE_EPOCH} LC_ALL=C.UTF-8
          "${HELP2MAN}" --no-info --section=1 "--name=${summary}"
          "--include=${COMMON_INCLUDE}" "--include=${PROGRAM_INCLUDE}"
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
