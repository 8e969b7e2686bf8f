# The libFuzzer targets of the codec and the file reader, built by clang as a
# sub-build (the main build uses g++) and run for 30 s each as the tests
# Common_Files_fuzz_record_decode and Common_Files_fuzz_file_read (label
# "fuzz"). Skipped when clang or its libFuzzer runtime is missing.
find_program(ONDAVIS_CLANGXX NAMES clang++ clang++-14)
set(ONDAVIS_FUZZ_OK FALSE)
if(ONDAVIS_CLANGXX)
  set(probe_dir ${CMAKE_BINARY_DIR}/fuzz-probe)
  file(WRITE ${probe_dir}/probe.cpp
       "#include <cstddef>\n#include <cstdint>\nextern \"C\" int LLVMFuzzerTestOneInput(const uint8_t *, size_t) { return 0; }\n")
  execute_process(COMMAND ${ONDAVIS_CLANGXX} -fsanitize=fuzzer,address,undefined probe.cpp -o probe
                  WORKING_DIRECTORY ${probe_dir} RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
  if(probe_result EQUAL 0)
    set(ONDAVIS_FUZZ_OK TRUE)
  endif()
endif()

if(ONDAVIS_FUZZ_OK)
  include(ExternalProject)
  set(fuzz_binary_dir ${CMAKE_BINARY_DIR}/fuzz)
  set(fuzz_launcher_arg)
  if(CCACHE_PROGRAM)
    set(fuzz_launcher_arg -DCMAKE_CXX_COMPILER_LAUNCHER=${CCACHE_PROGRAM})
  endif()
  ExternalProject_Add(ondavis_fuzz
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/tests/fuzz
    BINARY_DIR ${fuzz_binary_dir}
    CMAKE_ARGS -DCMAKE_CXX_COMPILER=${ONDAVIS_CLANGXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
               -DONDAVIS_SOURCE_DIR=${PROJECT_SOURCE_DIR} ${fuzz_launcher_arg}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${fuzz_binary_dir}/fuzz_record_decode ${fuzz_binary_dir}/fuzz_file_read
                     ${fuzz_binary_dir}/fuzz_alignment_read)
  add_test(NAME Common_Files_fuzz_record_decode
           COMMAND ${ONDAVIS_ISOLATE} ${PROJECT_SOURCE_DIR}/tests/fuzz/run_fuzz.sh ${fuzz_binary_dir}/fuzz_record_decode 30
                   ${CMAKE_CURRENT_LIST_DIR}/golden/decode ${CMAKE_CURRENT_LIST_DIR}/golden/refuse)
  set_tests_properties(Common_Files_fuzz_record_decode PROPERTIES LABELS fuzz TIMEOUT 180)
  add_test(NAME Common_Files_fuzz_file_read
           COMMAND ${ONDAVIS_ISOLATE} ${PROJECT_SOURCE_DIR}/tests/fuzz/run_fuzz.sh ${fuzz_binary_dir}/fuzz_file_read 30
                   ${CMAKE_CURRENT_LIST_DIR}/golden/files/decode ${CMAKE_CURRENT_LIST_DIR}/golden/files/refuse)
  # Inputs may grow to several compressed blocks, so that the blocks inside
  # files are mutated too.
  set_tests_properties(Common_Files_fuzz_file_read PROPERTIES LABELS fuzz TIMEOUT 180
                       ENVIRONMENT FUZZ_MAX_LEN=262144)
  add_test(NAME Common_Files_fuzz_alignment_read
           COMMAND ${ONDAVIS_ISOLATE} ${PROJECT_SOURCE_DIR}/tests/fuzz/run_fuzz.sh ${fuzz_binary_dir}/fuzz_alignment_read 30
                   ${CMAKE_CURRENT_LIST_DIR}/golden/align)
  set_tests_properties(Common_Files_fuzz_alignment_read PROPERTIES LABELS fuzz TIMEOUT 180)
else()
  message(STATUS "Fuzz targets skipped: clang++ with libFuzzer not found")
endif()
