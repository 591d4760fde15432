# A program's page in one file: the page's template with the style sheet, emscripten's
# JavaScript and the page's script written into it, so that the page needs no request but the
# .wasm's (which its head starts at once) before it can run. The page's script is its parts
# joined, in the order given, into one strict function. Run by the build after each link:
#
#   cmake -DTEMPLATE=... -DSTYLE=... -DGLUE=... -DSCRIPTS="part.js|part.js|..." -DOUT=...
#         -P compose_page.cmake
foreach(name TEMPLATE STYLE GLUE SCRIPTS OUT)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "compose_page: ${name} is not given")
  endif()
endforeach()

# The text of `path`, which goes inside a <script> or <style> element: only "</" could end it
# early.
function(read_part path out)
  file(READ ${path} text)
  string(FIND "${text}" "</" closing)
  if(NOT closing EQUAL -1)
    message(FATAL_ERROR "compose_page: ${path} holds \"</\", which would end its element")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

read_part(${STYLE} STYLE_TEXT)
read_part(${GLUE} GLUE_TEXT)
set(SCRIPT_TEXT "'use strict';\n\n(function () {\n")
string(REPLACE "|" ";" SCRIPTS "${SCRIPTS}")
foreach(path IN LISTS SCRIPTS)
  read_part(${path} text)
  string(APPEND SCRIPT_TEXT "${text}\n")
endforeach()
string(APPEND SCRIPT_TEXT "})();\n")

file(READ ${TEMPLATE} page)
foreach(part STYLE GLUE SCRIPT)
  string(FIND "${page}" "%${part}%" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "compose_page: ${TEMPLATE} has no %${part}%")
  endif()
  string(REPLACE "%${part}%" "${${part}_TEXT}" page "${page}")
endforeach()
file(WRITE ${OUT} "${page}")
