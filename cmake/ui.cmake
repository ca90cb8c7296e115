# The widget layer: pure pacing, centring, text pieces, error names, the recorded glyphs and the
# double-buffered font atlas; the window and widgets over Dear ImGui and GLFW.
include(CheckSymbolExists)
check_symbol_exists(malloc_trim malloc.h VORBIX_HAVE_MALLOC_TRIM)

add_library(vorbix_uicore STATIC ui/pacing.cpp ui/centring.cpp ui/textpieces.cpp ui/errornames.cpp ui/glyphs.cpp
            ui/fontatlas.cpp ui/displaycopy.cpp)
vorbix_folders(vorbix_uicore PUBLIC ui)
target_link_libraries(vorbix_uicore PUBLIC vorbix_text PkgConfig::IMGUI)
target_compile_definitions(vorbix_uicore PRIVATE VORBIX_HAVE_MALLOC_TRIM=$<BOOL:${VORBIX_HAVE_MALLOC_TRIM}>)

add_library(vorbix_ui STATIC ui/widgets.cpp ui/window.cpp)
vorbix_folders(vorbix_ui PUBLIC ui)
target_link_libraries(vorbix_ui PUBLIC vorbix_uicore vorbix_platform PkgConfig::IMGUI PkgConfig::GLFW
                      ${CMAKE_DL_LIBS})

if(VORBIX_TESTS)
  add_executable(uicore_test tests/unit/pacing_test.cpp tests/unit/centring_test.cpp tests/unit/textpieces_test.cpp
                 tests/unit/errornames_test.cpp tests/unit/glyphs_test.cpp tests/unit/fontatlas_test.cpp)
  target_link_libraries(uicore_test PRIVATE vorbix_uicore GTest::gtest_main)
  gtest_discover_tests(uicore_test)

  # Labels over Dear ImGui in-process, with no window; the Latin test font of the look's tests.
  add_executable(ui_test tests/unit/labeltext_test.cpp)
  target_link_libraries(ui_test PRIVATE vorbix_ui GTest::gtest_main)
  target_compile_definitions(ui_test PRIVATE VORBIX_LATINFONT="${VORBIX_LATINFONT}")
  gtest_discover_tests(ui_test PROPERTIES TIMEOUT 60)
endif()
