# The autocomplete state and the tasks that work on it: pure code, driven in tests through fake seams.
add_library(vorbix_state STATIC app/state.cpp app/tasks.cpp)
# The tasks take the HTTPS client by its interface alone.
vorbix_folders(vorbix_state PUBLIC app platform)
target_link_libraries(vorbix_state PUBLIC vorbix_text Threads::Threads)

if(VORBIX_TESTS)
  add_executable(state_test tests/unit/state_test.cpp tests/unit/tasks_test.cpp)
  target_link_libraries(state_test PRIVATE vorbix_state GTest::gtest_main)
  gtest_discover_tests(state_test)

  # Real threads and short real sleeps, a few seconds at most even under ThreadSanitizer.
  add_executable(stress_test tests/unit/stress_test.cpp)
  target_link_libraries(stress_test PRIVATE vorbix_state GTest::gtest_main)
  gtest_discover_tests(stress_test PROPERTIES TIMEOUT 60)
endif()
