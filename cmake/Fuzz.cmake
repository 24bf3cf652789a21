# Fuzz targets for every parser of outside data (fuzz/*.cpp, libFuzzer).
#
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -DSOLOCHAIN_FUZZ=ON \
#       -DSOLOCHAIN_TESTS=OFF -DSOLOCHAIN_BENCHMARKS=OFF
#   cmake --build build-fuzz --target fuzzers && ctest --test-dir build-fuzz
#
# scripts/fuzz does exactly that. Each target becomes a CTest test that runs it
# for a fixed number of executions from its seeds in tests/fuzz_corpus/<name>/;
# what the fuzzer adds to the corpus goes to the build tree, never the sources.
option(SOLOCHAIN_FUZZ "Build the fuzz targets (clang only) and register their runs as tests" OFF)
if(NOT SOLOCHAIN_FUZZ)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "SOLOCHAIN_FUZZ needs clang (libFuzzer): configure with CC=clang CXX=clang++.")
endif()

set(SOLOCHAIN_FUZZ_RUNS 20000 CACHE STRING "Executions of each fuzz target in one test run")
set(SOLOCHAIN_FUZZ_SEED 1 CACHE STRING "Random seed of the fuzz runs (0: a new one each run)")

# The libraries get coverage feedback and both sanitizers; anything that links
# them gets the sanitizer runtimes, so the other programs of this tree still link.
# -O1 keeps the fuzzers fast while asserts stay on.
set(_fuzz_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
foreach(lib IN ITEMS engine solochain_game)
  target_compile_options(${lib} PRIVATE -O1 -fsanitize=fuzzer-no-link ${_fuzz_sanitizers})
  target_link_options(${lib} INTERFACE -fsanitize=address,undefined)
endforeach()

enable_testing()
add_custom_target(fuzzers)
set(_fuzz_corpus_root ${CMAKE_SOURCE_DIR}/tests/fuzz_corpus)
set(_fuzz_work_root ${CMAKE_BINARY_DIR}/fuzz)

# solochain_add_fuzzer(NAME MAX_LEN n SOURCES ... [REGRESSIONS file...])
# REGRESSIONS are inputs too large for the seed folder, run once each.
function(solochain_add_fuzzer name)
  cmake_parse_arguments(F "" "MAX_LEN" "SOURCES;REGRESSIONS" ${ARGN})
  add_executable(fuzz_${name} ${F_SOURCES})
  target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz)
  target_compile_options(fuzz_${name} PRIVATE -O1 -fsanitize=fuzzer ${_fuzz_sanitizers})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer ${_fuzz_sanitizers})
  target_link_libraries(fuzz_${name} PRIVATE solochain_game)
  add_dependencies(fuzzers fuzz_${name})

  add_test(NAME fuzz_${name}
    COMMAND ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:fuzz_${name}> -DSEEDS=${_fuzz_corpus_root}/${name}
            -DWORK=${_fuzz_work_root}/${name} -DRUNS=${SOLOCHAIN_FUZZ_RUNS} -DSEED=${SOLOCHAIN_FUZZ_SEED} -DMAX_LEN=${F_MAX_LEN}
            -P ${CMAKE_SOURCE_DIR}/fuzz/RunFuzzer.cmake)
  set_tests_properties(fuzz_${name} PROPERTIES TIMEOUT 600)
  if(F_REGRESSIONS)
    add_test(NAME fuzz_${name}_regressions
      COMMAND ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:fuzz_${name}> "-DINPUTS=${F_REGRESSIONS}"
              -DWORK=${_fuzz_work_root}/${name}_regressions -P ${CMAKE_SOURCE_DIR}/fuzz/RunFuzzer.cmake)
    set_tests_properties(fuzz_${name}_regressions PROPERTIES TIMEOUT 120)
  endif()
endfunction()

# Answers of the size the HTTP client lets through (1 MiB), each on one line,
# made here rather than kept in the sources.
set(_fuzz_big ${_fuzz_work_root}/generated)
string(REPEAT "x" 1048576 _fuzz_mib)
file(WRITE ${_fuzz_big}/answer-one-long-element "<hatena:furigana>${_fuzz_mib}</hatena:furigana>\n")
file(WRITE ${_fuzz_big}/answer-unclosed-long-line "<rss><hatena:furigana>${_fuzz_mib}\n")
string(REPEAT "<hatena:furigana>" 61680 _fuzz_starts)
file(WRITE ${_fuzz_big}/answer-many-unclosed-starts "${_fuzz_starts}")
string(REPEAT "<hatena:furigana>\n" 58254 _fuzz_start_lines)
file(WRITE ${_fuzz_big}/answer-start-lines-closed-at-end "${_fuzz_start_lines}</hatena:furigana>")
unset(_fuzz_mib)
unset(_fuzz_starts)
unset(_fuzz_start_lines)

solochain_add_fuzzer(strings_file MAX_LEN 4096 SOURCES ${CMAKE_SOURCE_DIR}/fuzz/strings_file.cpp)
solochain_add_fuzzer(sprite_plist MAX_LEN 8192 SOURCES ${CMAKE_SOURCE_DIR}/fuzz/sprite_plist.cpp)
# Image files: the size our code reads from the header, the pixels SDL_image and our
# own PNG decoder give.
solochain_add_fuzzer(image_file MAX_LEN 4096 SOURCES ${CMAKE_SOURCE_DIR}/fuzz/image_file.cpp)
target_include_directories(fuzz_image_file PRIVATE ${CMAKE_SOURCE_DIR}/engine/src)
target_link_libraries(fuzz_image_file PRIVATE engine_sdl PkgConfig::SDL2)
solochain_add_fuzzer(settings_file MAX_LEN 2048 SOURCES ${CMAKE_SOURCE_DIR}/fuzz/settings_file.cpp)
solochain_add_fuzzer(keyword_answer MAX_LEN 4096 SOURCES ${CMAKE_SOURCE_DIR}/fuzz/keyword_answer.cpp
  REGRESSIONS ${_fuzz_big}/answer-one-long-element ${_fuzz_big}/answer-unclosed-long-line
              ${_fuzz_big}/answer-many-unclosed-starts ${_fuzz_big}/answer-start-lines-closed-at-end)
solochain_add_fuzzer(kana_rules MAX_LEN 64 SOURCES ${CMAKE_SOURCE_DIR}/fuzz/kana_rules.cpp)
# Line breaks and line fitting over any text; the fitting is the engine's own.
solochain_add_fuzzer(line_breaks MAX_LEN 512 SOURCES ${CMAKE_SOURCE_DIR}/fuzz/line_breaks.cpp)
target_include_directories(fuzz_line_breaks PRIVATE ${CMAKE_SOURCE_DIR}/engine/src)
target_link_libraries(fuzz_line_breaks PRIVATE engine_sdl)
# The keyword service answers with this feed; its builder is compiled in as is.
solochain_add_fuzzer(keyword_feed MAX_LEN 512 SOURCES ${CMAKE_SOURCE_DIR}/fuzz/keyword_feed.cpp
  ${CMAKE_SOURCE_DIR}/tools/keywords/KeywordFeed.cpp ${CMAKE_SOURCE_DIR}/tools/keywords/HttpText.cpp)
target_include_directories(fuzz_keyword_feed PRIVATE ${CMAKE_SOURCE_DIR}/tools/keywords)
target_link_libraries(fuzz_keyword_feed PRIVATE pugixml::pugixml)
# The keyword service's request parser, fed whole and in pieces.
solochain_add_fuzzer(keyword_request MAX_LEN 2048 SOURCES ${CMAKE_SOURCE_DIR}/fuzz/keyword_request.cpp
  ${CMAKE_SOURCE_DIR}/tools/keywords/RequestParser.cpp)
target_include_directories(fuzz_keyword_request PRIVATE ${CMAKE_SOURCE_DIR}/tools/keywords)
