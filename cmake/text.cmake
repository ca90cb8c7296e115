# The text core: the UTF-8 walk, the context window and the request path; pure code with no window or network.
add_library(vorbix_text STATIC text/utf8.cpp text/context.cpp)
vorbix_folders(vorbix_text PUBLIC text)

if(VORBIX_TESTS)
  add_executable(utf8_test tests/unit/utf8_test.cpp)
  target_link_libraries(utf8_test PRIVATE vorbix_text GTest::gtest_main)
  gtest_discover_tests(utf8_test)

  add_executable(context_test tests/unit/context_test.cpp)
  target_link_libraries(context_test PRIVATE vorbix_text GTest::gtest_main)
  gtest_discover_tests(context_test)
endif()
