# A program's page in one file: the page's template with the style sheet, emscripten's
# JavaScript and the page's script written into it, so that the page needs no request but the
# .wasm's (which its head starts at once) before it can run. Run by the build after each link:
#
#   cmake -DTEMPLATE=... -DSTYLE=... -DGLUE=... -DSCRIPT=... -DOUT=... -P compose_page.cmake
foreach(name TEMPLATE STYLE GLUE SCRIPT OUT)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "compose_page: ${name} is not given")
  endif()
endforeach()
file(READ ${TEMPLATE} page)
foreach(part STYLE GLUE SCRIPT)
  file(READ ${${part}} text)
  # Inside a <script> or <style> element only "</" could end it early.
  string(FIND "${text}" "</" closing)
  if(NOT closing EQUAL -1)
    message(FATAL_ERROR "compose_page: ${${part}} holds \"</\", which would end its element")
  endif()
  string(FIND "${page}" "%${part}%" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "compose_page: ${TEMPLATE} has no %${part}%")
  endif()
  string(REPLACE "%${part}%" "${text}" page "${page}")
endforeach()
file(WRITE ${OUT} "${page}")
