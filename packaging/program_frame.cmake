# cmake -DPROGRAM=EXE -DFRAME=N -DDIR=DIR -P program_frame.cmake
# Has the program, run headless, write frame N as DIR/NNNNNN.png. The time of day is fixed (only
# cheerfire reads it) so that every build makes the same icons. The program's closing line is
# kept out of the build log unless the run fails.
cmake_minimum_required(VERSION 3.25)
math(EXPR frames "${FRAME} + 1")
execute_process(
  COMMAND "${PROGRAM}" --headless --frames ${frames} --dump-frames ${FRAME}-${FRAME} --png "${DIR}"
          --time 12:34:56.78
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
string(LENGTH "000000${FRAME}" length)
math(EXPR start "${length} - 6")
string(SUBSTRING "000000${FRAME}" ${start} 6 name)
if(NOT status EQUAL 0 OR NOT EXISTS "${DIR}/${name}.png")
  message(FATAL_ERROR "${PROGRAM} did not write frame ${FRAME} (exit ${status}):\n${output}")
endif()
