# Included by the top-level CMakeLists.txt when BUDGORA_FUZZ is on: the
# budget library and the fuzz targets, nothing built with windows.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "BUDGORA_FUZZ needs clang (libFuzzer): configure a build directory of its own with "
                      "-DCMAKE_CXX_COMPILER=clang++ (tests/fuzz/run does).")
endif()
if(BUDGORA_SANITIZE)
  message(FATAL_ERROR "BUDGORA_FUZZ brings its own sanitizers; leave BUDGORA_SANITIZE off.")
endif()

include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS "-fsanitize=fuzzer,address,undefined")
check_cxx_source_compiles([[
#include <cstddef>
#include <cstdint>
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }
]] BUDGORA_HAVE_LIBFUZZER)
unset(CMAKE_REQUIRED_FLAGS)
if(NOT BUDGORA_HAVE_LIBFUZZER)
  message(FATAL_ERROR "clang cannot link a libFuzzer program with AddressSanitizer and "
                      "UndefinedBehaviorSanitizer: the fuzzer runtime is missing (Debian: libclang-rt-dev; "
                      "scripts/install-deps fuzz installs it).")
endif()

# The code under test is instrumented for coverage; only the targets link
# libFuzzer's main().
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                    -fno-sanitize-recover=undefined)
add_link_options(-fsanitize=address,undefined)

add_subdirectory(budget)
add_subdirectory(tests/fuzz)
