# The HTTPS client on libcurl, and its tests against the stand-in service on 127.0.0.1.
add_library(vorbix_http STATIC platform/httpclient_curl.cpp)
vorbix_folders(vorbix_http PUBLIC platform)
target_link_libraries(vorbix_http PUBLIC PkgConfig::CURL Threads::Threads)

if(VORBIX_TESTS)
  find_program(VORBIX_OPENSSL openssl REQUIRED)
  add_executable(httpclient_test tests/unit/httpclient_test.cpp)
  target_link_libraries(httpclient_test PRIVATE vorbix_http GTest::gtest_main)
  vorbix_folders(httpclient_test PRIVATE tests)
  target_compile_definitions(httpclient_test PRIVATE
    VORBIX_PYTHON3="${Python3_EXECUTABLE}"
    VORBIX_OPENSSL="${VORBIX_OPENSSL}"
    VORBIX_STANDIN="${PROJECT_SOURCE_DIR}/tests/service/standin.py")
  gtest_discover_tests(httpclient_test PROPERTIES TIMEOUT 60)
endif()
