# X11 test tools for the window tests: xkeytap (key taps in one batch), wmclose (a window manager's close
# request) and framelog (preloaded; logs the time of every buffer swap). Test tooling, not part of the program.
if(VORBIX_TESTS AND NOT WIN32)
  pkg_check_modules(XTOOLS REQUIRED IMPORTED_TARGET x11 xtst)

  add_executable(xkeytap tests/tools/xkeytap.c)
  target_link_libraries(xkeytap PRIVATE PkgConfig::XTOOLS)

  add_executable(wmclose tests/tools/wmclose.c)
  target_link_libraries(wmclose PRIVATE PkgConfig::XTOOLS)

  # Preloaded into the program, so it must not link GLFW itself: dlsym(RTLD_NEXT) finds the program's.
  # Never instrumented: a preloaded library that needs a sanitizer runtime stops any program it is loaded into.
  add_library(framelog MODULE tests/tools/framelog.c)
  target_include_directories(framelog PRIVATE $<TARGET_PROPERTY:PkgConfig::GLFW,INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_options(framelog PRIVATE -fno-sanitize=all)
  target_link_options(framelog PRIVATE -fno-sanitize=all)
  target_link_libraries(framelog PRIVATE ${CMAKE_DL_LIBS})
endif()
