# pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
# Installs the build into a fresh prefix, then builds and runs two hosts
# against it, through find_package and through pkg-config: one of the ten
# exports, and one of the C API whose PNG and SVG zxing-cpp must read back.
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
function(check_capi_host host prefix_out)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${prefix}/lib ${host} ${prefix_out}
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
check_capi_host(${WORK}/consumer/capi_consumer ${WORK}/cmake-capi)

execute_process(COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${prefix}/lib/pkgconfig pkg-config --cflags --libs pdf417
  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "pkg-config does not know pdf417")
endif()
separate_arguments(flags)
run(cc ${SOURCE}/consumer/host.c -o ${WORK}/pc-host ${flags})
run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${prefix}/lib ${WORK}/pc-host ${WORK}/b.bmp)
run(cc -std=c99 -Wall -Wextra -pedantic -Werror ${SOURCE}/consumer/capi_host.c -o ${WORK}/pc-capi-host ${flags})
check_capi_host(${WORK}/pc-capi-host ${WORK}/pkg-config-capi)
file(REMOVE_RECURSE ${WORK})
