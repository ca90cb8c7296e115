# libFuzzer targets of the text core; the fuzz preset builds them with clang and instruments the code under
# test too (fuzzer-no-link in its flags), and scripts/fuzz runs them.
if(VORBIX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VORBIX_FUZZ needs clang (libFuzzer): configure with the fuzz preset")
  endif()
  # One target per tests/fuzz/NAME_fuzz.cpp, built together by `fuzzers`.
  add_custom_target(fuzzers)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/fuzz/*_fuzz.cpp)
  foreach(source IN LISTS sources)
    get_filename_component(name ${source} NAME_WE)
    string(REGEX REPLACE "_fuzz$" "" name ${name})
    add_executable(${name}_fuzz tests/fuzz/${name}_fuzz.cpp)
    target_link_libraries(${name}_fuzz PRIVATE vorbix_text)
    target_compile_options(${name}_fuzz PRIVATE -fsanitize=fuzzer)
    target_link_options(${name}_fuzz PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzzers ${name}_fuzz)
  endforeach()
endif()
