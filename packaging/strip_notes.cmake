# CPack runs this on the staged files before it packs them. CPACK_STRIP_FILES leaves the
# compilers' .comment and .note sections in the programs; Debian's own packages drop them, as
# here, since nothing reads them at run time.
find_program(objcopy NAMES objcopy REQUIRED)
file(GLOB programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/*")
foreach(program IN LISTS programs)
  execute_process(COMMAND "${objcopy}" --remove-section=.comment --remove-section=.note "${program}"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "objcopy could not drop the notes of ${program}")
  endif()
endforeach()
