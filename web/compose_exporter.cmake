# The page's exporter (site/exporter.js), a worker's script: the encoders that
# web/encoders/package-lock.json pins, as npm installed them, each in a function of its own
# that is given `module`, `exports` and `require` as CommonJS gives them, then the exporter's
# own script. Nothing is fetched when it runs. Run by the build:
#
#   cmake -DENCODERS=web/encoders -DWORKER=.../worker.js -DOUT=.../exporter.js
#         -P compose_exporter.cmake
foreach(name ENCODERS WORKER OUT)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "compose_exporter: ${name} is not given")
  endif()
endforeach()

# Each as "name|file in its package|licence", in the order they need each other.
set(vendored_files
  "pako|dist/pako.min.js|MIT and Zlib"
  "gifenc|dist/gifenc.js|MIT"
  "upng-js|UPNG.js|MIT")

set(text "// The page's exporter: web/page/export/worker.js after the encoders it uses, vendored\n")
string(APPEND text "// from npm by the build (web/encoders/package-lock.json).\n")
string(APPEND text "const vendored = {};\n")
string(APPEND text "function vendor(name, body) {\n")
string(APPEND text "  const module = { exports: {} };\n")
string(APPEND text "  body(module, module.exports, (wanted) => vendored[wanted]);\n")
string(APPEND text "  vendored[name] = module.exports;\n")
string(APPEND text "}\n")
foreach(entry IN LISTS vendored_files)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 package)
  list(GET parts 1 file)
  list(GET parts 2 licence)
  set(package_json ${ENCODERS}/node_modules/${package}/package.json)
  if(NOT EXISTS ${package_json})
    message(FATAL_ERROR "compose_exporter: ${package} is not installed: "
                        "npm ci --prefix web/encoders (scripts/web.sh runs it)")
  endif()
  file(READ ${package_json} about)
  string(JSON version GET "${about}" version)
  file(READ ${ENCODERS}/node_modules/${package}/${file} body)
  # The licence's notice goes with the copy, as the licences ask.
  file(GLOB licence_file ${ENCODERS}/node_modules/${package}/LICENSE*)
  if(NOT licence_file)
    message(FATAL_ERROR "compose_exporter: ${package} has no LICENSE file")
  endif()
  list(GET licence_file 0 licence_file)
  file(READ ${licence_file} notice)
  string(STRIP "${notice}" notice)
  string(REPLACE "\n" "\n// " notice "${notice}")
  string(APPEND text "\n// ${package} ${version} (${licence}):\n// ${notice}\n")
  string(APPEND text "vendor('${package}', function (module, exports, require) {\n${body}\n});\n")
endforeach()
file(READ ${WORKER} worker)
string(APPEND text "\n(function () {\n'use strict';\n${worker}\n})();\n")
file(WRITE ${OUT} "${text}")
