# libFuzzer targets for the file readers and the CSV quoting, built with clang
# by scripts/fuzz.sh into a build folder of their own. CMake includes this file
# right after the program's project() call:
#
#   cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang-14 \
#         -DCMAKE_CXX_COMPILER=clang++-14 \
#         -DCMAKE_PROJECT_Plenvik_INCLUDE=$PWD/fuzz/fuzz.cmake
#
# The program's libraries are compiled with coverage instrumentation and
# AddressSanitizer + UndefinedBehaviorSanitizer; Qt is linked as installed.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "The fuzz targets need clang (libFuzzer): -DCMAKE_CXX_COMPILER=clang++-14")
endif()
set(PLENVIK_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(PLENVIK_BUILD_BENCH OFF CACHE BOOL "" FORCE)
set(PLENVIK_SANITIZE OFF CACHE BOOL "" FORCE)
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)

function(plenvik_add_fuzzer name)
  add_executable(${name} ${CMAKE_SOURCE_DIR}/fuzz/${name}.cpp)
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()

# The libraries exist only once the program's folders have been read.
function(plenvik_add_fuzzers)
  plenvik_add_fuzzer(fuzz_valuesfile plenvik_series plenvik_evaluation)
  plenvik_add_fuzzer(fuzz_csvquoting plenvik_series)
  plenvik_add_fuzzer(fuzz_settingsfile plenvik_settings)
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL plenvik_add_fuzzers)
