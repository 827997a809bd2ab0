# pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
# Installs the build into a fresh prefix, then builds and runs two hosts
# against it, through find_package and through pkg-config: one of the ten
# exports, and one of the C API whose PNG and SVG zxing-cpp must read back.
# Then builds the library and the tool again with a Debian-style multiarch
# libdir, installs them into a second prefix and builds and runs the C API
# host through pkg-config alone there. Each installed tool runs with no
# LD_LIBRARY_PATH, from its own prefix's library.
set(prefix ${WORK}/prefix)

file(REMOVE_RECURSE ${WORK})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN}\n${out}")
  endif()
endfunction()

# The C API host's pictures decode to its message, "zero", a zero byte, "byte";
# the message that does not fit is named in words.
function(check_capi_host host prefix_out library_dir)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${library_dir} ${host} ${prefix_out}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${host}: ${out}")
  endif()
  if(NOT out MATCHES "^the data does not fit one symbol: [0-9,]+ data codewords needed, 896 at most at error-correction level 4")
    message(FATAL_ERROR "${host}: the error text is \"${out}\"")
  endif()
  run(${RSVG} ${prefix_out}.svg -o ${prefix_out}.svg.png)
  foreach(picture ${prefix_out}.png ${prefix_out}.svg.png)
    run(${CONVERT} ${picture} -colorspace gray -depth 8 pgm:${picture}.pgm)
    execute_process(COMMAND ${DECODE} ${picture}.pgm RESULT_VARIABLE result OUTPUT_VARIABLE hex
      OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT hex STREQUAL "7a65726f0062797465")
      message(FATAL_ERROR "${picture} decodes to \"${hex}\" (status ${result})")
    endif()
  endforeach()
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})
foreach(file include/pdf417.h include/pdf417/pdf417.h bin/pdf417 lib/libpdf417.so lib/pkgconfig/pdf417.pc
        lib/cmake/pdf417/pdf417Config.cmake)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

run(${CMAKE_COMMAND} -S ${SOURCE}/consumer -B ${WORK}/consumer -DCMAKE_PREFIX_PATH=${prefix})
run(${CMAKE_COMMAND} --build ${WORK}/consumer)
run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${prefix}/lib ${WORK}/consumer/consumer ${WORK}/a.bmp)
check_capi_host(${WORK}/consumer/capi_consumer ${WORK}/cmake-capi ${prefix}/lib)

execute_process(COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${prefix}/lib/pkgconfig pkg-config --cflags --libs pdf417
  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "pkg-config does not know pdf417")
endif()
separate_arguments(flags)
run(cc ${SOURCE}/consumer/host.c -o ${WORK}/pc-host ${flags})
run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${prefix}/lib ${WORK}/pc-host ${WORK}/b.bmp)
run(cc -std=c99 -Wall -Wextra -pedantic -Werror ${SOURCE}/consumer/capi_host.c -o ${WORK}/pc-capi-host ${flags})
check_capi_host(${WORK}/pc-capi-host ${WORK}/pkg-config-capi ${prefix}/lib)

# The installed tool finds the installed library by itself.
function(check_tool tool library_dir)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ldd ${tool}
    OUTPUT_VARIABLE linked RESULT_VARIABLE result)
  file(REAL_PATH ${library_dir} real_dir)
  if(NOT result EQUAL 0 OR NOT linked MATCHES "libpdf417\\.so\\.1 => ([^ ]*)/libpdf417\\.so\\.1")
    message(FATAL_ERROR "${tool} does not link the shared library:\n${linked}")
  endif()
  file(REAL_PATH ${CMAKE_MATCH_1} found_dir)
  if(NOT found_dir STREQUAL real_dir)
    message(FATAL_ERROR "${tool} loads the library from ${found_dir}, not ${real_dir}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ${tool} --version
    OUTPUT_VARIABLE version RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT version STREQUAL "pdf417 ${VERSION}\n")
    message(FATAL_ERROR "${tool} --version says \"${version}\"")
  endif()
endfunction()
check_tool(${prefix}/bin/pdf417 ${prefix}/lib)

# The Python package, installed with the library, finds that library by
# itself: no PDF417_LIBRARY, no LD_LIBRARY_PATH.
if(PYTHON AND PYTHON_DIR)
  foreach(file __init__.py _native.py _location.py py.typed)
    if(NOT EXISTS ${prefix}/${PYTHON_DIR}/pdf417/${file})
      message(FATAL_ERROR "not installed: ${PYTHON_DIR}/pdf417/${file}")
    endif()
  endforeach()
  run(${CMAKE_COMMAND} -E env --unset=PDF417_LIBRARY --unset=LD_LIBRARY_PATH ${PYTHON_ENV}
    PYTHONPATH=${prefix}/${PYTHON_DIR} PYTHONDONTWRITEBYTECODE=1 ${PYTHON} -c
    "import os, pdf417, zxingcpp, PIL.Image
assert os.path.realpath(pdf417.library_path).startswith(os.path.realpath('${prefix}/lib')), pdf417.library_path
pdf417.encode(b'hello').save('${WORK}/x.png')
read = zxingcpp.read_barcodes(PIL.Image.open('${WORK}/x.png').convert('L'))
assert read and read[0].bytes == b'hello', read")
endif()

# Multiarch: lib/x86_64-linux-gnu, three levels below the prefix.
set(multiarch ${WORK}/multiarch-prefix)
run(${CMAKE_COMMAND} -S ${PROJECT} -B ${WORK}/multiarch-build -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_LIBDIR=lib/x86_64-linux-gnu -DPDF417_BUILD_TESTS=OFF -DPDF417_TOOL_VERIFY=OFF)
run(${CMAKE_COMMAND} --build ${WORK}/multiarch-build --parallel 4 --target pdf417 pdf417_tool)
run(${CMAKE_COMMAND} --install ${WORK}/multiarch-build --prefix ${multiarch})
set(pc_path ${multiarch}/lib/x86_64-linux-gnu/pkgconfig)
foreach(variable libdir includedir)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${pc_path} pkg-config --variable=${variable} pdf417
    OUTPUT_VARIABLE ${variable} OUTPUT_STRIP_TRAILING_WHITESPACE)
  file(REAL_PATH "${${variable}}" ${variable})
endforeach()
file(REAL_PATH ${multiarch} multiarch_real)
if(NOT libdir STREQUAL "${multiarch_real}/lib/x86_64-linux-gnu" OR NOT includedir STREQUAL "${multiarch_real}/include")
  message(FATAL_ERROR "pkg-config under a multiarch libdir gives libdir ${libdir} and includedir ${includedir}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${pc_path} pkg-config --cflags --libs pdf417
  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${pc_path} pkg-config --modversion pdf417
  OUTPUT_VARIABLE modversion OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT modversion STREQUAL VERSION)
  message(FATAL_ERROR "pkg-config gives version ${modversion}")
endif()
separate_arguments(flags)
run(cc -std=c99 -Wall -Wextra -pedantic -Werror ${SOURCE}/consumer/capi_host.c -o ${WORK}/multiarch-host ${flags})
check_capi_host(${WORK}/multiarch-host ${WORK}/multiarch-capi ${libdir})
check_tool(${multiarch}/bin/pdf417 ${multiarch}/lib/x86_64-linux-gnu)
file(REMOVE_RECURSE ${WORK})
