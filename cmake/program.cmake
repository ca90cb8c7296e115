# The program: the version gate, the three layouts and their handlers, on top of every component.
add_library(vorbix_app STATIC app/version.cpp app/errorwindow.cpp app/updatewindow.cpp app/autocomplete.cpp
            app/program.cpp)
vorbix_folders(vorbix_app PUBLIC app)
target_link_libraries(vorbix_app PUBLIC vorbix_ui vorbix_state vorbix_http vorbix_look vorbix_platform)

# The origins are linked in last, so a test build can give the same program other origins.
function(vorbix_program name serviceorigin siteorigin)
  add_executable(${name} app/main.cpp app/origins.cpp)
  target_compile_definitions(${name} PRIVATE VORBIX_SERVICE_ORIGIN="${serviceorigin}"
                             VORBIX_SITE_ORIGIN="${siteorigin}")
  target_link_libraries(${name} PRIVATE vorbix_app)
  if(WIN32)
    # A windowed program without a console, whose entry stays main.
    set_target_properties(${name} PROPERTIES WIN32_EXECUTABLE ON)
    if(MSVC)
      target_link_options(${name} PRIVATE /ENTRY:mainCRTStartup)
    endif()
  endif()
endfunction()

vorbix_program(vorbix "${VORBIX_SERVICE_ORIGIN}" "${VORBIX_SITE_ORIGIN}")

if(VORBIX_TESTS)
  add_executable(app_test tests/unit/version_test.cpp tests/unit/layout_test.cpp app/origins.cpp)
  target_compile_definitions(app_test PRIVATE VORBIX_SERVICE_ORIGIN="http://127.0.0.1:9"
                             VORBIX_SITE_ORIGIN="http://site.test")
  target_link_libraries(app_test PRIVATE vorbix_app GTest::gtest_main)
  gtest_discover_tests(app_test)
endif()
