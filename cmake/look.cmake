# The window's look: font lookup, the recorded character set, the font atlas and the theme; Dear ImGui only.
add_library(vorbix_look STATIC app/fontlookup.cpp app/look.cpp ui/glyphs.cpp)
vorbix_folders(vorbix_look PUBLIC app ui)
target_link_libraries(vorbix_look PUBLIC vorbix_text PkgConfig::IMGUI)

if(VORBIX_TESTS)
  add_executable(look_test tests/unit/fontlookup_test.cpp tests/unit/glyphs_test.cpp tests/unit/look_test.cpp)
  target_link_libraries(look_test PRIVATE vorbix_look GTest::gtest_main)
  vorbix_folders(look_test PRIVATE tests)
  target_compile_definitions(look_test PRIVATE VORBIX_LATINFONT="${VORBIX_LATINFONT}"
                             VORBIX_CJKFONT="${VORBIX_CJKFONT}")
  gtest_discover_tests(look_test PROPERTIES TIMEOUT 60)

  # Rebuild time and texture size of the atlas; a tool to run by hand, not a test.
  add_executable(atlasbench tests/tools/atlasbench.cpp)
  target_link_libraries(atlasbench PRIVATE vorbix_look)
  vorbix_folders(atlasbench PRIVATE tests)
  target_compile_definitions(atlasbench PRIVATE VORBIX_LATINFONT="${VORBIX_LATINFONT}"
                             VORBIX_CJKFONT="${VORBIX_CJKFONT}")
endif()
