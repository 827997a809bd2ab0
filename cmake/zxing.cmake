# pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
# zxing-cpp, the independent reader of tests and benchmarks: its CMake package
# where it ships one, else pkg-config.
function(pdf417_link_zxing target scope)
  find_package(ZXing QUIET)
  if(ZXing_FOUND)
    target_link_libraries(${target} ${scope} ZXing::ZXing)
  else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(ZXING REQUIRED IMPORTED_TARGET zxing)
    target_link_libraries(${target} ${scope} PkgConfig::ZXING)
  endif()
endfunction()
